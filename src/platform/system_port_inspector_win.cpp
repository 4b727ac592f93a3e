#include "platform/system_port_inspector.h"

#include <QSerialPortInfo>

namespace orvana {

// On Windows the port list comes from the registry and SetupAPI; no port is opened for it.
QList<PortInspector::Port> SystemPortInspector::listPorts()
{
    QList<Port> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        Port port;
        port.path = info.portName();
        port.kind = info.hasVendorIdentifier() ? Port::Kind::UsbAdapter : Port::Kind::Builtin;
        port.product = info.description();
        ports.append(port);
    }
    return ports;
}

PortInspector::Check SystemPortInspector::check(const QString& path)
{
    return checkPortWithoutOpening(path);
}

PortInspector::Check checkPortWithoutOpening(const QString& path)
{
    PortInspector::Check result;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (info.portName().compare(path, Qt::CaseInsensitive) == 0)
            return result;
    result.failure = PortFailure::Missing;
    return result;
}

} // namespace orvana
