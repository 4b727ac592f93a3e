// From the start of the program to its window on screen with the first frame of its pop-up:
// the tray window's Load (icon, main window, start-up over the settings file, board) and the
// real timers until the first growth step has been drawn. Real timers and a real settings file
// in a temporary directory; doubles for the serial port, commands, message boxes and the icon.
//
// Cold: each run is a new process of this program (QApplication, fonts and all).
// Warm: repeated constructions inside one process.
// Both on a first start (the defaults written) and on a later start. Target: under 300 ms.
#include "fake_tray_icon.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "scripted_message_boxes.h"
#include "virtual_time.h"
#include "platform/ini_settings_store.h"
#include "ui/platform/platform.h"
#include "platform/real_timer_driver.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"
#include "ui/wiring.h"
#include "core/bell/bell_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace orvana;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One start over the settings file at `path`; milliseconds from `clock`'s start until the main
// window is visible with a height, or -1.
double startOnce(const QString& path, const QElapsedTimer& clock)
{
    RealTimerDriver timers;
    IniSettingsStore store(path);
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    ScriptedMessageBoxes messages;
    FakeTrayIcon tray;
    DesktopSession session;
    Platform platform { timers, messages, tray, session };
    BellController core(timers, serial, commands, store);
    TrayWindow trayWindow(platform);
    if (!trayWindow.Load())
        return -1;
    startBell(trayWindow, core);
    MainWindow* mainWindow = trayWindow.mainWindow();
    QElapsedTimer limit;
    limit.start();
    while (!(mainWindow->isVisible() && mainWindow->height() > 0) && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!mainWindow->isVisible() || mainWindow->height() == 0)
        return -1;
    mainWindow->repaint(); // the first frame drawn
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceProcessStart;
    sinceProcessStart.start();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Child mode: one cold start over the given file, prints its milliseconds.
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        QApplication app(argc, argv);
        const double ms = startOnce(QString::fromLocal8Bit(argv[2]), sinceProcessStart);
        std::printf("%.3f\n", ms);
        return ms < 0 ? 1 : 0;
    }

    QApplication app(argc, argv);
    QTemporaryDir dir;
    const int runs = 20;
    std::vector<double> coldFirst, coldLater, warmFirst, warmLater;
    int failures = 0;

    auto cold = [&](const QString& path) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--once"), path });
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            ++failures;
            return -1.0;
        }
        return child.readAllStandardOutput().trimmed().toDouble();
    };
    for (int i = 0; i < runs; ++i) {
        const QString path = dir.filePath(QStringLiteral("cold%1.ini").arg(i));
        coldFirst.push_back(cold(path));  // no file yet: the defaults are written
        coldLater.push_back(cold(path));  // the same file again
    }
    for (int i = -2; i < runs; ++i) { // two to warm up
        const QString path = dir.filePath(QStringLiteral("warm%1.ini").arg(i + 2));
        QElapsedTimer t;
        t.start();
        const double first = startOnce(path, t);
        t.restart();
        const double later = startOnce(path, t);
        if (first < 0 || later < 0)
            ++failures;
        if (i >= 0) {
            warmFirst.push_back(first);
            warmLater.push_back(later);
        }
    }

    std::printf("bench_startup: start to window shown with its first pop-up frame, median of %d (target < 300 ms)\n",
                runs);
    std::printf("bench_startup: cold process, first start   %.1f ms (max %.1f)\n", median(coldFirst),
                *std::max_element(coldFirst.begin(), coldFirst.end()));
    std::printf("bench_startup: cold process, later start   %.1f ms (max %.1f)\n", median(coldLater),
                *std::max_element(coldLater.begin(), coldLater.end()));
    std::printf("bench_startup: in process,   first start   %.1f ms\n", median(warmFirst));
    std::printf("bench_startup: in process,   later start   %.1f ms\n", median(warmLater));
    if (failures)
        std::printf("bench_startup: %d runs FAILED\n", failures);
    return 0;
}
