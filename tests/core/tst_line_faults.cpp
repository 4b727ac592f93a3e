// The bell port and its faults, through the ports alone: a serial line that refuses the open,
// refuses the control lines or is busy, a port checked without opening it, and the user's
// choice of port. Virtual time; what the user was shown is read from the controller's signals,
// what the line did from the recording line.
#include "core/bell/bell_controller.h"
#include "core/ports/timer.h"
#include "texts/texts.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "scripted_port_inspector.h"
#include "virtual_time.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvana;

namespace {

const QDate kDay(2026, 3, 2);
const QString kPort1 = QStringLiteral("/dev/ttyS0");
const QString kAdapter = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");

QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

// The controller with virtual time, recording doubles of its ports and a port inspector. Bells
// at 8:00 and 8:01, 2 rings of 1 s each; everything the user is shown is recorded.
struct Core {
    Core()
        : clock(utc(QTime(7, 59, 50)), QTimeZone::utc()), timers(clock), serial([this] { return clock.wallNs(); })
    {
        for (int n = 1; n <= kPeriods; ++n) {
            const bool used = n <= 2;
            store.set(QStringLiteral("Time"), Key::hour(n), used ? QStringLiteral("8") : noText());
            store.set(QStringLiteral("Time"), Key::minute(n), n == 2 ? QStringLiteral("01") : QStringLiteral("00"));
            store.set(QStringLiteral("Number"), Key::count(n), QStringLiteral("2"));
            store.set(QStringLiteral("sond"), Key::length(n), QStringLiteral("1"));
        }
        store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), noText());
        store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), noText());
        store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("0"));
        core.setPortInspector(&inspector);
        QObject::connect(&core, &BellController::lineFaultChanged, [this](const LineFault& f) { faults.append(f); });
        QObject::connect(&core, &BellController::lineSwitched, [this](const LineSwitch& s) {
            if (s.on && s.source != RingSource::LineTest)
                (s.rang() ? rung : notRung) += 1;
        });
    }

    void advanceTo(const QTime& t) { timers.advanceToLocal(utc(t)); }
    int opens() const
    {
        int n = 0;
        for (const RecordingSerialLine::Event& e : serial.events())
            n += e.op == RecordingSerialLine::Op::Open ? 1 : 0;
        return n;
    }
    QList<PortFailure> faultKinds() const
    {
        QList<PortFailure> kinds;
        for (const LineFault& f : faults)
            kinds.append(f.kind);
        return kinds;
    }

    VirtualClock clock;
    VirtualTimerDriver timers;
    MemorySettingsStore store;
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    ScriptedPortInspector inspector;
    BellController core { timers, serial, commands, store };
    QList<LineFault> faults;
    int rung = 0;    // rings the indicator showed as rung
    int notRung = 0; // and as not rung
};

enum class Inject { OpenRefused, ControlLinesRefused, LinesReadBackOff };

} // namespace

Q_DECLARE_METATYPE(Inject)
Q_DECLARE_METATYPE(orvana::PortFailure)

class LineFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // A ring whose line cannot be switched: the fault is said once, the ring is shown as not
    // rung, the cycle still ends with the line off, and the next bell tries again; when it
    // works, the fault clears, once.
    void aFailingRingIsShownNotRungAndTheNextBellTriesAgain_data()
    {
        QTest::addColumn<Inject>("inject");
        QTest::addColumn<PortFailure>("openAs");      // what the refused open reports
        QTest::addColumn<PortFailure>("checkSays");   // what the check without opening says
        QTest::addColumn<PortFailure>("expected");
        const auto none = PortFailure::None;
        QTest::newRow("missing") << Inject::OpenRefused << PortFailure::Missing << none << PortFailure::Missing;
        QTest::newRow("busy") << Inject::OpenRefused << PortFailure::Busy << none << PortFailure::Busy;
        // The serial line cannot tell a forbidden port from a busy one; the check can.
        QTest::newRow("not allowed") << Inject::OpenRefused << PortFailure::Busy << PortFailure::NotAllowed
                                     << PortFailure::NotAllowed;
        QTest::newRow("control lines refused") << Inject::ControlLinesRefused << none << none
                                               << PortFailure::ControlLinesRefused;
        QTest::newRow("lines read back off") << Inject::LinesReadBackOff << none << none
                                             << PortFailure::ControlLinesRefused;
    }
    void aFailingRingIsShownNotRungAndTheNextBellTriesAgain()
    {
        QFETCH(Inject, inject);
        QFETCH(PortFailure, openAs);
        QFETCH(PortFailure, checkSays);
        QFETCH(PortFailure, expected);
        Core c;
        c.core.Load();
        QVERIFY(c.faults.isEmpty()); // the start check passed
        c.serial.failOpen = inject == Inject::OpenRefused;
        c.serial.openFailureKind = openAs;
        c.serial.failControlLines = inject == Inject::ControlLinesRefused;
        c.serial.linesStayOff = inject == Inject::LinesReadBackOff;
        PortInspector::Check check;
        check.failure = checkSays;
        check.group = QStringLiteral("dialout");
        check.user = QStringLiteral("school");
        c.inspector.checks.insert(kPort1, check);

        c.advanceTo(QTime(8, 0, 10));
        QCOMPARE(c.faultKinds(), QList<PortFailure> { expected });
        QCOMPARE(c.faults.first().port, kPort1);
        QCOMPARE(c.opens(), 2); // both rings tried
        QVERIFY(c.serial.edges().isEmpty());
        QVERIFY(!c.serial.isOpen());
        QCOMPARE(c.rung, 0);
        QVERIFY(c.notRung > 0);
        QVERIFY(!c.core.ringCycle().running()); // the cycle ended
        if (expected == PortFailure::NotAllowed)
            QVERIFY(Texts::lineFault(c.faults.first()).contains(QStringLiteral("sudo adduser school dialout")));

        // Fixed before the next bell (whose check finds the port in order again).
        c.serial.failOpen = false;
        c.serial.failControlLines = false;
        c.serial.linesStayOff = false;
        c.inspector.checks.clear();
        c.advanceTo(QTime(8, 1, 10));
        QCOMPARE(c.faultKinds(), (QList<PortFailure> { expected, PortFailure::None }));
        QCOMPARE(c.faults.last().port, kPort1);
        QCOMPARE(c.serial.edges().size(), 4);
        QCOMPARE(c.rung, 2);
    }

    // The port is checked at the start without being opened, watched while a fault found so
    // stands, and cleared when it comes back; a fault that lasts is said only once.
    void theStartCheckFindsAFaultWithoutOpeningAndSeesItClear()
    {
        Core c;
        c.inspector.checks.insert(kPort1, PortInspector::Check { PortFailure::Missing });
        c.core.Load();
        QCOMPARE(c.faultKinds(), QList<PortFailure> { PortFailure::Missing });
        QVERIFY(c.serial.events().isEmpty());
        QVERIFY(c.inspector.checked.contains(kPort1));

        c.advanceTo(QTime(7, 59, 56));
        QCOMPARE(c.faults.size(), 1);
        QVERIFY(c.serial.events().isEmpty()); // checked again, never opened
        QVERIFY(c.inspector.checked.size() >= 2);

        // Plugged in: cleared by the next look, in time for the bell.
        c.inspector.checks.clear();
        c.advanceTo(QTime(8, 0, 10));
        QCOMPARE(c.faultKinds(), (QList<PortFailure> { PortFailure::Missing, PortFailure::None }));
        QCOMPARE(c.serial.edges().size(), 4);
    }

    // The port in use is the store's (section Orvana, key Port); absent or empty is serial
    // port 1. A choice is stored at once in one durable step, checked, and used by the next
    // ring; no port is opened to list or check one.
    void thePortIsTheStoresAndTheUsersChoiceIsStoredAndChecked()
    {
        for (const QString& stored : { QString(), QStringLiteral(" "), kAdapter }) {
            Core c;
            if (!stored.isNull())
                c.store.set(QStringLiteral("Orvana"), QStringLiteral("Port"), stored);
            c.core.Load();
            QCOMPARE(c.serial.portName, stored.trimmed().isEmpty() ? kPort1 : kAdapter);
        }

        Core c;
        c.inspector.ports = { { QStringLiteral("/dev/ttyS1"), PortInspector::Port::Kind::Builtin, {} },
                              { kAdapter, PortInspector::Port::Kind::UsbAdapter, QStringLiteral("FT232R USB UART") },
                              { kPort1, PortInspector::Port::Kind::Builtin, {} } };
        QSignalSpy listed(&c.core, &BellController::portsListed);
        c.core.Load();
        QCOMPARE(listed.size(), 1);
        const auto paths = [&listed] {
            QStringList out;
            for (const PortInspector::Port& p : listed.last().at(0).value<QList<PortInspector::Port>>())
                out << p.path;
            return out;
        };
        QCOMPARE(paths(), (QStringList { kPort1, QStringLiteral("/dev/ttyS1"), kAdapter }));
        const PortInspector::Port adapter = listed.last().at(0).value<QList<PortInspector::Port>>().at(2);
        QCOMPARE(Texts::portDescription(adapter, false), QStringLiteral("ตัวแปลง USB: FT232R USB UART"));
        QCOMPARE(listed.last().at(1).toString(), kPort1);

        c.inspector.checks.insert(kAdapter, PortInspector::Check { PortFailure::NotAllowed, QStringLiteral("dialout"),
                                                                   QStringLiteral("school"), true });
        c.store.batches.clear();
        c.core.choosePort(kAdapter);
        QCOMPARE(c.store.get(QStringLiteral("Orvana"), QStringLiteral("Port")), kAdapter);
        QCOMPARE(c.store.batches, QList<qsizetype> { 1 });
        QCOMPARE(c.inspector.checked.last(), kAdapter);
        QCOMPARE(c.faultKinds(), QList<PortFailure> { PortFailure::NotAllowed });
        QVERIFY(Texts::lineFault(c.faults.last()).contains(QStringLiteral("ออกจากระบบแล้วเข้าใหม่")));
        QCOMPARE(listed.last().at(1).toString(), kAdapter);
        QVERIFY(c.serial.events().isEmpty());

        // Back to serial port 1, which passes: the adapter's fault is gone with it.
        c.core.choosePort(kPort1);
        QCOMPARE(c.faultKinds(), (QList<PortFailure> { PortFailure::NotAllowed, PortFailure::None }));
        c.advanceTo(QTime(8, 0, 10));
        QCOMPARE(c.serial.portName, kPort1);
        QCOMPARE(c.serial.edges().size(), 4);
    }

    // A choice the store refuses is said, and still used for this run.
    void aChoiceTheStoreRefusesIsSaidAndStillUsed()
    {
        Core c;
        c.core.Load();
        c.store.failWrites = true;
        QSignalSpy notSaved(&c.core, &BellController::portChoiceNotSaved);
        c.core.choosePort(kAdapter);
        QCOMPARE(notSaved.size(), 1);
        QCOMPARE(c.serial.portName, kAdapter);
    }
};

QTEST_GUILESS_MAIN(LineFaultsTest)
#include "tst_line_faults.moc"
