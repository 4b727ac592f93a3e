// A school day followed through the bell controller's values alone, as a face that shows nothing
// (a command line tool, a client of a service) would follow it: the bells, their rings and the
// line's edges, the window's presence, the next bell, the shutdown countdown. No text, no window,
// no geometry: only what the controller says, and what it answers a face that arrives late.
#include "core_harness.h"

#include "core/schedule/period_table.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

// Everything said, in order, one line each: a face's whole view of the day.
struct DayLog : QObject {
    explicit DayLog(CoreHarness& h)
    {
        using C = BellController;
        BellController& core = h.core;
        connect(&core, &C::ringCycleStarted, this, [this, &h](const RingCycleState& c) {
            log << QStringLiteral("%1 cycle of period %2: %3 x %4 s").arg(h.now().toString(u"H:mm:ss")).arg(c.period).arg(c.count).arg(c.length);
        });
        connect(&core, &C::ringCycleTicked, this, [this](const RingCycleState& c) {
            if (c.phase == RingCycleState::Phase::Ended)
                log << QStringLiteral("cycle ended, %1 rings").arg(c.done);
            lastTick = c;
        });
        connect(&core, &C::lineSwitched, this, [this, &h](const LineSwitch& s) {
            log << QStringLiteral("%1 line %2%3").arg(h.now().toString(u"H:mm:ss"), s.on ? u"on" : u"off",
                                                      s.on && !s.rang() ? u" (not rung)" : u"");
        });
        connect(&core, &C::presenceChanged, this, [this](const WindowPresence& p) {
            if (p.phase != presence.phase)
                phases << p.phase;
            presence = p;
        });
        connect(&core, &C::countdownStarted, this, [this, &h](const CountdownState& c) {
            log << QStringLiteral("%1 countdown %2 s").arg(h.now().toString(u"H:mm:ss")).arg(c.seconds);
        });
        connect(&core, &C::countdownTicked, this, [this](const CountdownState& c) { countdownLeft = c.seconds; });
        connect(&core, &C::shutdownStarted, this, [this, &h](bool now) {
            log << QStringLiteral("%1 shutdown%2").arg(h.now().toString(u"H:mm:ss"), now ? u" now" : u"");
        });
        connect(&core, &C::nextBellChanged, this, [this](const NextBellInfo& n) { next = n; });
    }
    QStringList take()
    {
        const QStringList out = log;
        log.clear();
        return out;
    }
    QStringList log;
    QList<WindowPresence::Phase> phases;
    WindowPresence presence;
    RingCycleState lastTick;
    int countdownLeft = 0;
    NextBellInfo next;
};

void storePeriod(MemorySettingsStore& store, int period, int hour, int minute, int count, int length)
{
    store.set(QStringLiteral("Time"), Key::hour(period), QString::number(hour));
    store.set(QStringLiteral("Time"), Key::minute(period), QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
    store.set(QStringLiteral("Number"), Key::count(period), QString::number(count));
    store.set(QStringLiteral("sond"), Key::length(period), QString::number(length));
}

// Monday 2 March 2026, 7:00; three bells and the shutdown at 16:30.
struct Day {
    CoreHarness h { QDateTime(QDate(2026, 3, 2), QTime(7, 0, 0), QTimeZone::utc()) };
    DayLog day { h };

    Day()
    {
        writeDefaultSchedule(h.store);
        for (int p = 1; p <= kPeriods; ++p)
            h.store.set(QStringLiteral("Time"), Key::hour(p), noText());
        storePeriod(h.store, 2, 8, 0, 2, 3);
        storePeriod(h.store, 3, 12, 0, 1, 5);
        storePeriod(h.store, 4, 15, 30, 3, 1);
        h.store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("16"));
        h.store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("30"));
        h.store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("1"));
        h.startCoreShown();
        h.core.hideToTray();
        h.advanceMs(3000);
    }
};

} // namespace

