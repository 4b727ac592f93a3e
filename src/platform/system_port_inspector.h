#pragma once

#include "core/ports/port_inspector.h"

namespace orvana {

// The machine's serial ports, found without opening any. On Linux they come from sysfs and
// /dev/serial/: QSerialPortInfo::availablePorts() opens the 8250 driver's ports to probe them,
// and on a real UART an open raises DTR and RTS, which rings a bell wired to one.
class SystemPortInspector final : public PortInspector {
public:
    // The roots of sysfs and of the device nodes (other than / only in tests).
    explicit SystemPortInspector(const QString& sysRoot = QStringLiteral("/sys"),
                                 const QString& devRoot = QStringLiteral("/dev"))
        : m_sys(sysRoot), m_dev(devRoot)
    {
    }
    QList<Port> listPorts() override;
    Check check(const QString& path) override;

private:
    QString m_sys;
    QString m_dev;
};

// The same check, for the serial line to tell why an open was refused.
PortInspector::Check checkPortWithoutOpening(const QString& path);

} // namespace orvana
