#pragma once

#include "core/ports/serial_line.h"

#include <functional>

namespace orvana {

// The service's bell line between the core and the serial port. The core switches it as it
// does in the program (its rings, and the presses it is handed); while a caller's press holds
// the line, the core's requests to switch it off are kept back, so that a ring ending under a
// held emergency bell leaves the bell on. The line is on while a press or a ring holds it.
//
// It also tells when the line really changed, and when it last did (the presses keep their
// edges apart by that).
class HeldLine final : public SerialLine {
public:
    explicit HeldLine(SerialLine& port) : m_port(port) {}

    // While held, setRts(false), setDtr(false) and close() are taken and not done.
    void setHeld(bool held) { m_held = held; }
    bool isHeld() const { return m_held; }
    // Both control lines asserted, as last set.
    bool isOn() const { return m_rts && m_dtr; }
    // The monotonic milliseconds of the last change of either line (0: none yet).
    qint64 lastEdgeMs() const { return m_lastEdgeMs; }
    // Called after each change of isOn().
    std::function<void()> onChange;

    void configure(const QString& portName, qint32 baud, char parity, int dataBits, int stopBits) override
    {
        m_port.configure(portName, baud, parity, dataBits, stopBits);
    }
    bool open() override { return m_port.open(); }
    bool isOpen() const override { return m_port.isOpen(); }
    bool setRts(bool on) override;
    bool setDtr(bool on) override;
    void close() override;
    PortFailure openFailure() const override { return m_port.openFailure(); }
    std::optional<ControlLines> readLines() override { return m_port.readLines(); }

private:
    void noteChange(bool& line, bool on, bool done);

    SerialLine& m_port;
    bool m_held = false;
    bool m_rts = false;
    bool m_dtr = false;
    qint64 m_lastEdgeMs = 0;
};

} // namespace orvana
