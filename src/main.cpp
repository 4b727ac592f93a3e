#include "platform/process_command_starter.h"
#include "platform/line_guard.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/qt_serial_line.h"
#include "platform/qt_tray_icon.h"
#include "platform/real_timer_driver.h"
#include "platform/single_instance.h"
#include "platform/user_settings_store.h"
#include "window/form1.h"
#include "window/fonts.h"
#include "window/form2.h"

#include <QApplication>

using namespace orvana;

int main(int argc, char* argv[])
{
    LineGuard::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvana"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes, tips and lists in the controls' own face: one family of fonts loaded, not two.
    QApplication::setFont(defaultControlFont());
    quitOnTerminationSignals([] { QCoreApplication::exit(0); });

    RealTimerDriver timers;
    const std::unique_ptr<SettingsStore> store = makeUserSettingsStore();
    QtSerialLine serial;
    ProcessCommandStarter commands;
    QtMessageBoxes messages;
    QtTrayIcon tray;
    SingleInstance instance(QStringLiteral("orvana"));

    Platform platform { timers, *store, serial, commands, messages, tray };
    platform.anotherCopyRunning = [&instance] { return !instance.tryAcquire(); };
    platform.endProgram = [] { QCoreApplication::exit(0); };

    Form2 form2(platform);
    if (!form2.Load())
        return 0;
    // The desktop session ending, or any other way out of the event loop: the bell ends off.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&form2] {
        form2.form1()->endHeldPresses();
        form2.form1()->bellLine().LineOff();
    });
    return app.exec();
}
