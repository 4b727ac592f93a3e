#include "core/bell/bell_line.h"

#include "core/ports/serial_line.h"

#include <QStringList>

namespace orvana {

QString serialPortName(int number)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

void BellLine::setUp(const QString& portPath)
{
    CommPort = 1;
    m_portPath = portPath.isEmpty() ? serialPortName(CommPort) : portPath;
    Settings = QStringLiteral("9600,N,8,1");
    // "baud,parity,data bits,stop bits"
    const QStringList parts = Settings.split(QLatin1Char(','));
    m_port.configure(m_portPath, parts.value(0).toInt(), parts.value(1).at(0).toLatin1(),
                     parts.value(2).toInt(), parts.value(3).toInt());
}

PortFailure BellLine::LineOn()
{
    const bool wasOpen = m_port.isOpen();
    const bool opened = m_port.open(); // fails harmlessly when already open
    const bool rts = m_port.setRts(true);
    const bool dtr = m_port.setDtr(true);
    if (!opened && !wasOpen)
        return m_port.openFailure();
    if (!rts || !dtr)
        return PortFailure::ControlLinesRefused;
    // A port may take the request and still not drive the pins (an adapter without them):
    // only what it reads back counts.
    const std::optional<SerialLine::ControlLines> lines = m_port.readLines();
    if (!lines || !lines->rts || !lines->dtr)
        return PortFailure::ControlLinesRefused;
    return PortFailure::None;
}

void BellLine::LineOff()
{
    m_port.setRts(false);
    m_port.setDtr(false);
    m_port.close();
}

} // namespace orvana
