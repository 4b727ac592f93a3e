#pragma once

// The bell controller on its own: virtual time, recording doubles of its ports, and a record of
// what it has told a window to show. Qt Core only: no window, no display.

#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "virtual_time.h"
#include "core/bell/bell_controller.h"

#include <QDateTime>
#include <optional>
#include <QObject>
#include <QTimeZone>

namespace orvana::test {

// A face that shows nothing: the last of each value the bell controller has said, kept as a
// window keeps it (the rings-done counter until the window has folded away, the countdown's
// place and its buttons), so that the core's tests can follow a whole day without a window.
class ShownByCore : public QObject {
public:
    explicit ShownByCore(BellController& core);

    QString clock;        // the clock's text
    QString shutdownTime; // as the clock compares it
    int ringSecond = 0;   // the second of the ring under way (0 between rings)
    int ringsDone = 0;    // rings done in the cycle; back to 0 once the window has folded away
    // The last switch of the line that the ring indicator shows (a scheduled ring or the
    // emergency bell; the line test rings without it); none said yet: off.
    LineSwitch indicator;
    bool countdownVisible = false; // the countdown's place shows it, or why the shutdown failed
    int countdownSeconds = 0;      // as last shown
    int countdownShows = 0;        // how many times its seconds were put in place
    std::optional<CommandOutcome> shutdownFailure; // what the countdown's place shows instead
    bool shutdownButtonsVisible = false;
    UnseenSeconds unseen; // the last bells or shutdown found late or missed
    QString notice;       // and the notice a window shows of them
    WindowPresence presence;
    bool windowVisible = false; // shown since the last hide, as the core asked
    int foldAwayStarts = 0;
    int programEnds = 0;
    NextBellInfo next;  // the next bell that rings, as last said
    QString nextBell;   // and the window's line of it
    int nextBellsSaid = 0;

    // The ring indicator: its faces and the ringing text, all in sight.
    bool indicatorShown() const { return indicator.rang(); }
    // No face in sight, and no text to read.
    bool indicatorHidden() const { return !indicator.on; }

private:
    quint32 m_countdownRun = 0;
};

// One of the controller's timers, by its design name ("Timer1"), to watch its ticks.
Timer* designTimer(const BellController& core, const char* name);

// Where the window stands, in the design's twips, as a window places the controller's presence.
int windowHeight(const BellController& core);
int windowTop(const BellController& core);

struct CoreHarness {
    // Virtual local time starts at `start` in `zone` (UTC by default: no daylight saving).
    explicit CoreHarness(const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(7, 59, 0)),
                         const QTimeZone& zone = QTimeZone::utc());
    virtual ~CoreHarness();

    // The bell's part of the program's start, in the program's order: the schedule loaded, the
    // clock running, the pop-up begun.
    void startCore();
    // And the pop-up let finish.
    void startCoreShown();

    Schedule& schedule() { return core.schedule(); }

    void advanceMs(qint64 ms) { timers.advanceMs(ms); }
    void advanceTo(const QTime& local); // today, or tomorrow when already past
    // Virtual wall clock as local time.
    QDateTime now() const { return clock.now(); }
    // Milliseconds since `t` on the wall clock of a recorded instant.
    qint64 msSince(const QDateTime& t, qint64 atNs) const;

    // The bell's history as (wall time, on) pairs.
    struct Edge {
        QDateTime at;
        bool on;
    };
    QList<Edge> edges() const;

    VirtualClock clock;
    VirtualTimerDriver timers;
    MemorySettingsStore store;
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    BellController core;
    ShownByCore shown { core };
};

// Writes the default schedule's keys into a store, as a first start would have.
void writeDefaultSchedule(MemorySettingsStore& store);

} // namespace orvana::test
