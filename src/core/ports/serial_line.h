#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace orvana {

// Why a port cannot drive the bell.
enum class PortFailure {
    None,
    Missing,             // no such device
    Busy,                // another program holds it
    NotAllowed,          // this user may not open it
    ControlLinesRefused, // it opened, but RTS and DTR could not be set
};

// A failure's name where it is written for programs to read (the bell service's state, the record
// of what rang): "none", "missing", "busy", "not_allowed", "control_lines_refused".
QString portFailureName(PortFailure kind);

// The serial port as the bell uses it: opened, its RTS and DTR control lines switched, closed.
// No byte is ever sent or read. Every call reports whether it succeeded; a failure never stops
// the next step, and the bell line tells the user why it could not ring.
class SerialLine {
public:
    struct ControlLines {
        bool rts = false;
        bool dtr = false;
    };

    virtual ~SerialLine() = default;
    // Port name and "9600,N,8,1"-style settings; they take effect at the next open.
    virtual void configure(const QString& portName, qint32 baud, char parity, int dataBits, int stopBits) = 0;
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    virtual bool setRts(bool on) = 0;
    virtual bool setDtr(bool on) = 0;
    virtual void close() = 0;
    // Why the last open() failed (Missing, Busy or NotAllowed).
    virtual PortFailure openFailure() const = 0;
    // The output lines as the port reports them now; nothing when the port cannot tell.
    virtual std::optional<ControlLines> readLines() = 0;
};

} // namespace orvana
