#pragma once

#include "core/ports/serial_line.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace orvana {

// What the machine's serial ports are and whether one of them could be used, found without
// opening any: on a real UART the kernel raises DTR and RTS at every open, and an open rings.
class PortInspector {
public:
    struct Port {
        enum class Kind { Builtin, UsbAdapter, UsbModem, Other };
        QString path;    // what the store keeps: stable across replugging where possible
        Kind kind = Kind::Other;
        QString product; // the adapter's own name, where it has one
    };
    // The reason behind a port that may not be used.
    struct Check {
        PortFailure failure = PortFailure::None;
        QString group;            // the device's group (NotAllowed)
        QString user;             // this user's name (NotAllowed)
        bool memberNotYet = false; // the user is in the group, but not in this session yet
    };

    virtual ~PortInspector() = default;
    virtual QList<Port> listPorts() = 0;
    // Exists and this user may open it for reading and writing.
    virtual Check check(const QString& path) = 0;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::PortInspector::Port)
