// The timer seam on virtual time: when ticks come, how enabling and disabling act on them, and
// how the three pacings place them (no drift, skipped stalls, frame rate, wall-clock alignment).
#include "core/ports/timer.h"
#include "virtual_time.h"

#include <QtTest>

using namespace orvana;

Q_DECLARE_METATYPE(orvana::Timer::Pacing)

namespace {

constexpr qint64 kMs = 1'000'000;

// A clock, a driver and one timer that writes down the monotonic instant of every tick.
struct Bench {
    explicit Bench(int intervalMs, Timer::Pacing pacing,
                   const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0, 123), QTimeZone::utc()))
        : clock(start, QTimeZone::utc()), driver(clock), timer(driver, QStringLiteral("T"), intervalMs, pacing)
    {
        origin = clock.monotonicNs();
        QObject::connect(&timer, &Timer::timeout, [this] {
            ticks.append(clock.monotonicNs() - origin);
            wallTicks.append(clock.wallNs());
            if (onTick)
                onTick();
        });
    }
    qint64 elapsedNs() const { return clock.monotonicNs() - origin; }

    VirtualClock clock;
    VirtualTimerDriver driver;
    Timer timer;
    qint64 origin = 0;
    QList<qint64> ticks;     // ns after the start
    QList<qint64> wallTicks; // wall-clock ns since the epoch
    std::function<void()> onTick;
};

qint64 intoHalfSecond(qint64 wallNs)
{
    return wallNs % (500 * kMs);
}

} // namespace

