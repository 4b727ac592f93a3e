#pragma once

#include "core/bell/bell_line.h"
#include "core/bell/line_fault.h"
#include "core/ports/clock_sync.h"
#include "core/ports/timer.h"
#include "core/schedule/schedule.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace orvana {

class CommandStarter;
struct CommandOutcome;
class PortInspector;
class SerialLine;
class SettingsStore;
class TimerDriver;

// Everything that decides when the bell rings, and the shutdown: the clock tick (Timer1), the
// ring cycle (Timer2), the shutdown countdown (Timer23), the window's pop-up and fold-away
// (Timer8, Timer19, Timer9, Timer18) and the watch for the end of the program (Timer17), with
// the schedule they read and the bell line they switch.
//
// It owns no window. What a window should show comes out of its signals; what the user does
// comes in through its slots. The program runs it on a thread of its own, so that a window
// that is busy, blocked or gone can neither delay nor stop a bell. Its handlers run one at a
// time, each to its end, so its state needs no locks.
//
// The pop-up and the fold-away live here because the clock depends on them: a bell of period 1
// holds the clock until its window has folded away, and the program ends when the window has
// shrunk to nothing. Their steps are counted here at the frame pace; the window only draws them.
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

    // ---- state (16-bit, as its overflow and rounding rules are part of the behaviour)
    qint16 WindowTop = 0;    // twips
    qint16 WindowHeight = 0; // twips
    qint16 RingTick = 0;
    qint16 RingsDone = 0;
    qint16 RingLength = 0;
    qint16 RingCount = 0;
    qint16 ShutdownCountdown = 0;

    // ---- timers
    std::unique_ptr<Timer> Timer1;  // every 500 ms, on the wall clock's half seconds: ClockTick
    std::unique_ptr<Timer> Timer2;  // every second: RingCycle
    std::unique_ptr<Timer> Timer23; // every second: the shutdown countdown
    std::unique_ptr<Timer> Timer8;  // once a frame: the pop-up's growth
    std::unique_ptr<Timer> Timer19; // once a frame: the pop-up's rise
    std::unique_ptr<Timer> Timer9;  // once a frame: the fold-away's shrinking
    std::unique_ptr<Timer> Timer18; // once a frame: the fold-away's sinking
    std::unique_ptr<Timer> Timer17; // once a frame: the watch for the end of the program
    QList<Timer*> timerList() const;

    void ClockTick();
    void RingCycle();

    // Where the clock's last tick stood before this run of the core began (a service started
    // again): the seconds between it and the first tick are caught up as a stall's are (a bell
    // at most a minute late rings, an older one is reported missed). Call after Load(), before
    // the first tick.
    void continueAfterTick(qint64 second, qint64 wallNs, qint64 bootNs);

public slots:
    // Start-up: where the window stands, the schedule from the store, the bell line set up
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
    void clockShown(const QString& time, const QString& tip);
    void ringSecondShown(const QString& text);     // seconds of the ring (Label19)
    void ringsDoneShown(const QString& text);      // rings done (Label20)
    void ringTextShown(const QString& text);       // the indicator's text (Label2)
    void ringTextVisible(bool visible);
    void ringFacesVisible(bool visible);           // the five faces of the indicator
    void shutdownTimeShown(const QString& text);   // the shutdown time as compared (Label28123)
    void countdownShown(const QString& text);      // the countdown, shown (Label28778)
    void countdownHidden();
    void shutdownButtonsVisible(bool visible);     // shut down now, cancel
    // The computer could not be switched off: the countdown label shows `message` (the reason
    // in a few words) in place of the countdown; `detail` is what the command said, if anything.
    void shutdownFailureShown(const QString& message, const QString& detail);
    // A bell or the shutdown time went by while the program could not look: what was done
    // about it (rung late, countdown started late, missed), one line each.
    void noticeShown(const QString& text);
    void windowHeightApplied(int twips);
    void windowTopApplied(int twips);
    void windowShowWanted();
    void windowHideWanted();
    void foldAwayStarted(); // the window's buttons are on their way out of sight
    void programEndWanted();
    // The bell line's state, said at each change: a fault (each a new onset), or none (the
    // fault has cleared; `port` still names the port).
    void lineFaultChanged(const orvana::LineFault& fault);
    // The ports to choose from, serial port 1 first, with a description of each, and the one in use.
    void portsListed(const QStringList& paths, const QStringList& descriptions, const QString& chosen);
    void portChoiceNotSaved();
    // Whether the machine's clock is kept right by time synchronisation: said at the start
    // (when known) and at each change.
    void clockSyncChanged(orvana::ClockSync::State state);
    // The next bell that really rings, days counted, or that none will (Texts::nextBellLine):
    // said at the start and whenever it changes (a bell has come, the date has changed, the
    // schedule or the clock was changed).
    void nextBellShown(const QString& text);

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
    void showNextBell(const QDateTime& now);
    void showRingText(const QString& text);
    void applyWindowHeight(int twips);
    // The line on, and the ring indicator showing whether it rang (or, without the indicator,
    // only the fault noted).
    PortFailure switchLineOn();
    void showRingStart(PortFailure result);
    void noteLineResult(PortFailure result);
    void checkPort();
    void checkClockSync();
    void setFault(const LineFault& fault, bool foundByCheck);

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
    bool m_foldAwayFoundClockStopped = false; // the clock was stopped when the fold-away began
    QString m_clockText;  // what the clock shows, as compared with the board
    QString m_clockTip;
    QString m_shutdownTimeText;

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
        QString text;
    } m_nextBellSaid;

    // Counts the countdowns started and cancelled: the end of a shutdown command started for
    // an earlier one is no longer anyone's business.
    quint32 m_countdownRun = 0;
    int m_shutdownCommandsRunning = 0; // of this countdown
    bool m_shutdownFailureShown = false; // the countdown label shows a failure; ticks leave it
};

} // namespace orvana
