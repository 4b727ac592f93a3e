#pragma once

// The program assembled with virtual time and recording doubles of everything outside.

#include "fake_tray_icon.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "scripted_message_boxes.h"
#include "virtual_time.h"
#include "platform/platform.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "core/bell/bell_controller.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace orvana::test {

struct Harness {
    // Virtual local time starts at `start` in `zone` (UTC by default: no daylight saving).
    explicit Harness(const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(7, 59, 0)),
                     const QTimeZone& zone = QTimeZone::utc());
    ~Harness();

    // Runs the program's start: the tray window's Load (icon, main window), then the bell
    // controller's start (schedule, clock, pop-up).
    // False when the program refused to start (another copy).
    bool start();

    // Starts and lets the pop-up animation finish.
    Form1& startShown();

    Form1& form() { return *form2->form1(); }
    Schedule& schedule() { return core.schedule(); }

    void advanceMs(qint64 ms) { timers.advanceMs(ms); }
    void advanceTo(const QTime& local); // today, or tomorrow when already past
    // Virtual wall clock as local time.
    QDateTime now() const { return clock.now(); }
    // Milliseconds since `start` on the wall clock, for reading edges.
    qint64 msSince(const QDateTime& t, qint64 atNs) const;

    // The bell's history as (wall time ms since epoch, on) pairs.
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
    ScriptedMessageBoxes messages;
    FakeTrayIcon tray;
    Platform platform;
    BellController core;
    bool anotherCopy = false;
    int endProgramCalls = 0;
    std::unique_ptr<Form2> form2;

private:
    qint64 m_wallMinusMonoNs = 0; // for turning recorded monotonic stamps into wall times
};

// Writes the default schedule's keys into a store, as a first start would have.
void writeDefaultSchedule(MemorySettingsStore& store);

} // namespace orvana::test
