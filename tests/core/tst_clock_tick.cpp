// The clock tick: what the clock shows, which bell times it recognises and what it hands on.
// The bell controller alone on virtual time: what the clock label shows is what the controller
// says it shows.
#include "bell_fixture.h"

#include "texts/texts.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// Drives the bell controller through chosen seconds of virtual time and checks the clock text, the
// ring cycle, the edges on the serial line and the shutdown countdown. Each test builds its own
// harness, starts the core, sets up the bell or shutdown times it needs and then moves time on, so
// no state passes from one test to the next. Clock ticks come every half second, 0.2 ms late,
// which decides the targets: 8:00:00.001 lies just past the first tick of that second and
// 8:00:00.600 past the second. A target on the whole second stops before its tick and still sees
// the text of the second before.
const QDate kDay(2026, 3, 2);
constexpr qint64 kS = 1'000'000'000;

// Pins the time to UTC, so that neither the zone of the test machine nor a daylight-saving change
// can shift the start times and the edge times compared below.
QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

} // namespace

class ClockTickTest : public QObject {
    Q_OBJECT
private slots:
    void aBellTimeMatchingOnTwoTicksStartsOneCycle()
    {
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("3"));

        // Both ticks of 8:00:00 match; the cycle starts at the first and is not restarted.
        h.advanceTo(QTime(8, 0, 0, 1));
        QVERIFY(h.core.ringCycle().running());
        QCOMPARE(h.core.ringCycle().count, qint16(2));
        QCOMPARE(h.core.ringCycle().length, qint16(3));
        // Past the second tick of 8:00:00, at .5: the text has not changed, so this tick matches
        // the bell time again while the cycle is already running.
        h.advanceTo(QTime(8, 0, 0, 600));
        QCOMPARE(h.shown.clock, QStringLiteral("8:00:00"));

