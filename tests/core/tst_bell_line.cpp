// The bell line on the serial port: the order of the port calls, the port's settings, the
// emergency bell and the line test as the bell controller switches them, and a port that fails.
// The bell controller alone on virtual time: the buttons' presses and releases go to its slots,
// the indicator is what it says the window shows. How a press of the window's buttons begins
// and ends is the window's (tests/ui/tst_hold_buttons.cpp).
#include "bell_fixture.h"

#include "texts/texts.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

using Op = RecordingSerialLine::Op;

namespace {

const QDate kDay(2026, 3, 2);
constexpr qint64 kS = 1'000'000'000;

QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

} // namespace

class BellLineTest : public QObject {
    Q_OBJECT
private slots:
    void startUpSetsThePortUpClosed()
    {
        CoreHarness h(utc(QTime(7, 10, 0)));
        h.startCoreShown();
        QCOMPARE(h.core.bellLine().CommPort, 1);
        QCOMPARE(h.core.bellLine().Settings, QStringLiteral("9600,N,8,1"));
        QCOMPARE(h.serial.configureCalls, 1);
        QCOMPARE(h.serial.portName, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(h.serial.baud, 9600);
        QCOMPARE(h.serial.parity, 'N');
        QCOMPARE(h.serial.dataBits, 8);
        QCOMPARE(h.serial.stopBits, 1);
        QVERIFY(h.serial.events().isEmpty());
        QVERIFY(!h.serial.isOpen());
    }

    void lineOnAndOffCallThePortInOrder()
    {
        CoreHarness h(utc(QTime(7, 10, 0)));
        h.startCoreShown();
        h.core.bellLine().LineOn();
        QCOMPARE(calls(h.serial), kLineOn);
        QVERIFY(h.serial.lineOn());
        // On again while on: the open fails, the lines are asserted again, the line stays on.
        h.core.bellLine().LineOn();
        QCOMPARE(calls(h.serial), kLineOn + kLineOn);
        QVERIFY(!h.serial.events()[3].ok);
        QVERIFY(h.serial.lineOn());
        h.core.bellLine().LineOff();
        QCOMPARE(calls(h.serial), kLineOn + kLineOn + kLineOff);
        QVERIFY(!h.serial.isOpen());
        QVERIFY(!h.serial.rts());
        QVERIFY(!h.serial.dtr());
        // Off while off changes nothing.
        h.core.bellLine().LineOff();
        QVERIFY(!h.serial.isOpen());
        QCOMPARE(h.serial.edges().size(), 2);
    }

    void emergencyBellRingsWhileHeld()
    {
        CoreHarness h(utc(QTime(7, 10, 0)));
        h.startCoreShown();
        clearBoard(h);
        QVERIFY(h.shown.indicatorHidden());
        const QDateTime pressed = h.now();
        h.core.emergencyBellDown();
        QVERIFY(h.shown.indicatorShown());
        h.advanceMs(3000);
        QVERIFY(h.serial.lineOn());
        QVERIFY(h.shown.indicatorShown());
        h.core.emergencyBellUp();
        QVERIFY(h.shown.indicatorHidden());
        QVERIFY(!h.serial.isOpen());
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
        const QList<EdgeAt> edges = edgesAfter(h, pressed);
        QCOMPARE(edges, (QList<EdgeAt> { { 0, true }, { 3 * kS, false } }));
    }

    void lineTestRingsWithoutTheIndicator()
    {
        CoreHarness h(utc(QTime(7, 10, 0)));
        h.startCoreShown();
        clearBoard(h);
        const QDateTime pressed = h.now();
        h.core.lineTestDown();
        h.advanceMs(1500);
        QVERIFY(h.serial.lineOn());
        QVERIFY(h.shown.indicatorHidden());
        h.core.lineTestUp();
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
        QCOMPARE(edgesAfter(h, pressed), (QList<EdgeAt> { { 0, true }, { 1500'000'000, false } }));
        QVERIFY(h.shown.indicatorHidden());
    }

    // The window's own pop-up at a bell time does not end a hold: the bell rings on.
    void aHeldEmergencyBellStaysHeldThroughThePopUp()
    {
        CoreHarness h(utc(QTime(7, 10, 0)));
        h.startCoreShown();
        clearBoard(h);
        h.core.emergencyBellDown();
        h.core.StartPopUp();
        h.advanceMs(2000);
        QCOMPARE(windowHeight(h.core), 6165);
        QCOMPARE(h.shown.foldAwayStarts, 0); // nothing told the window to let go
        QVERIFY(h.serial.lineOn());
        QVERIFY(h.shown.indicatorShown());
        h.core.emergencyBellUp();
        QCOMPARE(calls(h.serial), kLineOn + kLineOff);
    }

    void aFailingPortIsIgnoredAndTheScheduleGoesOn_data()
    {
        QTest::addColumn<bool>("failOpen");
        QTest::addColumn<bool>("failControlLines");
        QTest::newRow("port missing") << true << false;
        QTest::newRow("control lines fail") << false << true;
        QTest::newRow("everything fails") << true << true;
    }
    void aFailingPortIsIgnoredAndTheScheduleGoesOn()
    {
        QFETCH(bool, failOpen);
        QFETCH(bool, failControlLines);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.serial.failOpen = failOpen;
        h.serial.failControlLines = failControlLines;
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("3"));
        setPeriod(h, 3, QStringLiteral("8:01:00"), QStringLiteral("1"), QStringLiteral("2"));

        h.advanceTo(QTime(8, 0, 2));
        // The user is told the bell did not ring, not shown the ringing faces.
        // The indicator says the ring was not rung: the line's switch failed.
        QVERIFY(h.shown.indicator.on);
        QVERIFY(!h.shown.indicator.rang());
        h.core.emergencyBellDown();
        h.advanceMs(500);
        h.core.emergencyBellUp();
        h.advanceTo(QTime(8, 2, 0));

        QVERIFY(h.serial.edges().isEmpty());
        QVERIFY(!h.serial.isOpen());
        // Every step of every switch was still tried, each line operation at its instant.
        QList<qint64> opens;
        const qint64 eight = utc(QTime(8, 0)).toMSecsSinceEpoch() * 1'000'000;
        for (const RecordingSerialLine::Event& e : h.serial.events())
            if (e.op == Op::Open)
                opens.append((e.atNs - eight) / 1'000'000);
        QCOMPARE(opens, (QList<qint64> { 1000, 2000, 5000, 61000 }));
        QCOMPARE(h.serial.events().size(), 4 * 6);
        QCOMPARE(calls(h.serial).mid(0, 6), kLineOn + kLineOn);
        // Both cycles ended on time and folded away; the clock runs.
        QVERIFY(!h.core.ringCycle().running());
        QVERIFY(!h.shown.windowVisible);
        QCOMPARE(h.shown.clock, QStringLiteral("8:01:59"));
        QCOMPARE(h.core.ringCycle().done, qint16(0));
    }
};

QTEST_GUILESS_MAIN(BellLineTest)
#include "tst_bell_line.moc"
