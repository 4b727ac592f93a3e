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

void BellLine::setUp()
{
    CommPort = 1;
    Settings = QStringLiteral("9600,N,8,1");
    // "baud,parity,data bits,stop bits"
    const QStringList parts = Settings.split(QLatin1Char(','));
    m_port.configure(serialPortName(CommPort), parts.value(0).toInt(), parts.value(1).at(0).toLatin1(),
                     parts.value(2).toInt(), parts.value(3).toInt());
}

void BellLine::LineOn()
{
    m_port.open();       // fails harmlessly when already open
    m_port.setRts(true);
    m_port.setDtr(true);
}

void BellLine::LineOff()
{
    m_port.setRts(false);
    m_port.setDtr(false);
    m_port.close();
}

} // namespace orvana
