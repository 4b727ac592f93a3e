#pragma once

#include "core/bell/bell_line.h"
#include "core/bell/bell_state.h"
#include "core/bell/line_fault.h"
#include "core/ports/clock_sync.h"
#include "core/ports/port_inspector.h"
#include "core/ports/timer.h"
#include "core/schedule/schedule.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace orvana {

class CommandStarter;
class SerialLine;
class SettingsStore;
class TimerDriver;

// Everything that decides when the bell rings, and the shutdown: the clock tick, the ring cycle,
// the shutdown countdown, the window's pop-up and fold-away and the watch for the end of the
// program, with the schedule they read and the bell line they switch.
//
// It owns no window. What it says comes out of its signals as values of the bell's own world
// (bell_state.h): the clock's text, the ring cycle's seconds, the line switched, the countdown,
// where the window stands; what a face does comes in through its slots. A face arriving late
// asks for state() once and then follows the signals. The program runs it on a thread of its
// own, so that a window that is busy, blocked or gone can neither delay nor stop a bell. Its
// handlers run one at a time, each to its end, so its state needs no locks.
//
// The pop-up and the fold-away live here because the clock depends on them: a bell of period 1
// holds the clock until its window has folded away, and the program ends when the window has
// shrunk to nothing. Their steps are counted here at the frame pace; a window only draws them.
class BellController : public QObject {
    Q_OBJECT
public:
    BellController(TimerDriver& timers, SerialLine& serial, CommandStarter& commands, SettingsStore& store,
                   QObject* parent = nullptr);
    ~BellController() override;

    Schedule& schedule() { return m_schedule; }
    BellLine& bellLine() { return m_bellLine; }
    TimerDriver& timers() { return m_timers; }

    // Where the bell port is checked without being opened, and the machine's ports listed.
    // Without one, the port is only found out at the line's own use.
    void setPortInspector(PortInspector* inspector) { m_inspector = inspector; }
    // Where the machine says whether its clock is synchronised. Without one, nothing is said.
    void setClockSync(ClockSync* sync) { m_clockSync = sync; }

    // Everything at once, for a face arriving late; called on the controller's thread.
    Q_INVOKABLE orvana::BellState state() const;
    // The parts of it the controller's own handlers keep.
    RingCycleState ringCycle() const { return m_cycle; }
    CountdownState countdown() const { return m_countdown; }
    WindowPresence presence() const;
    bool clockRunning() const { return m_clockTick->isEnabled(); }
    bool ending() const { return m_exitWatch->isEnabled(); }

    // The timers, for tools that watch their wake-ups. Their design names are their names.
    QList<Timer*> timerList() const;

    void ClockTick();
    void RingCycle();

    // Where the clock's last tick stood before this run of the core began (a service started
    // again): the seconds between it and the first tick are caught up as a stall's are (a bell
    // at most a minute late rings, an older one is reported missed). Call after Load(), before
    // the first tick.
    void continueAfterTick(qint64 second, qint64 wallNs, qint64 bootNs);

public slots:
    // Start-up: the window out of sight, the schedule from the store, the bell line set up
    // (closed), then the clock runs. The window pops up once `StartPopUp` is called.
    void Load();
    void StartPopUp();
    void StartFoldAway();

    // The schedule editor's save and cancel.
    void SaveSchedule();
    void CancelEdit();

    // The hold buttons: the emergency bell (with the ring indicator) and the line test.
    void emergencyBellDown();
    void emergencyBellUp();
    void lineTestDown();
    void lineTestUp();

    // The window folds away into the notification area.
    void hideToTray();
    // The user confirmed leaving: the window folds away, and when it has shrunk to nothing
    // the line is switched off and programEndWanted() is said.
    void exitProgram();

    // The shutdown countdown's two buttons.
    void shutDownNow();
    void cancelShutdown();

    // The line off, whatever it was doing; the last thing before the program ends.
    void forceLineOff();

