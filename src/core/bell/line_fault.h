#pragma once

#include "core/ports/serial_line.h"

#include <QMetaType>
#include <QString>

namespace orvana {

// What stands between the program and the bell right now: nothing, or one fault of the port.
struct LineFault {
    PortFailure kind = PortFailure::None;
    QString port;
    QString group;             // NotAllowed: the device's group
    QString user;              // NotAllowed: who must be added to it
    bool memberNotYet = false; // NotAllowed: added already, the session predates it

    static LineFault of(PortFailure kind, const QString& port)
    {
        LineFault fault;
        fault.kind = kind;
        fault.port = port;
        return fault;
    }
    bool isFault() const { return kind != PortFailure::None; }
    friend bool operator==(const LineFault&, const LineFault&) = default;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::LineFault)
