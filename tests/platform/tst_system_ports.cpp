// The machine's serial ports, listed from sysfs and /dev/serial/ (a tree made by the test), and
// the check of a port without opening it.
#include "platform/system_port_inspector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvana;

namespace {

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void link(const QString& target, const QString& at)
{
    QDir().mkpath(QFileInfo(at).path());
    QVERIFY(QFile::link(target, at));
}

} // namespace

class SystemPortsTest : public QObject {
    Q_OBJECT
private slots:
    // A UART of the 8250 driver, an empty 8250 slot, a USB adapter with its stable name and its
    // product, a USB modem without a stable name, and a virtual terminal.
    void thePortsAreListedFromSysfsWithTheirStableNames()
    {
        QTemporaryDir root;
        const QString sys = root.filePath(QStringLiteral("sys"));
        const QString dev = root.filePath(QStringLiteral("dev"));
        const QString tty = sys + QStringLiteral("/class/tty/");
        write(tty + QStringLiteral("ttyS0/type"), "4\n");
        QDir().mkpath(tty + QStringLiteral("ttyS0/device"));
        write(tty + QStringLiteral("ttyS1/type"), "0\n"); // no UART behind it
        QDir().mkpath(tty + QStringLiteral("ttyS1/device"));
        const QString usb = sys + QStringLiteral("/devices/usb1/1-1");
        write(usb + QStringLiteral("/product"), "FT232R USB UART\n");
        write(usb + QStringLiteral("/manufacturer"), "FTDI\n");
        QDir().mkpath(usb + QStringLiteral("/1-1:1.0/ttyUSB0"));
        link(usb + QStringLiteral("/1-1:1.0/ttyUSB0"), tty + QStringLiteral("ttyUSB0/device"));
        const QString modem = sys + QStringLiteral("/devices/usb1/1-2");
        QDir().mkpath(modem + QStringLiteral("/1-2:1.0"));
        link(modem + QStringLiteral("/1-2:1.0"), tty + QStringLiteral("ttyACM0/device"));
        QDir().mkpath(tty + QStringLiteral("tty1")); // a virtual terminal: no device
        write(dev + QStringLiteral("/ttyUSB0"), "");
        const QString byId = dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
        link(QStringLiteral("../../ttyUSB0"), byId);

        SystemPortInspector inspector(sys, dev);
        const QList<PortInspector::Port> ports = inspector.listPorts();
        QStringList seen;
        for (const PortInspector::Port& p : ports)
            seen << QStringLiteral("%1 %2 %3").arg(p.path).arg(int(p.kind)).arg(p.product);
        using Kind = PortInspector::Port::Kind;
        QCOMPARE(seen, (QStringList { QStringLiteral("%1 %2 ").arg(dev + QStringLiteral("/ttyACM0")).arg(int(Kind::UsbModem)),
                                     QStringLiteral("%1 %2 ").arg(dev + QStringLiteral("/ttyS0")).arg(int(Kind::Builtin)),
                                     QStringLiteral("%1 %2 FTDI FT232R USB UART").arg(byId).arg(int(Kind::UsbAdapter)) }));
    }

    // Without opening: a path that is not there is missing; one this user may read and write
    // passes.
    void aPortIsCheckedWithoutOpeningIt()
    {
        QTemporaryDir root;
        const QString there = root.filePath(QStringLiteral("port"));
        write(there, "");
        QCOMPARE(checkPortWithoutOpening(there).failure, PortFailure::None);
        QCOMPARE(checkPortWithoutOpening(root.filePath(QStringLiteral("gone"))).failure, PortFailure::Missing);
        QCOMPARE(checkPortWithoutOpening(root.filePath(QStringLiteral("gone/port"))).failure, PortFailure::Missing);
    }
};

QTEST_GUILESS_MAIN(SystemPortsTest)
#include "tst_system_ports.moc"
