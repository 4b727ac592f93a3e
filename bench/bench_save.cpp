// How long the editor's save takes, from the press of the save picture to the window painted
// with the new board, with the real INI store on disk (every group written durably).
// The clock ticks twice a second on the same thread, so a save must stay well under that.
//
//     bench_save [saves] [directory]     (default: 50 saves, a temporary directory here)
#include "fake_tray_icon.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "scripted_message_boxes.h"
#include "virtual_time.h"
#include "platform/ini_settings_store.h"
#include "ui/platform/platform.h"
#include "core/schedule/period_table.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"
#include "ui/wiring.h"
#include "core/bell/bell_controller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace orvana;

namespace {

void sendMouse(QWidget* target, QEvent::Type type)
{
    const QPointF at(2, 2);
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

double percentile(std::vector<double> sorted, double p)
{
    const size_t index = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int saves = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_save-XXXXXX")
                               : QDir::currentPath() + QStringLiteral("/bench_save-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary directory\n");
        return 1;
    }

    VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(7, 0, 0)), QTimeZone::utc());
    VirtualTimerDriver timers(clock);
    IniSettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    RecordingSerialLine serial([&clock] { return clock.wallNs(); });
    RecordingCommandStarter commands;
    ScriptedMessageBoxes messages;
    FakeTrayIcon tray;
    DesktopSession session;
    Platform platform { timers, messages, tray, session };
    BellController core(timers, serial, commands, store);

    TrayWindow trayWindow(platform);
    trayWindow.Load();
    startBell(trayWindow, core);
    timers.advanceMs(2000); // the pop-up
    MainWindow& form = *trayWindow.mainWindow();
    form.openEditor();
    timers.advanceMs(2000);

    std::vector<double> ms;        // press to painted
    std::vector<double> handlerMs; // the save's own handler (store included), without the paint
    ms.reserve(size_t(saves));
    handlerMs.reserve(size_t(saves));
    QElapsedTimer timer;
    for (int i = 0; i < saves; ++i) {
        // A real change every time, so that every group is written.
        form.period(2).countField->setText(QString::number(3 + i % 2));
        MainWindow::putText(form.period(5).hourSelector, i % 2 ? QStringLiteral("no") : QStringLiteral("12"));
        MainWindow::putText(form.period(7).minuteSelector, QStringLiteral("%1").arg(i % 60, 2, 10, QLatin1Char('0')));
        form.period(14).lengthField->setText(QString::number(4 + i % 3));

        timer.start();
        sendMouse(form.savePicture, QEvent::MouseButtonPress);
        handlerMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        form.repaint(); // the window, board included, painted as it now stands
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);

        sendMouse(form.savePicture, QEvent::MouseButtonRelease);
        form.openEditor();
    }

    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("save, press to board painted, IniSettingsStore in %s\n", qPrintable(dir.path()));
    std::printf("saves: %d\n", saves);
    std::printf("median: %.2f ms\n", percentile(sorted, 0.5));
    std::printf("p90: %.2f ms\n", percentile(sorted, 0.9));
    std::printf("longest: %.2f ms (first save: %.2f ms)\n", sorted.back(), ms.front());
    std::sort(handlerMs.begin(), handlerMs.end());
    std::printf("of which the save handler, median: %.2f ms\n", percentile(handlerMs, 0.5));
    return 0;
}