    // The bell port: the machine's ports listed (portsListed), and the user's choice stored
    // and checked.
    void listPorts();
    void choosePort(const QString& path);

signals:
    // The clock's text ("8:00:00", as compared with the board), at each change.
    void clockChanged(const QString& time);
    // The shutdown time as the clock compares it, at each change.
    void shutdownTimeChanged(const QString& time);
    // A bell time's ring cycle has started (or a later bell time took a running one over).
    void ringCycleStarted(const orvana::RingCycleState& cycle);
    // Each second of a ring cycle, and its end (phase Ended, with the rings it rang).
    void ringCycleTicked(const orvana::RingCycleState& cycle);
    // The line was switched on or off, and for whom.
    void lineSwitched(const orvana::LineSwitch& change);
    // The countdown has started (120 s) or started again; each of its seconds; cancelled.
    void countdownStarted(const orvana::CountdownState& countdown);
    void countdownTicked(const orvana::CountdownState& countdown);
    void countdownCancelled();
    // The shutdown command was started: at the countdown's end, or asked for now.
    void shutdownStarted(bool askedNow);
    // A shutdown command switched nothing off; `countdownOver`: it was the last hope of a
    // countdown that has run out, and the countdown ends there.
    void shutdownFailed(const orvana::CommandOutcome& outcome, bool countdownOver);
    // Bells and shutdown times found in seconds no tick saw: rung or started late, or missed.
    void unseenSecondsFound(const orvana::UnseenSeconds& found);
    // Where the window stands: at each phase's start and each frame's step.
    void presenceChanged(const orvana::WindowPresence& presence);
    void programEndWanted();
    // After each tick of the clock and of the ring cycle, when its work is done: for a record
    // kept beside the core (the service's last second looked at).
    void clockTickDone();
    void ringTickDone();
    // The bell line's state, said at each change: a fault (each a new onset), or none (the
    // fault has cleared; `port` still names the port).
    void lineFaultChanged(const orvana::LineFault& fault);
    // The ports to choose from, serial port 1 first, and the one in use.
    void portsListed(const QList<orvana::PortInspector::Port>& ports, const QString& chosen);
    void portChoiceNotSaved();
    // Whether the machine's clock is kept right by time synchronisation: said at the start
    // (when known) and at each change.
    void clockSyncChanged(orvana::ClockSync::State state);
    // The next bell that really rings, days counted, or that none will: said at the start and
    // whenever it changes (a bell has come, the date has changed, the schedule or the clock
    // was changed).
    void nextBellChanged(const orvana::NextBellInfo& next);

private:
    void popUpGrowthTick();
    void popUpRiseTick();
    void foldAwayShrinkTick();
    void foldAwaySinkTick();
    void shutdownCountdownTick();
    void exitWatchTick();
    void startShutdownCommand();
    void shutdownCommandEnded(quint32 countdownRun, const CommandOutcome& outcome);
    void startShutdownCountdown();
    void startRingCycle(const BellsAt& bells);
    void catchUpUnseenSeconds(const BellTimes& times, const QDateTime& now, qint64 wallNs, qint64 bootNs);
    void updateNextBell(const QDateTime& now);
    const BellTimes& clockBellTimes();
    NextBellInfo nextBellFrom(const BellTimes& times, const QDateTime& now) const;
    // The line on or off, said with who switched it and, on, whether it rang.
    PortFailure switchLineOn(RingSource source);
    void switchLineOff(RingSource source);
    void noteLineResult(PortFailure result);
    // The port's check without opening it, as a fault (none when the port may be used).
    LineFault checkedFault(const QString& port) const;
    void checkPort();
    void checkClockSync();
    void setFault(const LineFault& fault, bool foundByCheck);
    void sayPresence();
    void endCycle();

    TimerDriver& m_timers;
    CommandStarter& m_commands;
    SettingsStore& m_store;
    PortInspector* m_inspector = nullptr;
    ClockSync* m_clockSync = nullptr;
    ClockSync::State m_clockSyncState = ClockSync::State::Unknown;
    LineFault m_fault;
    bool m_faultFoundByCheck = false; // a check without opening found it, and may clear it
    int m_ticksSinceCheck = 0;
    Schedule m_schedule;
    BellLine m_bellLine;
    bool m_lineOn = false;
    RingSource m_lineHeldBy = RingSource::Schedule;
    bool m_foldAwayFoundClockStopped = false; // the clock was stopped when the fold-away began
    QString m_clockText;  // what the clock shows, as compared with the board
    QString m_shutdownTimeText;

    // ---- the timers, by role; each timer's name is its design name
    //      member            design name  pace
    std::unique_ptr<Timer> m_clockTick;    // Timer1   every 500 ms, on the wall clock's half seconds: ClockTick
    std::unique_ptr<Timer> m_ringTick;     // Timer2   every second: RingCycle
    std::unique_ptr<Timer> m_countdownTick; // Timer23 every second: the shutdown countdown
    std::unique_ptr<Timer> m_growTick;     // Timer8   once a frame: the pop-up's growth
    std::unique_ptr<Timer> m_riseTick;     // Timer19  once a frame: the pop-up's rise
    std::unique_ptr<Timer> m_shrinkTick;   // Timer9   once a frame: the fold-away's shrinking
    std::unique_ptr<Timer> m_sinkTick;     // Timer18  once a frame: the fold-away's sinking
    std::unique_ptr<Timer> m_exitWatch;    // Timer17  once a frame: the watch for the end of the program

    // ---- the design's state, 16-bit, as its overflow and rounding rules are part of the behaviour
    qint16 m_windowTop = 0;    // WindowTop, in the design's units (twips)
    qint16 m_windowHeight = 0; // WindowHeight, likewise
    // The ring cycle, stepped once a second by the ring tick: its phase, and RingCount,
    // RingLength, RingTick (tick) and RingsDone (done).
    RingCycleState m_cycle;
    // The shutdown countdown, stepped once a second by its tick: ShutdownCountdown (seconds),
    // which countdown it is, and what became of its commands.
    CountdownState m_countdown;
    // Where the window stands, stepped once a frame by the pop-up's and the fold-away's ticks.
    WindowPresence::Phase m_presencePhase = WindowPresence::Phase::Hidden;
    int m_presenceStep = 0;    // frames since the pop-up or the fold-away began

    // The clock's last tick, to find the seconds no tick saw when the program could not run.
    // Not valid after the clock was stopped: what it did not look at then was not missed.
    struct LastTick {
        bool valid = false;
        qint64 second = 0; // the second its clock text showed, since the epoch
        qint64 wallNs = 0;
        qint64 bootNs = 0;
    } m_lastTick;

    // The next bell as last said, and how long that holds: from the second it was worked out
    // for until the next bell's second or the next midnight, whichever comes first, as long as
    // the schedule stays the same (its revision).
    struct NextBellSaid {
        bool valid = false;
        quint64 revision = 0;
        qint64 from = 0;
        qint64 until = 0;
        NextBellInfo info;
    } m_nextBellSaid;

    // The schedule as the clock uses it (Schedule::bellTimes), made again only when the
    // schedule's revision has moved on: the clock asks twice a second, the schedule seldom changes.
    struct ClockBellTimes {
        bool valid = false;
        quint64 revision = 0;
        BellTimes times;
    } m_clockBellTimes;
};

} // namespace orvana
