#pragma once

#include "core/ports/serial_line.h"

#include <QList>
#include <QString>

#include <functional>

namespace orvana {

// A test double that records every call with the (virtual) time at which it happened, so a
// test reads the bell's history like a logic analyser. It can be told to fail.
class RecordingSerialLine final : public SerialLine {
public:
    enum class Op { Open, SetRts, SetDtr, Close };
    struct Event {
        qint64 atNs;  // time source's reading when the call was made
        Op op;
        bool value;   // requested level for SetRts/SetDtr
        bool ok;      // what the call reported
        bool lineOnAfter; // port open with RTS and DTR both asserted, after the call
    };
    // An edge of the bell: the moment the line went on or off.
    struct Edge {
        qint64 atNs;
        bool on;
    };

    // `now` supplies the time stamp of each event (virtual time in tests).
    explicit RecordingSerialLine(std::function<qint64()> now = {}) : m_now(std::move(now)) {}

    void configure(const QString& portName, qint32 baud, char parity, int dataBits, int stopBits) override;
    bool open() override;
    bool isOpen() const override { return m_open; }
    bool setRts(bool on) override;
    bool setDtr(bool on) override;
    void close() override;
    PortFailure openFailure() const override { return m_openFailure; }
    std::optional<ControlLines> readLines() override;

    // Fault injection.
    bool failOpen = false;        // the port is missing or busy
    PortFailure openFailureKind = PortFailure::Missing; // what a refused open reports
    bool failControlLines = false; // every RTS/DTR call fails
    bool linesStayOff = false;     // RTS/DTR calls report success, but the pins do not move
    int readLinesCalls = 0;

    QString portName;
    qint32 baud = 0;
    char parity = '?';
    int dataBits = 0;
    int stopBits = 0;
    int configureCalls = 0;

    bool rts() const { return m_rts; }
    bool dtr() const { return m_dtr; }
    bool lineOn() const { return m_open && m_rts && m_dtr; }
    const QList<Event>& events() const { return m_events; }
    // The history reduced to edges of "the bell rings".
    QList<Edge> edges() const;
    void clear() { m_events.clear(); }

private:
    void record(Op op, bool value, bool ok);
    std::function<qint64()> m_now;
    bool m_open = false;
    bool m_rts = false;
    bool m_dtr = false;
    PortFailure m_openFailure = PortFailure::None;
    QList<Event> m_events;
};

} // namespace orvana
