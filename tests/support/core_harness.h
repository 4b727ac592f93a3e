#pragma once

// The bell controller on its own: virtual time, recording doubles of its ports, and a record of
// what it has told a window to show. Qt Core only: no window, no display.

#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "virtual_time.h"
#include "core/bell/bell_controller.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>

namespace orvana::test {

// The last word of each of the bell controller's signals: what a window that shows them shows
// now. It starts where the main window starts (counters at "0", the indicator's faces, the
// countdown and its buttons out of sight).
class ShownByCore : public QObject {
public:
    explicit ShownByCore(BellController& core);

    QString clock;    // the clock label
    QString clockTip; // and its tool tip
    QString ringSecond = QStringLiteral("0");
    QString ringsDone = QStringLiteral("0");
    QString ringText;
    bool ringTextVisible = true;
    bool ringFacesVisible = false;
    QString shutdownTime;
    QString countdown; // the countdown, or the reason the computer could not be switched off
    QString countdownTip;
    bool countdownVisible = false;
    QString notice; // a bell that rang late or was missed
    bool shutdownButtonsVisible = false;
    int windowHeight = -1; // twips, as last applied
    int windowTop = -1;
    bool windowVisible = false; // shown since the last hide, as the core asked
    int foldAwayStarts = 0;
    int programEnds = 0;
    QString nextBell; // the next bell that rings, as the window's line says it
    int nextBellsSaid = 0;

    // The ring indicator: its five faces and the ringing text, all in sight.
    bool indicatorShown() const;
    // No face in sight, and no text to read.
    bool indicatorHidden() const;
};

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
