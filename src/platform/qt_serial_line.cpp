#include "platform/qt_serial_line.h"

#include "platform/line_guard.h"
#include "platform/system_port_inspector.h"

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace orvana {

namespace {

// Qt reports a port held by another program (EBUSY, or its lock file taken) and one this user
// may not open (EACCES) alike; the check without opening tells them apart.
PortFailure failureOf(QSerialPort::SerialPortError error, const QString& portName)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return PortFailure::Missing;
    case QSerialPort::PermissionError:
        return checkPortWithoutOpening(portName).failure == PortFailure::NotAllowed ? PortFailure::NotAllowed
                                                                                     : PortFailure::Busy;
    default:
        return checkPortWithoutOpening(portName).failure == PortFailure::Missing ? PortFailure::Missing
                                                                                  : PortFailure::Busy;
    }
}

// Sets the port to hang up (drop RTS and DTR) when its last descriptor is closed, whoever
// closes it: the kernel does so for a process that dies. False when the port would not take it.
bool setHangUpOnClose(int fd)
{
#ifdef Q_OS_UNIX
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    if (settings.c_cflag & HUPCL)
        return true;
    settings.c_cflag |= HUPCL;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
#else
    Q_UNUSED(fd);
    return true; // Windows drops the lines of a handle its process leaves behind
#endif
}

} // namespace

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
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openFailure = failureOf(m_port.error(), m_port.portName());
        return false;
    }
    m_openFailure = PortFailure::None;
    LineGuard::setOpenHandle(int(m_port.handle()));
    // Not a reason to leave the bell silent: the lines are still cleared at every normal end.
    if (m_lastClose == LastClose::HangUp && !setHangUpOnClose(int(m_port.handle())))
        qWarning("the bell port %s would not take HUPCL: a crash while it rings leaves the relay closed",
                 qPrintable(m_port.portName()));
    return true;
}

std::optional<SerialLine::ControlLines> QtSerialLine::readLines()
{
    if (!m_port.isOpen())
        return std::nullopt;
    m_port.clearError();
    const QSerialPort::PinoutSignals pins = m_port.pinoutSignals();
    if (m_port.error() != QSerialPort::NoError)
        return std::nullopt;
    return ControlLines { pins.testFlag(QSerialPort::RequestToSendSignal),
                          pins.testFlag(QSerialPort::DataTerminalReadySignal) };
}

bool QtSerialLine::setRts(bool on)
{
    keepHangUp(on);
    return m_port.isOpen() && m_port.setRequestToSend(on);
}

bool QtSerialLine::setDtr(bool on)
{
    keepHangUp(on);
    return m_port.isOpen() && m_port.setDataTerminalReady(on);
}

// Qt sets the port from settings of its own whenever one of them changes while it is open,
// and those do not hold HUPCL: it is looked at again before each line goes on.
void QtSerialLine::keepHangUp(bool lineOn)
{
    if (lineOn && m_lastClose == LastClose::HangUp && m_port.isOpen())
        setHangUpOnClose(int(m_port.handle()));
}

void QtSerialLine::close()
{
    if (m_port.isOpen()) {
        LineGuard::setOpenHandle(-1);
        m_port.close();
    }
}

} // namespace orvana
