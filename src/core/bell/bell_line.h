#pragma once

#include <QString>

namespace orvana {

class SerialLine;

// The program's only output to the bell: serial port 1, whose RTS and DTR lines close the relay
// that is wired across the bell's push button. The port is open only while the line is on; no
// byte is ever sent. Every failure of the port is ignored and the next step still runs.
class BellLine {
public:
    explicit BellLine(SerialLine& port) : m_port(port) {}

    // Port number and settings; the port stays closed.
    void setUp();
    // Open the port, assert RTS, assert DTR.
    void LineOn();
    // Clear RTS, clear DTR, close the port.
    void LineOff();

    int CommPort = 0;
    QString Settings;

    SerialLine& port() { return m_port; }

private:
    SerialLine& m_port;
};

// The platform name of serial port `number` (1 is /dev/ttyS0 here, COM1 on Windows).
QString serialPortName(int number);

} // namespace orvana
