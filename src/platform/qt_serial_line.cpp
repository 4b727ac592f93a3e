#include "platform/qt_serial_line.h"

#include "platform/line_guard.h"

namespace orvana {

void QtSerialLine::configure(const QString& portName, qint32 baud, char parity, int dataBits, int stopBits)
{
    m_port.setPortName(portName);
    m_port.setBaudRate(baud);
    m_port.setParity(parity == 'E' ? QSerialPort::EvenParity
                     : parity == 'O' ? QSerialPort::OddParity
                                     : QSerialPort::NoParity);
    m_port.setDataBits(dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
    m_port.setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
}

bool QtSerialLine::open()
{
    if (m_port.isOpen())
        return false;
    // Read-write: the control lines can only be set on a port opened for writing.
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    LineGuard::setOpenHandle(int(m_port.handle()));
    return true;
}

bool QtSerialLine::setRts(bool on)
{
    return m_port.isOpen() && m_port.setRequestToSend(on);
}

bool QtSerialLine::setDtr(bool on)
{
    return m_port.isOpen() && m_port.setDataTerminalReady(on);
}

void QtSerialLine::close()
{
    if (m_port.isOpen()) {
        LineGuard::setOpenHandle(-1);
        m_port.close();
    }
}

} // namespace orvana
