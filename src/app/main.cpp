// Builds the ports, the bell controller and the windows, and connects them. The bell runs on a
// thread of its own, with its own timers and the serial port; the windows talk to it only
// through queued signals, so a display that hangs can neither delay nor stop a bell.
#include "core/bell/bell_controller.h"
#include "platform/desktop_announcer.h"
#include "platform/line_guard.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/process_command_starter.h"
#include "platform/qt_serial_line.h"
#include "platform/qt_tray_icon.h"
#include "platform/real_timer_driver.h"
#include "platform/single_instance.h"
#include "platform/system_port_inspector.h"
#include "platform/user_settings_store.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/wiring.h"

#include <QApplication>
#include <QThread>

#include <memory>

using namespace orvana;

namespace {

// What lives on the bell's thread. It is made and taken apart there: its timers and the serial
// port belong to the thread that made them.
struct BellThreadParts {
    RealTimerDriver timers;
    QtSerialLine serial;
    SystemPortInspector ports;
    BellController core;
    BellThreadParts(CommandStarter& commands, SettingsStore& store) : core(timers, serial, commands, store)
    {
        core.setPortInspector(&ports);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    LineGuard::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvana"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes, tips and lists in the controls' own face: one family of fonts loaded, not two.
    QApplication::setFont(defaultControlFont());
    quitOnTerminationSignals([] { QCoreApplication::exit(0); });

    RealTimerDriver windowTimers; // the panel slides
    const std::unique_ptr<SettingsStore> store = makeUserSettingsStore();
    ProcessCommandStarter commands;
    QtMessageBoxes messages;
    QtTrayIcon tray;
    SingleInstance instance(QStringLiteral("orvana"));
    Platform platform { windowTimers, messages, tray };
    platform.anotherCopyRunning = [&instance] { return !instance.tryAcquire(); };
    platform.endProgram = [] { QCoreApplication::exit(0); };
    platform.announce = announceToDesktop;

    Form2 form2(platform);
    if (!form2.Load())
        return 0;

    QThread bellThread;
    bellThread.setObjectName(QStringLiteral("bell"));
    QObject bellContext; // runs work on the bell's thread
    bellContext.moveToThread(&bellThread);
    bellThread.start(QThread::HighPriority);
    std::unique_ptr<BellThreadParts> bell;
    QMetaObject::invokeMethod(
        &bellContext, [&] { bell = std::make_unique<BellThreadParts>(commands, *store); }, Qt::BlockingQueuedConnection);

    // The desktop session ending, SIGTERM, the exit button, or any other way out of the event
    // loop: a held button is let go, the bell ends off, and the bell's thread is stopped.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        form2.form1()->endHeldPresses();
        QMetaObject::invokeMethod(
            &bellContext,
            [&] {
                bell->core.forceLineOff();
                bell.reset();
            },
            Qt::BlockingQueuedConnection);
        bellThread.quit();
        bellThread.wait();
    });

    startBell(form2, bell->core);
    return app.exec();
}
