#pragma once

// The program assembled with virtual time and recording doubles of everything outside: the bell
// controller of the core harness, with the windows connected to it.

#include "core_harness.h"
#include "fake_tray_icon.h"
#include "record/record_keeper.h"
#include "scripted_message_boxes.h"
#include "ui/platform/platform.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"

#include <memory>

namespace orvana::test {

struct Harness : CoreHarness, DesktopSession {
    // Virtual local time starts at `start` in `zone` (UTC by default: no daylight saving).
    explicit Harness(const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(7, 59, 0)),
                     const QTimeZone& zone = QTimeZone::utc());
    ~Harness() override;

    // Runs the program's start: the tray window's Load (icon, main window; its list of today's
    // bells reads `recorded`), then the bell controller's start (schedule, clock, pop-up).
    // False when the program refused to start (another copy).
    bool start();

    // Starts and lets the pop-up animation finish.
    MainWindow& startShown();

    MainWindow& form() { return *trayWindow->mainWindow(); }
    // A hold button ready to be pressed: the emergency bell, or the line test with its panel
    // slid in.
    PictureButton* holdButtonInReach(bool emergency);

    ScriptedMessageBoxes messages;
    FakeTrayIcon tray;
    Platform platform;
    bool anotherCopy = false;
    int endProgramCalls = 0;
    bool anotherCopyRunning() override { return anotherCopy; }
    void endProgram() override { ++endProgramCalls; }
    // What was told to the user outside the window: (title, text).
    QList<QPair<QString, QString>> announced;
    void announce(const QString& title, const QString& text) override { announced.append({ title, text }); }
    std::unique_ptr<TrayWindow> trayWindow;

    // The record of what rang, as the program's keeper makes it, kept here in place of its file;
    // the list of today's bells reads it (or, while `recordProblem` is set, is told it cannot be
    // read, with that reason).
    QList<record::Entry> recorded;
    QString recordProblem;
    int recordFetches = 0;
    record::RecordKeeper keeper { core, [this](const record::Entry& e) { recorded.append(e); } };
};

} // namespace orvana::test
