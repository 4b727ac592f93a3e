#include "service/held_line.h"

#include <QDeadlineTimer>

namespace orvana {

bool HeldLine::setRts(bool on)
{
    if (!on && m_held)
        return true;
    const bool done = m_port.setRts(on);
    noteChange(m_rts, on, done);
    return done;
}

bool HeldLine::setDtr(bool on)
{
    if (!on && m_held)
        return true;
    const bool done = m_port.setDtr(on);
    noteChange(m_dtr, on, done);
    return done;
}

void HeldLine::close()
{
    if (m_held)
        return;
    m_port.close();
    // A closed port holds no line, whatever its last request said.
    const bool wasOn = isOn();
    m_rts = m_dtr = false;
    if (wasOn) {
        m_lastEdgeMs = QDeadlineTimer::current().deadline();
        if (onChange)
            onChange();
    }
}

void HeldLine::noteChange(bool& line, bool on, bool done)
{
    // A request that failed changed nothing; one to clear a line counts as cleared either way
    // (the port is closed next).
    const bool now = on ? (done || line) : false;
    if (now == line)
        return;
    const bool wasOn = isOn();
    line = now;
    m_lastEdgeMs = QDeadlineTimer::current().deadline();
    if (wasOn != isOn() && onChange)
        onChange();
}

} // namespace orvana
