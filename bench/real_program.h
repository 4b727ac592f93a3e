#pragma once

// The whole program on the real event loop and the real timers, with recording doubles for
// everything outside (the serial line is never a real port), for the benchmarks.

#include "fake_tray_icon.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "scripted_message_boxes.h"
#include "virtual_time.h"
#include "ui/platform/platform.h"
#include "platform/real_timer_driver.h"
#include "core/schedule/period_table.h"
#include "core_harness.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"
#include "ui/wiring.h"
#include "core/bell/bell_controller.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace orvana::bench {

// Offscreen unless the caller chose a platform.
inline void useOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

struct RealProgram {
    RealProgram()
        : serial([this] { return timers.clock().wallNs(); })
        , platform { timers, messages, tray, session }
        , core(timers, serial, commands, store)
    {
        trayWindow = std::make_unique<TrayWindow>(platform);
        trayWindow->Load();
        startBell(*trayWindow, core);
    }

    MainWindow& form() { return *trayWindow->mainWindow(); }

    // No bell time and no shutdown time: nothing is due.
    void clearSchedule()
    {
        for (int p = 1; p <= kPeriods; ++p)
            core.schedule().putBoardText(p, notInUseText(), false);
        MainWindow::putText(form().shutdownHourSelector, noText());
        MainWindow::putText(form().shutdownMinuteSelector, noText());
    }

    RealTimerDriver timers;
    MemorySettingsStore store;
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    ScriptedMessageBoxes messages;
    FakeTrayIcon tray;
    DesktopSession session;
    Platform platform;
    BellController core;
    std::unique_ptr<TrayWindow> trayWindow;
};

// Runs the event loop for `ms` of real time.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The q-quantile of `values` (sorted copy).
template <typename T>
T quantile(QList<T> values, double q)
{
    if (values.isEmpty())
        return T {};
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min<qsizetype>(values.size() - 1, qsizetype(q * double(values.size())));
    return values[i];
}

} // namespace orvana::bench