        h.advanceTo(QTime(8, 0, 20, 100));
        QCOMPARE(edgesAfter(h, utc(QTime(8, 0))), idealCycle(2, 3));
        // Periods 2 to 24 leave the clock running while the bell rings.
        QVERIFY(h.core.clockRunning());
        QCOMPARE(h.shown.clock, QStringLiteral("8:00:20"));
    }

    void periodOneHoldsTheClockUntilItsCycleHasFoldedAway()
    {
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        // Ten rings of nine seconds, each with a second of its own before it, make 10 × (1 + 9) =
        // 100 s. The cycle therefore covers 8:01:00, where both period 2 and the shutdown time
        // would match if the clock were running.
        setPeriod(h, 1, QStringLiteral("8:00:00"), QStringLiteral("10"), QStringLiteral("9"));
        setPeriod(h, 2, QStringLiteral("8:01:00"), QStringLiteral("1"), QStringLiteral("1"));
        h.schedule().setShutdownSwitch(true);
        h.schedule().setHour(kShutdownSlot, QStringLiteral("8"));
        h.schedule().setMinute(kShutdownSlot, QStringLiteral("01"));

        h.advanceTo(QTime(8, 0, 0, 1));
        QVERIFY(!h.core.clockRunning());
        // 100 s of ringing: the label stays on 8:00:00, and neither period 2 nor the shutdown
        // time at 8:01:00 is recognised.
        for (int s = 1; s <= 100; ++s) {
            h.advanceMs(1000);
            QCOMPARE(h.shown.clock, QStringLiteral("8:00:00"));
        }
        QVERIFY(!h.core.ringCycle().running()); // the cycle ended at 8:01:40
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Sinking));  // and is folding away
        QVERIFY(!h.core.clockRunning());

        // The clock starts again only when the fold-away is over, not when the last ring ends. The
        // label reads 8:01:41 here because the tick for 8:01:42 is still 0.2 ms away; the last one
        // ran at 8:01:41.5.
        h.advanceTo(QTime(8, 1, 42));
        QVERIFY(!(h.core.presence().phase == WindowPresence::Phase::Sinking));
        QVERIFY(h.core.clockRunning());
        QCOMPARE(h.shown.clock, QStringLiteral("8:01:41"));
        h.advanceTo(QTime(8, 3, 0, 100));
        QCOMPARE(h.shown.clock, QStringLiteral("8:03:00"));
        QCOMPARE(edgesAfter(h, utc(QTime(8, 0))), idealCycle(10, 9));
        // A countdown that never started: 8:01:00 passed while the clock was held, and a time that
        // was passed over is not made up for afterwards.
        QVERIFY(!h.core.countdown().running);
        QCOMPARE(h.core.countdown().seconds, qint16(0));
    }

    void periodOneMatchingDuringAFoldAwayStillHoldsTheClock()
    {
        // The window is folding away (hidden a moment before) when period 1 comes: cutting that
        // fold-away short must not set the clock running through period 1's cycle.
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 1, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("5"));
        h.advanceTo(QTime(7, 59, 59, 700));
        // Starts the fold-away 0.3 s before the bell, so that it is still going on when period 1
        // matches. The end of a fold-away is also what releases a held clock, and here the two
        // meet.
        h.core.hideToTray();
        h.advanceTo(QTime(8, 0, 0, 1));
        QVERIFY((h.core.presence().phase == WindowPresence::Phase::Rising));
        QVERIFY(!(h.core.presence().phase == WindowPresence::Phase::Sinking));
        QVERIFY2(!h.core.clockRunning(), "the clock runs on through period 1's cycle");
        h.advanceTo(QTime(8, 0, 5));
        QCOMPARE(h.shown.clock, QStringLiteral("8:00:00"));
        // One ring of five seconds ends at 8:00:06 and the window then folds away. This second
        // fold-away, the one after the cycle, is the one that may release the clock.
        h.advanceTo(QTime(8, 0, 9));
        QVERIFY(h.core.clockRunning());
        QCOMPARE(h.shown.clock, QStringLiteral("8:00:08"));
    }

    // Two periods with the same bell time give one cycle, and the higher-numbered period's count
    // and length win. With periods 1 and 5 the clock is held as for period 1, yet the numbers are
    // those of period 5: holding the clock must not keep the later periods from being compared in
    // that same tick, as no further tick comes while it is held.
    void periodsSharingASecondRingOnceWithTheLastOnesNumbers_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("clockHeld");
        QTest::newRow("periods 3 and 8") << 3 << 8 << false;
        QTest::newRow("periods 1 and 5") << 1 << 5 << true;
        QTest::newRow("periods 23 and 24") << 23 << 24 << false;
    }
    void periodsSharingASecondRingOnceWithTheLastOnesNumbers()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, clockHeld);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, first, QStringLiteral("8:00:00"), QStringLiteral("2"), QStringLiteral("4"));
        setPeriod(h, second, QStringLiteral("8:00:00"), QStringLiteral("5"), QStringLiteral("6"));
        h.advanceTo(QTime(8, 0, 1, 0));
        QCOMPARE(h.core.ringCycle().count, qint16(5));
        QCOMPARE(h.core.ringCycle().length, qint16(6));
        QCOMPARE(h.core.clockRunning(), !clockHeld);
        // Five rings of six seconds take 5 × 7 = 35 s, so the cycle is over by 8:00:35 and all its
        // edges are recorded.
        h.advanceTo(QTime(8, 1, 0));
        QCOMPARE(edgesAfter(h, utc(QTime(8, 0))), idealCycle(5, 6));
    }

    // A bell time is compared as text with what the clock shows: the hour without a leading zero,
    // minutes and seconds with two digits, and nothing after them. Text that a person would read
    // as the same time, such as 07:05:00, does not ring.
    void onlyTheExactClockTextMatches_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("rings");
        QTest::newRow("7:05:00") << QStringLiteral("7:05:00") << true;
        QTest::newRow("leading zero") << QStringLiteral("07:05:00") << false;
        QTest::newRow("not in use") << notInUseText() << false;
        QTest::newRow("no seconds") << QStringLiteral("7:05") << false;
        QTest::newRow("trailing blank") << QStringLiteral("7:05:00 ") << false;
        QTest::newRow("hour no") << QStringLiteral("no:05:00") << false;
    }
    void onlyTheExactClockTextMatches()
    {
        QFETCH(QString, slot);
        QFETCH(bool, rings);
        CoreHarness h(utc(QTime(7, 4, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 7, slot, QStringLiteral("1"), QStringLiteral("1"));
        h.advanceTo(QTime(7, 5, 10, 100));
        // One ring gives two edges, line on and line off; a slot that does not match leaves the
        // line untouched.
        QCOMPARE(h.serial.edges().size(), rings ? 2 : 0);
        QCOMPARE(h.shown.clock, QStringLiteral("7:05:10"));
    }

    void clockLabelAndToolTip_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("9:05:07") << QTime(9, 5, 7) << QStringLiteral("9:05:07");
        QTest::newRow("midnight") << QTime(0, 0, 0) << QStringLiteral("0:00:00");
        QTest::newRow("13:30:59") << QTime(13, 30, 59) << QStringLiteral("13:30:59");
        QTest::newRow("23:59:59") << QTime(23, 59, 59) << QStringLiteral("23:59:59");
    }
    void clockLabelAndToolTip()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        // Starts ten seconds early so that the clock has to run into the time asked for. For
        // midnight that is 23:59:50 on the day before, so this row also crosses a change of date.
        CoreHarness h(utc(time).addSecs(-10));
        h.startCoreShown();
        h.advanceTo(time.addMSecs(1));
        QCOMPARE(h.shown.clock, text);
        QCOMPARE(Texts::clockTip(h.shown.clock), QStringLiteral("เวลาขณะนี้คือ ") + text); // its tip
        // Now at .999 of the same second: the tick at the half second has run and must have left
        // the text as it was.
        h.advanceMs(998);
        QCOMPARE(h.shown.clock, text);
    }

    // How field text becomes a number: blanks are dropped, reading stops at the first character
    // that does not fit, and text without a number gives 0. Halves go to the even neighbour, so
    // 1.5 and 2.5 both give 2 and .5 gives 0. A value outside 16 bits gives -1, the same result as
    // the text -1.
    void countAndLengthAreReadAtTheMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("3") << QStringLiteral("3") << 3;
        QTest::newRow(".5") << QStringLiteral(".5") << 0;
        QTest::newRow("1.") << QStringLiteral("1.") << 1;
        QTest::newRow("1.5") << QStringLiteral("1.5") << 2;
        QTest::newRow("2.5") << QStringLiteral("2.5") << 2;
        QTest::newRow("-1") << QStringLiteral("-1") << -1;
        QTest::newRow("2x") << QStringLiteral("2x") << 2;
        QTest::newRow("letters") << QStringLiteral("ab") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("blanks inside") << QStringLiteral(" 1 2") << 12;
        QTest::newRow("32767") << QStringLiteral("32767") << 32767;
        QTest::newRow("32768 does not fit") << QStringLiteral("32768") << -1;
        QTest::newRow("-32769 does not fit") << QStringLiteral("-32769") << -1;
    }
    void countAndLengthAreReadAtTheMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        CoreHarness h(utc(QTime(7, 59, 50)));
        h.startCoreShown();
        clearBoard(h);
        // Unsaved edits of the fields count: only the board's text is the firing key.
        setPeriod(h, 4, QStringLiteral("8:00:00"), text, QStringLiteral("7"));
        // The same text is tried as a length one minute later. Large counts are still ringing
        // then: 12 rings of seven seconds take 12 × 8 = 96 s. The new bell must replace the
        // numbers of the running cycle.
        setPeriod(h, 5, QStringLiteral("8:01:00"), QStringLiteral("1"), text);
        h.advanceTo(QTime(8, 0, 0, 100));
        QCOMPARE(int(h.core.ringCycle().count), value);
        QCOMPARE(int(h.core.ringCycle().length), 7);
        h.advanceTo(QTime(8, 1, 0, 100));
        QCOMPARE(int(h.core.ringCycle().count), 1);
        QCOMPARE(int(h.core.ringCycle().length), value);
    }

    void shutdownTimeStartsTheCountdownBesideARing()
    {
        CoreHarness h(utc(QTime(8, 4, 50)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 4, QStringLiteral("8:05:00"), QStringLiteral("1"), QStringLiteral("3"));
        h.schedule().setShutdownSwitch(true);
        h.schedule().setHour(kShutdownSlot, QStringLiteral("8"));
        h.schedule().setMinute(kShutdownSlot, QStringLiteral("05"));

        h.advanceTo(QTime(8, 4, 59, 900));
        QCOMPARE(h.shown.shutdownTime, QStringLiteral("8:05:00"));
        QVERIFY(!h.core.countdown().running);
        h.advanceTo(QTime(8, 5, 0, 1));
        QCOMPARE(h.core.countdown().seconds, qint16(120));
        QVERIFY(h.core.countdown().running);
        QVERIFY(h.core.ringCycle().running());
        // The second match of the same second sets the countdown back to 120 once more; the
        // countdown's first tick comes a second after the first match.
        h.advanceTo(QTime(8, 5, 0, 900));
        QCOMPARE(h.core.countdown().seconds, qint16(120));
        h.advanceTo(QTime(8, 5, 1, 100));
        QCOMPARE(h.core.countdown().seconds, qint16(119));
        // Nine countdown ticks have run, from 8:05:01 to 8:05:09, and 120 - 9 = 111. The ring, on
        // from 8:05:01 to 8:05:04, has not disturbed them.
        h.advanceTo(QTime(8, 5, 9, 500));
        QCOMPARE(h.core.countdown().seconds, qint16(111));
        QCOMPARE(edgesAfter(h, utc(QTime(8, 5))), idealCycle(1, 3));
        h.core.cancelShutdown();
    }

    // The shutdown time is also matched as text, put together from the two selectors and ":00".
    // With the hour at "no" it reads no:45:00, which the clock can never show, so the switch being
    // on is not enough.
    void shutdownSelectorsHoldingNoNeverMatch()
    {
        CoreHarness h(utc(QTime(6, 44, 50)));
        h.startCoreShown();
        h.schedule().setShutdownSwitch(true);
        h.schedule().setHour(kShutdownSlot, QStringLiteral("no"));
        h.schedule().setMinute(kShutdownSlot, QStringLiteral("45"));
        h.advanceTo(QTime(6, 45, 30));
        QCOMPARE(h.shown.shutdownTime, QStringLiteral("no:45:00"));
        QVERIFY(!h.core.countdown().running);
        // A change of the selectors counts from the next tick, saved or not.
        h.schedule().setHour(kShutdownSlot, QStringLiteral("6"));
        h.schedule().setMinute(kShutdownSlot, QStringLiteral("46"));
        h.advanceTo(QTime(6, 46, 0, 1));
        QCOMPARE(h.shown.shutdownTime, QStringLiteral("6:46:00"));
        QVERIFY(h.core.countdown().running);
        QCOMPARE(h.core.countdown().seconds, qint16(120));
        h.core.cancelShutdown();
    }

    // A bell rings when a tick shows its second, however the clock got there. Set back from
    // 8:00:30.25 to 7:59:30.25, the clock passes 8:00:00 again and rings twice; set on to
    // 8:00:20.25, it never shows that second; set on to 8:00:00.25, it still has the tick at .5,
    // and one tick is enough.
    void aClockStepDecidesWhetherABellTimeIsSeen_data()
    {
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<int>("rings");
        QTest::newRow("set back a minute after it") << qint64(-60'000) << 2;
        QTest::newRow("set forward over it") << qint64(30'000) << 0;
        QTest::newRow("set forward onto it") << qint64(10'000) << 1;
    }
    void aClockStepDecidesWhetherABellTimeIsSeen()
    {
        QFETCH(qint64, stepMs);
        QFETCH(int, rings);
        CoreHarness h(utc(QTime(7, 59, 40)));
        h.startCoreShown();
        clearBoard(h);
        setPeriod(h, 2, QStringLiteral("8:00:00"), QStringLiteral("1"), QStringLiteral("2"));
        // From 7:59:50.25 for back and onto (8:00:00.25), or past it (8:00:20.25) for forward;
        // a clock set back is stepped after the bell has rung.
        h.advanceTo(stepMs < 0 ? QTime(8, 0, 30, 250) : QTime(7, 59, 50, 250));
        h.clock.stepWall(stepMs);
        // Long enough for the row set back: 7:59:30.25 and 90 s reach 8:01:00.25, well past the
        // repeated bell and its two seconds of ringing, so the line must be off again.
        h.advanceMs(90'000);
        QCOMPARE(h.serial.edges().size(), 2 * rings);
        QVERIFY(!h.serial.lineOn());
    }
};

QTEST_GUILESS_MAIN(ClockTickTest)
#include "tst_clock_tick.moc"
