// The ring cycle read off the bell's history: when each edge comes, what the counters and the
// indicator show, how bad numbers and a later bell time taking over a running cycle end, and
// how the manual buttons cut into a ring. The bell controller alone on virtual time: what the
// window shows is what the controller says it shows.
#include "bell_fixture.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

const QDate kDay(2026, 3, 2);
constexpr qint64 kS = 1'000'000'000;
constexpr qint64 kMs = 1'000'000;

QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

// Alternating on/off edges at whole seconds after `origin`.
QList<EdgeAt> edgesAtSeconds(const QList<int>& seconds)
{
    QList<EdgeAt> result;
    for (int i = 0; i < seconds.size(); ++i)
        result.append({ seconds[i] * kS, i % 2 == 0 });
    return result;
}

} // namespace

class RingCycleTest : public QObject {
    Q_OBJECT
private slots:
    void edgesOfACycle_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::newRow("count 1 length 1") << 1 << 1;
        QTest::newRow("count 3 length 5") << 3 << 5;
        QTest::newRow("count 2 length 0") << 2 << 0;
        QTest::newRow("count 1 length 99") << 1 << 99;
        QTest::newRow("count 99 length 99") << 99 << 99;
    }
    void edgesOfACycle()
    {
        QFETCH(int, count);
        QFETCH(int, length);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QString::number(count), QString::number(length));
        const QDateTime bell = utc(QTime(8, 0));
        const qint64 endS = qint64(count) * (length + 1);

        // Up to the tick that ends the cycle: every edge on its instant, to the nanosecond.
        h.timers.advanceToLocal(bell.addMSecs(endS * 1000 - 1));
        QVERIFY(h.core.ringCycle().running());
        h.timers.advanceToLocal(bell.addMSecs(endS * 1000 + 1));
        const QList<EdgeAt> edges = edgesAfter(h, bell);
        QVERIFY2(edges == idealCycle(count, length), qPrintable(describe(edges.mid(0, 12))));
        QVERIFY(!h.core.ringCycle().running());
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking)); // the fold-away starts in the tick that ends the cycle
        QCOMPARE(h.core.ringCycle().tick, qint16(0));
        QCOMPARE(h.core.ringCycle().done, qint16(0));
        QCOMPARE(h.shown.ringSecond, 0);
        QCOMPARE(h.shown.ringsDone, count);
        QVERIFY(!h.serial.isOpen());

        h.advanceMs(2000);
        QCOMPARE(h.shown.ringsDone, 0);
        QVERIFY(!h.shown.windowVisible);
        QCOMPARE(h.serial.edges().size(), 2 * count);
    }

    void countersAndIndicatorTickByTick()
    {
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("3"));
        struct Row {
            int second;
            int tick;
            int done;
            bool lineOn;
        };
        const Row rows[] = {
            { 0, 0, 0, false }, { 1, 1, 0, true }, { 2, 2, 0, true }, { 3, 3, 0, true },
            { 4, 0, 1, false }, { 5, 1, 1, true }, { 6, 2, 1, true }, { 7, 3, 1, true },
            { 8, 0, 2, false },
        };
        for (const Row& r : rows) {
            h.advanceTo(QTime(8, 0, r.second, 500));
            const QString where = QStringLiteral("second %1").arg(r.second);
            QVERIFY2(h.shown.ringSecond == r.tick, qPrintable(where));
            QVERIFY2(h.shown.ringsDone == r.done, qPrintable(where));
            QVERIFY2(h.serial.lineOn() == r.lineOn, qPrintable(where));
            QVERIFY2(h.serial.isOpen() == r.lineOn, qPrintable(where));
            QVERIFY2(h.shown.indicatorShown() == r.lineOn, qPrintable(where));
            if (r.second > 0 && !r.lineOn) { // between rings: the cycle's own ring has ended
                QCOMPARE(h.shown.indicator.source, RingSource::Schedule);
                QVERIFY(!h.shown.indicator.on);
            }
        }
        // Rings done stays on 2 until the fold-away has finished.
        h.advanceTo(QTime(8, 0, 8, 900));
        QCOMPARE(h.shown.ringsDone, 2);
        h.advanceTo(QTime(8, 0, 9, 500));
        QCOMPARE(h.shown.ringsDone, 0);
        QCOMPARE(h.shown.ringSecond, 0);
    }

    void twoCyclesInARowEachStartFromNothing()
    {
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("3"));
        setPeriod(h, 3, QStringLiteral("8:01:00"), QStringLiteral("3"), QStringLiteral("2"));
        h.advanceTo(QTime(8, 1, 1, 100));
        QCOMPARE(h.shown.ringSecond, 1);
        QCOMPARE(h.shown.ringsDone, 0);
        h.advanceTo(QTime(8, 2, 0));
        QCOMPARE(edgesAfter(h, utc(QTime(8, 0))), idealCycle(2, 3) + idealCycle(3, 2, 60));
    }

    void numbersThatCannotRingEndTheCycleQuietly_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("length");
        QTest::newRow("count 0") << 2 << QStringLiteral("0") << QStringLiteral("3");
        QTest::newRow("count -1") << 2 << QStringLiteral("-1") << QStringLiteral("3");
        QTest::newRow("count .5") << 2 << QStringLiteral(".5") << QStringLiteral("3");
        QTest::newRow("count letters") << 2 << QStringLiteral("x") << QStringLiteral("3");
        QTest::newRow("length -1") << 2 << QStringLiteral("3") << QStringLiteral("-1");
        QTest::newRow("both -9") << 2 << QStringLiteral("-9") << QStringLiteral("-9");
        QTest::newRow("count too big") << 2 << QStringLiteral("40000") << QStringLiteral("3");
        QTest::newRow("length too big") << 2 << QStringLiteral("3") << QStringLiteral("99999");
        QTest::newRow("period 1, count 0") << 1 << QStringLiteral("0") << QStringLiteral("3");
        QTest::newRow("period 1, length -2") << 1 << QStringLiteral("2") << QStringLiteral("-2");
    }
    void numbersThatCannotRingEndTheCycleQuietly()
    {
        QFETCH(int, period);
        QFETCH(QString, count);
        QFETCH(QString, length);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, period, QStringLiteral("8:00:00"), count, length);

        h.advanceTo(QTime(8, 0, 0, 600));
        QVERIFY(h.core.ringCycle().running());
        h.advanceTo(QTime(8, 0, 1, 1));
        QVERIFY(!h.core.ringCycle().running());
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking));
        h.advanceTo(QTime(8, 0, 3));
        QVERIFY(h.serial.events().isEmpty()); // the port was never touched
        QVERIFY(!h.shown.windowVisible);
        QVERIFY(!h.shown.indicatorShown());
        QCOMPARE(h.core.ringCycle().tick, qint16(0));
        QCOMPARE(h.core.ringCycle().done, qint16(0));
        QCOMPARE(h.shown.ringsDone, 0);
        QVERIFY(h.core.clockRunning());
        QCOMPARE(h.shown.clock, QStringLiteral("8:00:02"));
    }

    void aLaterBellTimeTakesOverARunningCycle_data()
    {
        // Period 2 at 8:00:00 rings 10 times for 6 s (rings start every 7 s); at 8:01:00.5,
        // in its ninth ring (on since second 57, four seconds rung, eight rings done), period 3
        // matches with the new count and length.
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QList<int>>("tail"); // edges after ring 9 came on, in seconds from 8:00
        QTest::newRow("larger count and length") << QStringLiteral("12") << QStringLiteral("8")
                                                 << QList<int> { 65, 66, 74, 75, 83, 84, 92 };
        QTest::newRow("smaller, limits not reached") << QStringLiteral("9") << QStringLiteral("5") << QList<int> { 62 };
        QTest::newRow("length already run") << QStringLiteral("10") << QStringLiteral("2") << QList<int> { 61, 62, 64 };
        QTest::newRow("length already run, last ring") << QStringLiteral("9") << QStringLiteral("3") << QList<int> { 61 };
        QTest::newRow("count already passed, mid-ring") << QStringLiteral("5") << QStringLiteral("6") << QList<int> { 61 };
        QTest::newRow("count reached, mid-ring") << QStringLiteral("8") << QStringLiteral("6") << QList<int> { 61 };
        QTest::newRow("count 0") << QStringLiteral("0") << QStringLiteral("6") << QList<int> { 61 };
        QTest::newRow("length -1") << QStringLiteral("12") << QStringLiteral("-1") << QList<int> { 61 };
    }
    void aLaterBellTimeTakesOverARunningCycle()
    {
        QFETCH(QString, count);
        QFETCH(QString, length);
        QFETCH(QList<int>, tail);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("10"), QStringLiteral("6"));
        // Period 3's time comes onto the board in the middle of its second, so its match falls
        // half-way between two ring ticks.
        h.advanceTo(QTime(8, 1, 0, 250));
        setPeriod(h, 3, QStringLiteral("8:01:00"), count, length);
        h.advanceTo(QTime(8, 1, 0, 600));
        QCOMPARE(h.core.ringCycle().done, qint16(8));
        QCOMPARE(h.core.ringCycle().tick, qint16(4));

        const int endSecond = tail.last();
        h.advanceTo(QTime(8, 0, 0).addSecs(endSecond).addMSecs(1));
        QVERIFY(!h.core.ringCycle().running());
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking));
        QVERIFY(!h.serial.isOpen());
        QCOMPARE(h.core.ringCycle().tick, qint16(0));
        QCOMPARE(h.core.ringCycle().done, qint16(0));

        QList<int> seconds;
        for (const EdgeAt& e : idealCycle(8, 6, 0))
            seconds.append(int(e.ns / kS));
        seconds << 57 << tail;
        h.advanceTo(QTime(8, 5, 0));
        const QList<EdgeAt> edges = edgesAfter(h, utc(QTime(8, 0)));
        QVERIFY2(edges == edgesAtSeconds(seconds), qPrintable(describe(edges)));
    }

    void aCycleEndingInTheSecondOfTheNextBellLeavesItWhole_data()
    {
        QTest::addColumn<qint64>("latencyNs");
        QTest::addColumn<bool>("lastArmedFirst");
        QTest::newRow("ticks on time") << qint64(0) << false;
        QTest::newRow("ticks on time, clock tick first") << qint64(0) << true;
        QTest::newRow("ticks 50 us late") << qint64(50'000) << false;
        QTest::newRow("ticks 2 ms late, clock tick first") << qint64(2'000'000) << true;
    }
    void aCycleEndingInTheSecondOfTheNextBellLeavesItWhole()
    {
        // A 60-second cycle ends in the very tick in which the next bell time comes. Its ring
        // tick and the clock tick fall on the same instant; the cycle's last tick belongs to it,
        // and the next bell rings all its rings, whichever timer the machine delivers first.
        QFETCH(qint64, latencyNs);
        QFETCH(bool, lastArmedFirst);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.timers.setDeliveryLatencyNs(latencyNs);
        h.timers.setLastArmedFirst(lastArmedFirst);
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("59"));
        setPeriod(h, 3, QStringLiteral("8:01:00"), QStringLiteral("2"), QStringLiteral("3"));
        h.advanceTo(QTime(8, 2, 0));
        const QList<EdgeAt> edges = edgesAfter(h, utc(QTime(8, 0)));
        const QList<EdgeAt> ideal = idealCycle(1, 59) + idealCycle(2, 3, 60);
        QVERIFY2(edges.size() == ideal.size(), qPrintable(describe(edges)));
        for (int i = 0; i < ideal.size(); ++i) {
            QCOMPARE(edges[i].on, ideal[i].on);
            QVERIFY2(edges[i].ns >= ideal[i].ns && edges[i].ns <= ideal[i].ns + 3 * latencyNs, qPrintable(describe(edges)));
        }
    }

    void manualButtonsCutIntoARing_data()
    {
        QTest::addColumn<bool>("emergency"); // Command3, or the line test Command11
        QTest::newRow("emergency bell") << true;
        QTest::newRow("line test") << false;
    }
    void manualButtonsCutIntoARing()
    {
        QFETCH(bool, emergency);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("5"));
        auto press = [&](const QTime& t) {
            h.advanceTo(t);
            emergency ? h.core.emergencyBellDown() : h.core.lineTestDown();
        };
        auto release = [&](const QTime& t) {
            h.advanceTo(t);
            emergency ? h.core.emergencyBellUp() : h.core.lineTestUp();
        };

        press(QTime(8, 0, 3, 300));    // during ring 1 (on since 1 s): no change
        release(QTime(8, 0, 4, 400));  // cuts ring 1 short
        QCOMPARE(h.shown.indicatorShown(), !emergency); // the emergency button hides the indicator
        h.advanceTo(QTime(8, 0, 5, 500));
        QCOMPARE(h.shown.ringSecond, 5); // the cycle counts on
        press(QTime(8, 0, 6, 200));    // in the silence after ring 1
        release(QTime(8, 0, 6, 700));
        h.advanceTo(QTime(8, 0, 7, 500));
        QVERIFY(h.shown.indicatorShown());    // ring 2 starts on time and shows it again
        press(QTime(8, 0, 10, 500));   // held across the end of ring 2 at 12 s
        h.advanceTo(QTime(8, 0, 12, 500));
        QVERIFY(!h.serial.lineOn());   // the ring's end turns the line off under the held button
        release(QTime(8, 0, 13, 0));

        const qint64 ms = kMs;
        const QList<EdgeAt> expected {
            { 1 * kS, true }, { 4400 * ms, false }, { 6200 * ms, true }, { 6700 * ms, false },
            { 7 * kS, true }, { 12 * kS, false },
        };
        const QList<EdgeAt> edges = edgesAfter(h, utc(QTime(8, 0)));
        QVERIFY2(edges == expected, qPrintable(describe(edges)));
        QVERIFY(!h.serial.isOpen());
        QVERIFY(!h.core.ringCycle().running());
    }
};

QTEST_GUILESS_MAIN(RingCycleTest)
#include "tst_ring_cycle.moc"