class DayFollowedTest : public QObject {
    Q_OBJECT
private slots:
    void aWholeDayThroughTheValues()
    {
        Day d;
        DayLog& day = d.day;
        QCOMPARE(day.presence.phase, WindowPresence::Phase::Hidden);
        QVERIFY(day.next.next);
        QCOMPARE(day.next.next->time, QStringLiteral("8:00:00"));
        QCOMPARE(day.next.next->bells.period, 2);
        day.take();
        day.phases.clear();

        // 8:00: two rings of three seconds, a second apart; the window comes and goes.
        d.h.advanceTo(QTime(8, 0, 30));
        QCOMPARE(day.take(), (QStringList { QStringLiteral("8:00:00 cycle of period 2: 2 x 3 s"),
                                            QStringLiteral("8:00:01 line on"), QStringLiteral("8:00:04 line off"),
                                            QStringLiteral("8:00:05 line on"), QStringLiteral("8:00:08 line off"),
                                            QStringLiteral("cycle ended, 2 rings") }));
        QCOMPARE(day.phases, (QList<WindowPresence::Phase> { WindowPresence::Phase::Rising, WindowPresence::Phase::Shown,
                                                             WindowPresence::Phase::Sinking, WindowPresence::Phase::Hidden }));
        QCOMPARE(day.presence.unfolded, 0.0);
        QCOMPARE(day.next.next->time, QStringLiteral("12:00:00"));

        // A face arriving in the middle of the noon ring is given where it stands.
        d.h.advanceTo(QTime(12, 0, 2, 600));
        const BellState late = d.h.core.state();
        QCOMPARE(late.clock, QStringLiteral("12:00:02"));
        QVERIFY(late.lineOn);
        QCOMPARE(late.lineHeldBy, RingSource::Schedule);
        QCOMPARE(late.cycle.phase, RingCycleState::Phase::Ringing);
        QCOMPARE(late.cycle.period, 3);
        QCOMPARE(late.cycle.tick, qint16(2));
        QCOMPARE(late.cycle.count, qint16(1));
        QCOMPARE(late.cycle.length, qint16(5));
        QCOMPARE(late.cycle, day.lastTick);
        QCOMPARE(late.presence, day.presence);
        QVERIFY(late.clockRunning);
        QVERIFY(!late.countdown.running);
        QVERIFY(late.nextBell.next);
        QCOMPARE(late.nextBell.next->time, QStringLiteral("15:30:00"));
        QCOMPARE(late.shutdownTime, QStringLiteral("16:30:00"));

        d.h.advanceTo(QTime(15, 30, 30));
        QCOMPARE(day.take(), (QStringList { QStringLiteral("12:00:00 cycle of period 3: 1 x 5 s"), QStringLiteral("12:00:01 line on"), QStringLiteral("12:00:06 line off"),
                                            QStringLiteral("cycle ended, 1 rings"),
                                            QStringLiteral("15:30:00 cycle of period 4: 3 x 1 s"),
                                            QStringLiteral("15:30:01 line on"), QStringLiteral("15:30:02 line off"),
                                            QStringLiteral("15:30:03 line on"), QStringLiteral("15:30:04 line off"),
                                            QStringLiteral("15:30:05 line on"), QStringLiteral("15:30:06 line off"),
                                            QStringLiteral("cycle ended, 3 rings") }));
        // No bell is left today: the next is tomorrow's first.
        QCOMPARE(day.next.next->at.date(), QDate(2026, 3, 3));
        QCOMPARE(day.next.next->time, QStringLiteral("8:00:00"));

        // 16:30: the countdown, its seconds, and the command at its end.
        d.h.advanceTo(QTime(16, 31, 0, 500));
        QCOMPARE(day.take(), (QStringList { QStringLiteral("16:30:00 countdown 120 s") }));
        QCOMPARE(day.countdownLeft, 60);
        QVERIFY(d.h.core.state().countdown.running);
        QCOMPARE(d.h.core.state().countdown.seconds, qint16(60));
        d.h.advanceTo(QTime(16, 32, 30));
        QCOMPARE(day.take(), (QStringList { QStringLiteral("16:32:00 shutdown") }));
        QCOMPARE(day.countdownLeft, 0);
        QCOMPARE(d.h.commands.calls.size(), 1);
        QVERIFY(!d.h.core.state().countdown.running);
        QCOMPARE(d.h.core.state().countdown.commandsRunning, 1);

        // The line was never on outside the rings followed above.
        QCOMPARE(d.h.serial.edges().size(), 12);
        QVERIFY(!d.h.serial.lineOn());
    }

    // What a face is told of the window's presence is enough to place a window of any size:
    // the pop-up rises from nothing to full, step by step, and the fold-away goes back.
    void presenceStepsFromNothingToFullAndBack()
    {
        Day d;
        QList<WindowPresence> steps;
        QObject::connect(&d.h.core, &BellController::presenceChanged, [&](const WindowPresence& p) { steps << p; });
        d.h.core.StartPopUp();
        d.h.advanceMs(2000);
        QVERIFY(steps.size() > 60);
        QCOMPARE(steps.first().phase, WindowPresence::Phase::Rising);
        QCOMPARE(steps.first().step, 0);
        for (qsizetype i = 1; i < steps.size(); ++i) {
            QCOMPARE(steps.at(i).step, int(i));
            QVERIFY(steps.at(i).unfolded >= steps.at(i - 1).unfolded);
            QVERIFY(steps.at(i).raised >= steps.at(i - 1).raised);
        }
        QCOMPARE(steps.last().phase, WindowPresence::Phase::Shown);
        QCOMPARE(steps.last().unfolded, 1.0);
        QCOMPARE(steps.last().raised, 1.0);

        steps.clear();
        d.h.core.hideToTray();
        d.h.advanceMs(2000);
        QCOMPARE(steps.first().phase, WindowPresence::Phase::Sinking);
        QCOMPARE(steps.first().step, 0);
        QVERIFY(steps.at(1).unfolded < 1.0);
        QCOMPARE(steps.last().phase, WindowPresence::Phase::Hidden);
        QCOMPARE(steps.last().unfolded, 0.0);
        QCOMPARE(steps.last().raised, 0.0);
    }
};

QTEST_GUILESS_MAIN(DayFollowedTest)
#include "tst_day_followed.moc"