class TimerSeam : public QObject {
    Q_OBJECT
private slots:
    void reEnablingKeepsOrRestartsTheInterval_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<Timer::Pacing>("pacing");
        QTest::addColumn<int>("effectiveMs"); // the gap the driver actually gives
        QTest::newRow("periodic 1000 ms") << 1000 << Timer::Pacing::Periodic << 1000;
        QTest::newRow("periodic 500 ms") << 500 << Timer::Pacing::Periodic << 500;
        QTest::newRow("frame 1 ms") << 1 << Timer::Pacing::Frame << 16;
        QTest::newRow("frame 10 ms") << 10 << Timer::Pacing::Frame << 16;
    }
    void reEnablingKeepsOrRestartsTheInterval()
    {
        QFETCH(int, intervalMs);
        QFETCH(Timer::Pacing, pacing);
        QFETCH(int, effectiveMs);
        const qint64 gap = effectiveMs * kMs;
        const qint64 part = gap * 3 / 5;

        // Enabling a running timer: the tick still comes one interval after the first enabling.
        Bench b(intervalMs, pacing);
        b.timer.setEnabled(true);
        b.driver.advanceNs(part);
        b.timer.setEnabled(true);
        b.driver.advanceNs(gap - part);
        QCOMPARE(b.ticks, QList<qint64>({ gap }));

        // Disabling and enabling: a fresh interval from the second enabling.
        Bench c(intervalMs, pacing);
        c.timer.setEnabled(true);
        c.driver.advanceNs(part);
        c.timer.setEnabled(false);
        c.timer.setEnabled(true);
        c.driver.advanceNs(gap);
        QCOMPARE(c.ticks, QList<qint64>({ part + gap }));

        // Disabled, it stays silent.
        c.timer.setEnabled(false);
        c.driver.advanceNs(10 * gap);
        QCOMPARE(c.ticks.size(), 1);
        QVERIFY(!c.driver.isArmed(&c.timer));
    }

    void handlerMayStopOrRestartItsOwnTimer()
    {
        Bench b(1000, Timer::Pacing::Periodic);
        b.onTick = [&] {
            if (b.ticks.size() == 2)
                b.timer.setEnabled(false);
        };
        b.timer.setEnabled(true);
        b.driver.advanceMs(10'000);
        QCOMPARE(b.ticks, QList<qint64>({ 1000 * kMs, 2000 * kMs }));

        Bench c(1000, Timer::Pacing::Periodic);
        c.onTick = [&] {
            if (c.ticks.size() == 1) { // restart in the handler, half a second late
                c.clock.setMonotonicNs(c.clock.monotonicNs() + 500 * kMs);
                c.timer.setEnabled(false);
                c.timer.setEnabled(true);
            }
        };
        c.timer.setEnabled(true);
        c.driver.advanceMs(3600);
        QCOMPARE(c.ticks, QList<qint64>({ 1000 * kMs, 2500 * kMs, 3500 * kMs }));
    }

    void periodicEnabledFromALateHandlerKeepsThatTicksPhase()
    {
        // The clock's tick is delivered 3 ms late and enables a 1 s timer: that timer is due
        // whole seconds after the wall clock's boundary the tick marks (it is due itself a
        // little after it), not after its handler ran.
        Bench b(500, Timer::Pacing::WallAligned);
        b.driver.setDeliveryLatencyNs(3 * kMs);
        Timer ring(b.driver, QStringLiteral("ring"), 1000, Timer::Pacing::Periodic);
        QList<qint64> ringTicks;
        QObject::connect(&ring, &Timer::timeout, [&] { ringTicks.append(b.clock.wallNs()); });
        b.onTick = [&] {
            if (b.wallTicks.size() == 2)
                ring.setEnabled(true);
        };
        b.timer.setEnabled(true);
        b.driver.advanceMs(3100);
        QCOMPARE(ringTicks.size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(ringTicks[i] - (b.wallTicks[1] - Timer::kAlignmentLagNs), qint64(i + 1) * 1000 * kMs);

        // Enabled outside any handler: counted from that moment.
        ring.setEnabled(false);
        const qint64 enabledAt = b.clock.wallNs();
        ring.setEnabled(true);
        b.driver.advanceMs(1100);
        QCOMPARE(ringTicks.size(), 3);
        QCOMPARE(ringTicks[2] - enabledAt, 1003 * kMs);
    }

    // A tick that came for the boundary it was armed for hands on the boundary's own phase; one
    // that did not (the wall clock set in between, or the thread stalled past its next
    // boundary) hands on its deadline's, as a Periodic tick would, never a boundary it never saw.
    void periodicEnabledFromAWallTickAfterAStepOrAStall_data()
    {
        QTest::addColumn<qint64>("stepMs");  // the wall clock set on just before the tick
        QTest::addColumn<qint64>("stallMs"); // the thread blocked this long just before the tick
        QTest::addColumn<qint64>("ringAfterTickUs"); // the ring's tick, after the clock's tick ran
        QTest::newRow("on time: the boundary 0.2 ms before") << qint64(0) << qint64(0) << qint64(999'800);
        QTest::newRow("late 40 ms: the boundary 40 ms before") << qint64(0) << qint64(50) << qint64(960'000);
        QTest::newRow("set on 200 ms") << qint64(200) << qint64(0) << qint64(1'000'000);
        QTest::newRow("set back 400 ms") << qint64(-400) << qint64(0) << qint64(1'000'000);
        QTest::newRow("stalled 1.7 s") << qint64(0) << qint64(1700) << qint64(1'000'000);
    }
    void periodicEnabledFromAWallTickAfterAStepOrAStall()
    {
        QFETCH(qint64, stepMs);
        QFETCH(qint64, stallMs);
        QFETCH(qint64, ringAfterTickUs);
        Bench b(500, Timer::Pacing::WallAligned); // from 10:00:00.123
        Timer ring(b.driver, QStringLiteral("ring"), 1000, Timer::Pacing::Periodic);
        QList<qint64> ringTicks;
        QObject::connect(&ring, &Timer::timeout, [&] { ringTicks.append(b.clock.monotonicNs()); });
        qint64 tickRanAt = 0;
        b.onTick = [&] {
            if (b.ticks.size() == 2) {
                tickRanAt = b.clock.monotonicNs();
                ring.setEnabled(true);
            }
        };
        b.timer.setEnabled(true);
        b.driver.advanceMs(867); // to 10:00:00.990, past the tick of 10:00:00.5002
        QCOMPARE(b.ticks.size(), 1);
        b.clock.stepWall(stepMs);
        b.clock.setMonotonicNs(b.clock.monotonicNs() + stallMs * kMs);
        b.driver.advanceMs(20);
        QCOMPARE(b.ticks.size(), 2);
        b.driver.advanceMs(1100);
        QVERIFY(!ringTicks.isEmpty());
        QCOMPARE(ringTicks[0] - tickRanAt, ringAfterTickUs * 1000);
    }

    void periodicDoesNotDriftOverTheLongestCycle()
    {
        // 99 rings of 99 s with a second between them: 9900 ticks. Each handler takes 3 ms and
        // every fifth tick is delivered 40 ms late; the ticks stay on whole seconds.
        Bench b(1000, Timer::Pacing::Periodic);
        b.onTick = [&] {
            b.clock.setMonotonicNs(b.clock.monotonicNs() + 3 * kMs);
        };
        b.timer.setEnabled(true);
        for (int i = 1; i <= 99 * 100; ++i) {
            const qint64 due = b.driver.nextDeadline();
            if (i % 5 == 0 && b.clock.monotonicNs() < due + 40 * kMs)
                b.clock.setMonotonicNs(due + 40 * kMs);
            QVERIFY(b.driver.step());
        }
        QCOMPARE(b.ticks.size(), 9900);
        for (int i = 0; i < b.ticks.size(); ++i) {
            const qint64 ideal = qint64(i + 1) * 1000 * kMs;
            const qint64 late = (i + 1) % 5 == 0 ? 40 * kMs : 0;
            if (b.ticks[i] != ideal + late)
                QFAIL(qPrintable(QStringLiteral("tick %1 at %2 ns, due %3 ns").arg(i + 1).arg(b.ticks[i]).arg(ideal + late)));
        }
    }

    void periodicSkipsMissedTicksAndKeepsItsPhase()
    {
        // The third handler blocks for 5.5 s: the tick due at 4 s comes late, once, at 8.5 s;
        // those due at 5 to 8 s are dropped, and the timer goes on at 9, 10, 11 s.
        Bench b(1000, Timer::Pacing::Periodic);
        b.onTick = [&] {
            if (b.ticks.size() == 3)
                b.clock.setMonotonicNs(b.clock.monotonicNs() + 5500 * kMs);
        };
        b.timer.setEnabled(true);
        b.driver.advanceMs(11'000);
        QList<qint64> expected;
        for (qint64 ms : { 1000, 2000, 3000, 8500, 9000, 10000, 11000 })
            expected.append(ms * kMs);
        QCOMPARE(b.ticks, expected);

        // The same after the machine slept: time jumps without any tick running.
        Bench c(1000, Timer::Pacing::Periodic);
        c.timer.setEnabled(true);
        c.driver.advanceMs(1500);
        c.clock.setMonotonicNs(c.clock.monotonicNs() + 3600'000 * kMs); // an hour asleep
        c.driver.advanceMs(2000);
        expected = { 1000 * kMs, 3601'500 * kMs, 3602'000 * kMs, 3603'000 * kMs };
        QCOMPARE(c.ticks, expected);
    }

    void framePacing_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("framePeriodMs");
        QTest::addColumn<int>("gapMs");
        QTest::newRow("1 ms at 16 ms frames") << 1 << 16 << 16;
        QTest::newRow("10 ms at 16 ms frames") << 10 << 16 << 16;
        QTest::newRow("40 ms at 16 ms frames") << 40 << 16 << 40;
        QTest::newRow("1 ms at 7 ms frames") << 1 << 7 << 7;
    }
    void framePacing()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, framePeriodMs);
        QFETCH(int, gapMs);
        Bench b(intervalMs, Timer::Pacing::Frame);
        b.driver.setFramePeriodMs(framePeriodMs);
        b.timer.setEnabled(true);
        b.driver.advanceMs(10 * gapMs);
        QCOMPARE(b.ticks.size(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(b.ticks[i], qint64(i + 1) * gapMs * kMs);

        // A stalled frame is not made up: one tick, then the next a full gap later.
        b.clock.setMonotonicNs(b.clock.monotonicNs() + 100 * kMs);
        const qint64 resumed = b.elapsedNs();
        b.driver.advanceMs(gapMs);
        QCOMPARE(b.ticks.mid(10), QList<qint64>({ resumed, resumed + gapMs * kMs }));
    }

    void wallAlignedTicksFollowTheHalfSeconds_data()
    {
        QTest::addColumn<qint64>("stepMs");
        QTest::newRow("no step") << qint64(0);
        QTest::newRow("forward 1234 ms") << qint64(1234);
        QTest::newRow("forward an hour and 77 ms") << qint64(3600'077);
        QTest::newRow("back 2700 ms") << qint64(-2700);
        QTest::newRow("back 310 ms") << qint64(-310);
        QTest::newRow("back 1 ms") << qint64(-1);
    }
    void wallAlignedTicksFollowTheHalfSeconds()
    {
        QFETCH(qint64, stepMs);
        Bench b(500, Timer::Pacing::WallAligned);
        b.timer.setEnabled(true);
        b.driver.advanceMs(10'000);
        // 10:00:00.123 to 10:00:10.123: ticks at .5002, 1.0002, ... 10.0002.
        QCOMPARE(b.wallTicks.size(), 20);
        for (qint64 wall : b.wallTicks)
            QCOMPARE(intoHalfSecond(wall), Timer::kAlignmentLagNs);

        // The clock is set; the tick already armed comes at its old instant, then the ticks
        // are back on the half seconds of the new wall time.
        b.clock.stepWall(stepMs);
        b.wallTicks.clear();
        b.driver.advanceMs(5'000);
        QVERIFY(b.wallTicks.size() >= 10);
        for (int i = 1; i < b.wallTicks.size(); ++i)
            QCOMPARE(intoHalfSecond(b.wallTicks[i]), Timer::kAlignmentLagNs);

        // Every wall-clock second from the step on is seen by at least one tick.
        const qint64 firstSecond = b.wallTicks.first() / (1000 * kMs);
        const qint64 lastSecond = b.wallTicks.last() / (1000 * kMs);
        QSet<qint64> seen;
        for (qint64 wall : b.wallTicks)
            seen.insert(wall / (1000 * kMs));
        for (qint64 s = firstSecond; s <= lastSecond; ++s)
            QVERIFY2(seen.contains(s), qPrintable(QStringLiteral("second %1 never seen").arg(s - firstSecond)));
    }

    void wallAlignedTickRecoversFromLateDelivery()
    {
        // A tick delivered 180 ms late is followed by the next half second, not by 500 ms later.
        Bench b(500, Timer::Pacing::WallAligned);
        b.timer.setEnabled(true);
        b.driver.advanceMs(1000);
        const int before = b.wallTicks.size();
        b.clock.setMonotonicNs(b.driver.nextDeadline() + 180 * kMs);
        QVERIFY(b.driver.step());
        b.driver.advanceMs(1000);
        QCOMPARE(intoHalfSecond(b.wallTicks[before]), 180 * kMs + Timer::kAlignmentLagNs);
        for (int i = before + 1; i < b.wallTicks.size(); ++i)
            QCOMPARE(intoHalfSecond(b.wallTicks[i]), Timer::kAlignmentLagNs);
        QCOMPARE(b.wallTicks[before + 1] - b.wallTicks[before], 320 * kMs);
    }
};

QTEST_GUILESS_MAIN(TimerSeam)
#include "tst_timer.moc"
