// The bell controller on its own: no window, no application object beyond Qt Core's, virtual
// time. What it says comes out of its signals; what the user does goes in through its slots.
// That the bell needs nothing of a window is the point: these tests have none.
#include "core/bell/bell_controller.h"
#include "core/ports/timer.h"
#include "core_harness.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "virtual_time.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace orvana;
using namespace orvana::test;

namespace {

constexpr qint64 kS = 1'000'000'000;
const QDate kDay(2026, 3, 2);

QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

// The controller with virtual time and recording doubles of its ports.
struct Core {
    explicit Core(const QTime& start) : clock(utc(start), QTimeZone::utc()), timers(clock), serial([this] { return clock.wallNs(); }) {}

    // A schedule in the store with only period `p` in use, at `hour`:`minute`.
    void storeOnePeriod(int p, int hour, const QString& minute, const QString& count, const QString& length)
    {
        for (int n = 1; n <= kPeriods; ++n) {
            store.set(QStringLiteral("Time"), Key::hour(n), n == p ? QString::number(hour) : noText());
            store.set(QStringLiteral("Time"), Key::minute(n), n == p ? minute : QStringLiteral("00"));
            store.set(QStringLiteral("Number"), Key::count(n), n == p ? count : QStringLiteral("1"));
            store.set(QStringLiteral("sond"), Key::length(n), n == p ? length : QStringLiteral("1"));
        }
        store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), noText());
        store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), noText());
        store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("0"));
    }

    void advanceTo(const QTime& t) { timers.advanceToLocal(utc(t)); }

    // The bell's edges in nanoseconds after `origin`.
    QList<QPair<qint64, bool>> edgesAfter(const QTime& origin) const
    {
        QList<QPair<qint64, bool>> out;
        const qint64 o = utc(origin).toMSecsSinceEpoch() * 1'000'000;
        for (const RecordingSerialLine::Edge& e : serial.edges())
            out.append({ e.atNs - o, e.on });
        return out;
    }

    VirtualClock clock;
    VirtualTimerDriver timers;
    MemorySettingsStore store;
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    BellController core { timers, serial, commands, store };
};

// A cycle of `count` rings of `length` s from the bell second, each edge on its whole second.
QList<QPair<qint64, bool>> idealCycle(int count, int length)
{
    QList<QPair<qint64, bool>> out;
    for (int i = 1; i <= count; ++i) {
        out.append({ (qint64(i - 1) * (length + 1) + 1) * kS, true });
        out.append({ qint64(i) * (length + 1) * kS, false });
    }
    return out;
}

} // namespace

class BellControllerTest : public QObject {
    Q_OBJECT
private slots:
    void noApplicationObjectOfTheWindowsExists()
    {
        QVERIFY(QCoreApplication::instance());
        QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
    }

    // A bell time from the store rings its cycle on time, says so, and folds the window away.
    void aBellTimeRingsItsCycle()
    {
        Core c(QTime(7, 59, 50));
        c.storeOnePeriod(4, 8, QStringLiteral("00"), QStringLiteral("2"), QStringLiteral("3"));
        QSignalSpy presence(&c.core, &BellController::presenceChanged);
        QSignalSpy seconds(&c.core, &BellController::ringCycleTicked);
        QSignalSpy clock(&c.core, &BellController::clockChanged);
        c.core.Load();
        QCOMPARE(c.core.schedule().boardText(4), QStringLiteral("8:00:00"));
        QCOMPARE(c.core.schedule().boardText(5), QStringLiteral(" ไม่ใช้งาน "));

        c.advanceTo(QTime(8, 0, 20));
        QCOMPARE(c.edgesAfter(QTime(8, 0)), idealCycle(2, 3));
        QVERIFY(!c.serial.isOpen());
        const auto said = [&presence](WindowPresence::Phase phase) {
            return std::count_if(presence.cbegin(), presence.cend(), [phase](const QList<QVariant>& p) {
                return p.first().value<WindowPresence>().phase == phase;
            });
        };
        QVERIFY(said(WindowPresence::Phase::Rising) > 0);
        QVERIFY(said(WindowPresence::Phase::Hidden) > 0);
        QCOMPARE(presence.last().first().value<WindowPresence>().phase, WindowPresence::Phase::Hidden);
        QCOMPARE(seconds.first().first().value<RingCycleState>().tick, qint16(1));
        QCOMPARE(clock.last().first().toString(), QStringLiteral("8:00:19"));
        QVERIFY(c.core.clockRunning());
        QVERIFY(!c.core.ringCycle().running());
    }

