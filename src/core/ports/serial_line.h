#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace orvana {

// The serial port as the bell uses it: opened, its RTS and DTR control lines switched, closed.
// No byte is ever sent or read. Every call reports success; callers ignore failures.
class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Port name and "9600,N,8,1"-style settings; they take effect at the next open.
    virtual void configure(const QString& portName, qint32 baud, char parity, int dataBits, int stopBits) = 0;
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    virtual bool setRts(bool on) = 0;
    virtual bool setDtr(bool on) = 0;
    virtual void close() = 0;
};

} // namespace orvana
