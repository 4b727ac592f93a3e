#pragma once

#include "core/ports/serial_line.h"

#include <QSerialPort>

namespace orvana {

class QtSerialLine final : public SerialLine {
public:
    // What the port does when its last descriptor goes without the lines being cleared first (a
    // process killed while the bell rings): as the port was set up, or hang up, which drops RTS
    // and DTR. Qt leaves HUPCL as it found it, and a port set with `stty -hupcl` keeps the
    // relay closed after a crash; HangUp sets it at every open.
    enum class LastClose { AsSetUp, HangUp };
    explicit QtSerialLine(LastClose lastClose = LastClose::AsSetUp) : m_lastClose(lastClose) {}

    void configure(const QString& portName, qint32 baud, char parity, int dataBits, int stopBits) override;
    bool open() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool setRts(bool on) override;
    bool setDtr(bool on) override;
    void close() override;
    PortFailure openFailure() const override { return m_openFailure; }
    std::optional<ControlLines> readLines() override;

private:
    void keepHangUp(bool lineOn);

    QSerialPort m_port;
    LastClose m_lastClose;
    PortFailure m_openFailure = PortFailure::None;
};

} // namespace orvana