    // The count and length are the editor's at the moment of the match, saved or not; the
    // board's text decides the moment, and an edit of the hour does not move it before a save.
    void countAndLengthAreTheEditorsAtTheMatch()
    {
        Core c(QTime(7, 59, 50));
        c.storeOnePeriod(2, 8, QStringLiteral("00"), QStringLiteral("5"), QStringLiteral("4"));
        c.core.Load();
        QSignalSpy rows(&c.core.schedule(), &Schedule::rowShown);
        c.core.schedule().setCount(2, QStringLiteral("1"));
        c.core.schedule().setLength(2, QStringLiteral("2.5")); // half to even: 2
        c.core.schedule().setHour(2, QStringLiteral("9"));
        QVERIFY(rows.isEmpty()); // an edit is not sent back to the editor it came from
        c.advanceTo(QTime(8, 0, 10));
        QCOMPARE(c.edgesAfter(QTime(8, 0)), idealCycle(1, 2));
    }

    // Period 1 holds the clock until its window has folded away. The fold-away's steps are
    // counted here, so the clock comes back with no window at all.
    void periodOneHoldsTheClockUntilTheFoldAwayEnds()
    {
        Core c(QTime(7, 59, 50));
        c.storeOnePeriod(1, 8, QStringLiteral("00"), QStringLiteral("1"), QStringLiteral("1"));
        c.core.Load();
        c.core.StartPopUp();
        c.advanceTo(QTime(8, 0, 0, 100));
        QVERIFY(!c.core.clockRunning());
        c.advanceTo(QTime(8, 0, 2, 100));
        QVERIFY((c.core.presence().phase == WindowPresence::Phase::Sinking)); // folding away, the clock still held
        QVERIFY(!c.core.clockRunning());
        c.advanceTo(QTime(8, 0, 5));
        QCOMPARE(windowHeight(c.core), 0);
        QVERIFY(c.core.clockRunning());
        QCOMPARE(c.edgesAfter(QTime(8, 0)), idealCycle(1, 1));
    }

