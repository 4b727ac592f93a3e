#pragma once

#include "core/ports/serial_line.h"

#include <QString>

namespace orvana {

class SerialLine;

// The program's only output to the bell: the bell port (serial port 1 unless the user chose
// another), whose RTS and DTR lines close the relay that is wired across the bell's push button.
// The port is open only while the line is on; no byte is ever sent. A failing step never stops
// the next one, but LineOn says whether the bell could be switched on.
class BellLine {
public:
    explicit BellLine(SerialLine& port) : m_port(port) {}

    // Port and settings; the port stays closed. An empty path is serial port 1.
    void setUp(const QString& portPath = {});
    // Open the port, assert RTS, assert DTR, and read them back: None when both are on.
    PortFailure LineOn();
    // Clear RTS, clear DTR, close the port.
    void LineOff();

    int CommPort = 0;
    QString Settings;

    // The device the line uses.
    const QString& portPath() const { return m_portPath; }

private:
    SerialLine& m_port;
    QString m_portPath;
};

// The platform name of serial port `number` (1 is /dev/ttyS0 here, COM1 on Windows).
QString serialPortName(int number);

} // namespace orvana
