/*
 * Keeps the port as three flags, open, RTS and DTR, and logs each open, line and close call after
 * the flags have settled, so an event shows the state the call left behind. Refused calls are
 * logged too. The edges are worked out from that log on demand, so clearing the events clears them
 * as well.
 */
#include "recording_serial_line.h"

namespace orvana {

void RecordingSerialLine::configure(const QString& name, qint32 b, char p, int d, int s)
{
    portName = name;
    baud = b;
    parity = p;
    dataBits = d;
    stopBits = s;
    ++configureCalls;
}

bool RecordingSerialLine::open()
{
    const bool ok = !failOpen && !m_open;
    if (ok)
        m_open = true;
    if (failOpen)
        m_openFailure = openFailureKind;
    record(Op::Open, true, ok);
    return ok;
}

bool RecordingSerialLine::setRts(bool on)
{
    const bool ok = m_open && !failControlLines;
    // With linesStayOff the call still reports success, so only readLines() or the logged line
    // state shows that the pin stayed put.
    if (ok && !linesStayOff)
        m_rts = on;
    record(Op::SetRts, on, ok);
    return ok;
}

bool RecordingSerialLine::setDtr(bool on)
{
    const bool ok = m_open && !failControlLines;
    if (ok && !linesStayOff)
        m_dtr = on;
    record(Op::SetDtr, on, ok);
    return ok;
}

std::optional<SerialLine::ControlLines> RecordingSerialLine::readLines()
{
    ++readLinesCalls;
    if (!m_open || failControlLines)
        return std::nullopt;
    return ControlLines { m_rts, m_dtr };
}

void RecordingSerialLine::close()
{
    // Read before the flag is cleared, so the event's ok tells a real close from one on a closed
    // port.
    const bool wasOpen = m_open;
    // Closing a port drops its control lines.
    m_open = false;
    m_rts = false;
    m_dtr = false;
    record(Op::Close, false, wasOpen);
}

void RecordingSerialLine::record(Op op, bool value, bool ok)
{
    m_events.append(Event { m_now ? m_now() : 0, op, value, ok, lineOn() });
}

QList<RecordingSerialLine::Edge> RecordingSerialLine::edges() const
{
    QList<Edge> result;
    bool on = false;
    for (const Event& e : m_events) {
        if (e.lineOnAfter != on) {
            on = e.lineOnAfter;
            result.append(Edge { e.atNs, on });
        }
    }
    return result;
}

} // namespace orvana