    void shutdownCountdownEndsInTheCommandOrIsCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("runs out") << false;
        QTest::newRow("cancelled") << true;
    }
    void shutdownCountdownEndsInTheCommandOrIsCancelled()
    {
        QFETCH(bool, cancel);
        Core c(QTime(16, 59, 50));
        c.storeOnePeriod(2, 9, QStringLiteral("00"), QStringLiteral("1"), QStringLiteral("1"));
        c.store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("17"));
        c.store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("00"));
        c.store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("1"));
        QSignalSpy countdown(&c.core, &BellController::countdownTicked);
        c.core.Load();
        QVERIFY(c.core.schedule().shutdownSwitch());
        c.advanceTo(QTime(17, 0, 10, 500));
        QCOMPARE(countdown.size(), 10);
        QCOMPARE(countdown.last().first().value<CountdownState>().seconds, qint16(110));
        if (cancel)
            c.core.cancelShutdown();
        c.advanceTo(QTime(17, 3, 0));
        QCOMPARE(c.commands.calls.size(), cancel ? 0 : 1);
        if (!cancel) {
            QCOMPARE(c.commands.calls.first().program, shutdownCommand().program);
            QCOMPARE(c.core.countdown().seconds, qint16(-1));
        }
        QVERIFY(!c.core.countdown().running);
    }

    // Switched off, the shutdown time shows "no" and never matches.
    void theShutdownSwitchRulesItsTime()
    {
        Core c(QTime(10, 0, 0));
        c.storeOnePeriod(2, 9, QStringLiteral("00"), QStringLiteral("1"), QStringLiteral("1"));
        c.store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("10"));
        c.store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("01"));
        c.store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("7"));
        c.core.Load();
        QVERIFY(!c.core.schedule().shutdownSwitch());
        QCOMPARE(c.core.schedule().shutdownTimeText(), QStringLiteral("no:no:00"));
        c.core.schedule().setShutdownSwitch(true);
        c.core.schedule().setHour(kShutdownSlot, QStringLiteral("10"));
        c.core.schedule().setMinute(kShutdownSlot, QStringLiteral("01"));
        QCOMPARE(c.core.schedule().shutdownTimeText(), QStringLiteral("10:01:00"));
        c.core.schedule().setShutdownSwitch(false);
        QCOMPARE(c.core.schedule().shutdownTimeText(), QStringLiteral("no:no:00"));
        c.advanceTo(QTime(10, 2, 0));
        QVERIFY(!c.core.countdown().running);
    }

    // The first start writes the default schedule in one step; a save cleans the editor up,
    // switches off what cannot ring and stores it; a cancel brings the stored schedule back.
    void loadSaveAndCancelAgainstTheStore()
    {
        Core c(QTime(6, 0, 0));
        c.core.Load();
        QCOMPARE(c.store.batches.size(), 1);
        QCOMPARE(c.core.schedule().boardText(1), QStringLiteral("8:00:00"));

        Schedule& s = c.core.schedule();
        s.setCount(3, QStringLiteral(" 7abc"));
        s.setLength(4, QStringLiteral("0"));
        QSignalSpy rows(&s, &Schedule::rowShown);
        c.core.SaveSchedule();
        QCOMPARE(s.row(3).count, QStringLiteral("7"));
        QCOMPARE(c.store.get(QStringLiteral("Number"), Key::count(3)), QStringLiteral("7"));
        QCOMPARE(s.row(4).hour, noText()); // a length of 0 switches the period off
        QCOMPARE(s.boardText(4), QStringLiteral(" ไม่ใช้งาน "));
        QVERIFY(!s.boardInUse(4));
        QVERIFY(!rows.isEmpty()); // what the save changed goes back to the editor

        s.setCount(3, QStringLiteral("9"));
        s.setHour(5, noText());
        c.core.CancelEdit();
        QCOMPARE(s.row(3).count, QStringLiteral("7"));
        QVERIFY(s.row(5).hour != noText());
    }

    // The hold buttons switch the line; leaving the program folds the window away, switches
    // the line off, and only then says the program may end.
    void holdButtonsAndTheWayOut()
    {
        Core c(QTime(7, 0, 0));
        c.storeOnePeriod(2, 9, QStringLiteral("00"), QStringLiteral("1"), QStringLiteral("1"));
        c.core.Load();
        c.core.StartPopUp();
        c.timers.advanceMs(2000);
        QSignalSpy switched(&c.core, &BellController::lineSwitched);
        c.core.emergencyBellDown();
        QVERIFY(c.serial.lineOn());
        QCOMPARE(switched.last().first().value<LineSwitch>(), (LineSwitch { RingSource::EmergencyBell, true, PortFailure::None }));
        c.core.emergencyBellUp();
        QVERIFY(!c.serial.isOpen());
        QCOMPARE(switched.last().first().value<LineSwitch>().on, false);

        c.core.lineTestDown();
        QSignalSpy end(&c.core, &BellController::programEndWanted);
        QSignalSpy presence(&c.core, &BellController::presenceChanged);
        c.core.exitProgram();
        QCOMPARE(presence.size(), 1); // the window lets go of a held button now: its fold-away begins
        QCOMPARE(presence.first().first().value<WindowPresence>().phase, WindowPresence::Phase::Sinking);
        QCOMPARE(presence.first().first().value<WindowPresence>().step, 0);
        c.timers.advanceMs(100);
        QVERIFY(end.isEmpty());
        c.timers.advanceMs(2000);
        QCOMPARE(end.size(), 1);
        QVERIFY(!c.serial.isOpen());
    }
};

QTEST_GUILESS_MAIN(BellControllerTest)
#include "tst_bell_controller.moc"
