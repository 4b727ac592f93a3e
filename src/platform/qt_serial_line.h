#pragma once

#include "core/ports/serial_line.h"

#include <QSerialPort>

namespace orvana {

class QtSerialLine final : public SerialLine {
public:
    void configure(const QString& portName, qint32 baud, char parity, int dataBits, int stopBits) override;
    bool open() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool setRts(bool on) override;
    bool setDtr(bool on) override;
    void close() override;
    PortFailure openFailure() const override { return m_openFailure; }
    std::optional<ControlLines> readLines() override;

private:
    QSerialPort m_port;
    PortFailure m_openFailure = PortFailure::None;
};

} // namespace orvana
