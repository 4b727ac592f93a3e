// Builds the ports, the bell controller and the windows, and connects them. The bell runs on a
// thread of its own, with its own timers and the serial port; the windows talk to it only
// through queued signals, so a display that hangs can neither delay nor stop a bell.
#include "core/bell/bell_controller.h"
#include "platform/line_guard.h"
#include "platform/machine_mode.h"
#include "platform/machine_mode_watch.h"
#include "platform/process_command_starter.h"
#include "platform/qt_serial_line.h"
#include "platform/realtime_thread.h"
#include "platform/real_timer_driver.h"
#include "platform/single_instance.h"
#include "platform/system_clock_sync.h"
#include "platform/system_port_inspector.h"
#include "platform/user_settings_store.h"
#include "record/record_keeper.h"
#include "record/record_text.h"
#include "record/record_writer.h"
#include "record/today_bells.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"
#include "ui/window_face.h"
#include "ui/wiring.h"
#include "ui/platform/desktop_announcer.h"
#include "ui/platform/message_box.h"
#include "ui/platform/platform.h"
#ifdef Q_OS_WIN
#include "ui/platform/qt_tray_icon.h"
#else
#include "ui/platform/desktop_tray_icon_unix.h"
#endif
#include "ui/platform/running_copy_door.h"
#ifndef Q_OS_WIN
#include "texts/face_texts.h"
#include "ui/remote/remote_bell.h"
#include "ui/remote/remote_face.h"
#include <QDBusConnection>
#endif
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace orvana;

namespace {

// What lives on the bell's thread. It is made and taken apart there: its timers and the serial
// port belong to the thread that made them. The record's keeper hands its entries to the
// record's writer, on a thread of its own.
struct BellThreadParts {
    RealTimerDriver timers;
    QtSerialLine serial;
    SystemPortInspector ports;
    SystemClockSync clockSync;
    record::TellingCommandStarter commands;
    BellController core;
    record::RecordKeeper record;
    BellThreadParts(CommandStarter& starter, SettingsStore& store, record::RecordWriter& writer)
        : commands(starter)
        , core(timers, serial, commands, store)
        , record(core, [&writer](const record::Entry& entry) { writer.post(entry); })
    {
        core.setPortInspector(&ports);
        core.setClockSync(&clockSync);
        commands.setTold([this](const CommandOutcome& outcome) { record.shutdownAnswered(outcome); });
        record.setChangeBy(record::Who::currentUser()); // the schedule's saves are this user's
    }
};

// One line on standard error, whole (the bell's thread and the window's may both write).
void logLine(const QString& text)
{
    const QByteArray line = "orvana: " + text.simplified().toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

// One copy for each user, held by a lock for as long as it runs; the end leaves the event loop.
// The first copy opens its door; a copy that is refused knocks on it first, so that the window
// comes back into sight even where there is no notification area to bring it back.
class UserDesktop final : public DesktopSession {
public:
    UserDesktop(SingleInstance& instance, RunningCopyDoor& door) : m_instance(instance), m_door(door) {}
    bool anotherCopyRunning() override
    {
        if (m_instance.tryAcquire()) {
            m_door.open();
            return false;
        }
        RunningCopyDoor::knock(RunningCopyDoor::pathBeside(m_instance.lockPath()));
        return true;
    }
    void endProgram() override { QCoreApplication::exit(0); }
    void announce(const QString& title, const QString& text) override { announceToDesktop(title, text); }

private:
    SingleInstance& m_instance;
    RunningCopyDoor& m_door;
};

// On a Wayland session a window cannot place itself, so the pop-up would not come up at its
// place on the screen and the panels would not slide. Where an X server is reachable as well
// (XWayland), the program runs on it; where none is, Qt goes on to Wayland. A platform the user
// chose (QT_QPA_PLATFORM, or -platform) is left as it is.
void preferX11OnWayland(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return;
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

// A program whose machine changes mode under it goes on in the new mode by starting itself
// again in place: the same process, the same arguments, the one-copy lock handed over, and the
// window kept out of sight if it was.
struct NextRun {
    bool again = false;
    bool hidden = false;
    int lock = -1;
};

// Named to the image that follows, in its environment.
const char kContinuesHidden[] = "ORVANA_CONTINUES_HIDDEN";

#ifndef Q_OS_WIN
// The switch said once, where the program's log goes, and the program's way out taken: the
// caller's run() tears down what it runs, and main() starts the new image.
void goOnInMode(NextRun& next, MachineMode mode, const QWidget* window)
{
    if (next.again)
        return;
    logLine(mode == MachineMode::Service
                ? QStringLiteral("the machine is switched to the bell service: this program lets go of the bell and "
                                 "shows the service's")
                : QStringLiteral("the machine is switched back to the desktop program: this program rings the "
                                 "bell by its user's schedule"));
    next.again = true;
    next.hidden = window && !window->isVisible();
    QCoreApplication::exit(0);
}
#endif

int run(int argc, char* argv[], int handedLock, bool startHidden, NextRun& next);

} // namespace

int main(int argc, char* argv[])
{
    LineGuard::install();
    // What the image before this one handed over, taken out of the environment before any thread
    // starts (a program this one starts inherits none of it).
    const int handedLock = SingleInstance::takeHandedLock();
    const bool startHidden = qEnvironmentVariableIsSet(kContinuesHidden);
    qunsetenv(kContinuesHidden);
    // The arguments as given (the application takes its own out of argv).
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);

    NextRun next;
    const int status = run(argc, argv, handedLock, startHidden, next);
    if (!next.again)
        return status;
#ifdef Q_OS_WIN
    return status;
#else
    // Everything of the run before is taken apart (the bell off and its port closed, the window
    // gone); the lock alone stays, named to the new image.
    std::vector<std::string> names;
    if (next.lock >= 0)
        names.push_back(std::string(SingleInstance::kHandedLockVariable) + '=' + std::to_string(next.lock));
    if (next.hidden)
        names.push_back(std::string(kContinuesHidden) + "=1");
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    for (std::string& name : names)
        environment.push_back(name.data());
    environment.push_back(nullptr);
    // The program's own file by its name (so that it keeps its name among the processes); after
    // an upgrade that replaced it, the new one.
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(length > 0 ? size_t(length) : 0);
    if (const std::string deleted = " (deleted)"; self.size() > deleted.size() && self.ends_with(deleted))
        self.resize(self.size() - deleted.size());
    if (!self.empty())
        ::execve(self.c_str(), arguments.data(), environment.data());
    ::execve("/proc/self/exe", arguments.data(), environment.data());
    const int failed = errno;
    const QByteArray line = QByteArray("orvana: could not start again in the machine's new mode: ") + std::strerror(failed)
        + " (start Orvana again from the menu)\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return 1;
#endif
}

namespace {

int run(int argc, char* argv[], int handedLock, bool startHidden, NextRun& next)
{
    preferX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvana"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes, tips and lists in the controls' own face: one family of fonts loaded, not two.
    QApplication::setFont(defaultControlFont());
    quitOnTerminationSignals([] { QCoreApplication::exit(0); });

    // On a machine switched to the bell service, the service rings the bell: this program opens
    // no port and runs no bell. Its window shows the service's bell instead (where the platform
    // has a system bus; elsewhere it says so and ends).
    const MachineModeReading mode = readMachineMode();
    if (!mode.problem.isEmpty())
        logLine(mode.problem);
#ifdef Q_OS_WIN
    if (mode.mode == MachineMode::Service) {
        logLine(bellRunByServiceNotice());
        if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
            QMessageBox::information(nullptr, QStringLiteral("Orvana"), bellRunByServiceNotice());
        return 0;
    }
#endif

    RealTimerDriver windowTimers; // the panel slides
    QtMessageBoxes messages;
#ifdef Q_OS_WIN
    QtTrayIcon tray;
#else
    DesktopTrayIcon tray(Texts::trayMenuShowWindow(), Texts::trayMenuToday(), Texts::trayMenuExit());
#endif
    SingleInstance instance(QStringLiteral("orvana"));
    instance.adopt(handedLock); // started again in place: the lock stays this program's
    RunningCopyDoor door(RunningCopyDoor::pathBeside(instance.lockPath()));
    UserDesktop session(instance, door);
    Platform platform { windowTimers, messages, tray, session };

    TrayWindow trayWindow(platform);
    if (!trayWindow.Load())
        return 0;
    QObject::connect(&door, &RunningCopyDoor::showWanted, &trayWindow, &TrayWindow::bringBack);

#ifndef Q_OS_WIN
    if (mode.mode == MachineMode::Service) {
        // The service's face: the service's user is the one it believes (no such user: none).
        logLine(Texts::showsTheService());
        const std::optional<uint> serviceUid = RemoteBell::serviceUserId();
        if (!serviceUid)
            logLine(QStringLiteral("the bell service's user orvanad does not exist on this machine"));
        // A connection of its own each time: a system bus that goes (its daemon restarted) is
        // connected to again when it is back.
        int connections = 0;
        RemoteBell bell(
            [&connections] {
                return QDBusConnection::connectToBus(QDBusConnection::SystemBus,
                                                     QStringLiteral("orvana-face-%1").arg(++connections));
            },
            serviceUid.value_or(uint(-1)));
        RemoteFace face(trayWindow, bell);
        // A held button is let go on the way out, whatever the way.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { trayWindow.mainWindow()->endHeldPresses(); });

        // Switched back to the desktop program: this window becomes the bell, but only once the
        // service no longer answers (`service off` stops it before it writes the mode), so that
        // the bell never rings from both. A mode that says the desktop beside a service that
        // still runs is said once, and waited out.
        MachineModeWatch modeWatch(MachineMode::Service, mode.path);
        bool desktopWanted = false;
        bool waitSaid = false;
        const auto followMode = [&] {
            if (!desktopWanted)
                return;
            const RemoteBell::Reach reach = bell.reach();
            if (reach == RemoteBell::Reach::Away || reach == RemoteBell::Reach::Impostor) {
                goOnInMode(next, MachineMode::Desktop, trayWindow.mainWindow());
            } else if (!waitSaid && reach == RemoteBell::Reach::Reached) {
                waitSaid = true;
                logLine(QStringLiteral("the machine's mode file says desktop, but the bell service still runs: this "
                                       "window shows it until it stops"));
            }
        };
        QObject::connect(&modeWatch, &MachineModeWatch::settledOn, &app, [&](MachineMode settled) {
            desktopWanted = settled == MachineMode::Desktop;
            waitSaid = false;
            followMode();
        });
        QObject::connect(&bell, &RemoteBell::reachChanged, &app, followMode);
        face.start(!startHidden);
        const int status = app.exec();
        if (next.again)
            next.lock = instance.keepAcrossExec();
        return status;
    }
#endif

    const std::unique_ptr<SettingsStore> store = makeUserSettingsStore();
    ProcessCommandStarter commands;

    // The record of what rang, beside the user's other state (record.h), written on a thread of
    // its own; a record that cannot be written is said once, and the bell rings on.
    QThread recordThread;
    recordThread.setObjectName(QStringLiteral("record"));
    QObject recordContext;
    recordContext.moveToThread(&recordThread);
    recordThread.start(QThread::LowPriority);
    std::unique_ptr<record::RecordWriter> recordWriter;
    QMetaObject::invokeMethod(
        &recordContext, [&] { recordWriter = std::make_unique<record::RecordWriter>(record::desktopRecordPath()); },
        Qt::BlockingQueuedConnection);
    QObject::connect(recordWriter.get(), &record::RecordWriter::failed, &app, [&session](const QString& why) {
        logLine(record::writeFailedText(why));
        session.announce(QStringLiteral("Orvana"), record::writeFailedText(why));
    });
    QObject::connect(recordWriter.get(), &record::RecordWriter::recovered, &app,
                     [] { logLine(QStringLiteral("the record of what rang is written again")); });

    QThread bellThread;
    bellThread.setObjectName(QStringLiteral("bell"));
    QObject bellContext; // runs work on the bell's thread
    bellContext.moveToThread(&bellThread);
    bellThread.start(QThread::HighPriority);
    std::unique_ptr<BellThreadParts> bell;
    QMetaObject::invokeMethod(
        &bellContext, [&] { bell = std::make_unique<BellThreadParts>(commands, *store, *recordWriter); },
        Qt::BlockingQueuedConnection);
    // A real-time priority for the bell's thread alone, asked of the machine's broker where it
    // runs; without one, or refused, the bell rings at normal priority as it always did.
    QMetaObject::invokeMethod(&bellContext, [] {
        realtime::RealtimeKitBroker broker;
        const realtime::Asked asked = realtime::askBroker(broker, realtime::currentThreadId(), realtime::limitRtTime);
        if (asked.outcome == realtime::AskOutcome::Refused)
            logLine(QStringLiteral("the bell's thread stays at normal priority: ") + asked.refused);
    });
    if (const std::optional<realtime::LockFolder> lock = realtime::serialLockFolder(); lock && !lock->inMemory)
        logLine(QStringLiteral("the serial port's lock folder %1 is not in memory (tmpfs): each ring waits for the disk "
                               "to take its lock file")
                    .arg(lock->path));

    // The desktop session ending, SIGTERM, the exit button, or any other way out of the event
    // loop: a held button is let go, the bell ends off, and the bell's thread is stopped.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        trayWindow.mainWindow()->endHeldPresses();
        QMetaObject::invokeMethod(
            &bellContext,
            [&] {
                bell->core.forceLineOff();
                bell.reset();
            },
            Qt::BlockingQueuedConnection);
        bellThread.quit();
        bellThread.wait();
        // The record's last entries written, then its writer gone.
        QMetaObject::invokeMethod(&recordContext, [&] { recordWriter.reset(); }, Qt::BlockingQueuedConnection);
        recordThread.quit();
        recordThread.wait();
    });

    // Switched to the service while it runs: the bell is the service's from now on. This
    // program lets go of it the usual way out (a held button let go, the line off, the port
    // closed, the bell's thread ended) and goes on as the service's face; on Windows, where
    // there is no face, it ends, saying why.
    MachineModeWatch modeWatch(MachineMode::Desktop, mode.path);
    QObject::connect(&modeWatch, &MachineModeWatch::settledOn, &app, [&](MachineMode settled) {
        if (settled != MachineMode::Service)
            return;
#ifdef Q_OS_WIN
        logLine(bellRunByServiceNotice());
        session.announce(QStringLiteral("Orvana"), bellRunByServiceNotice());
        QCoreApplication::exit(0);
#else
        goOnInMode(next, MachineMode::Service, trayWindow.mainWindow());
#endif
    });

    // Today's bells, read from the record on the record's thread (with the entries that wait
    // for the file): a slow disk never holds the window, which says it is reading meanwhile.
    trayWindow.mainWindow()->setTodayBells(std::make_unique<record::TodayBells>(
        [&recordContext, &recordWriter](const QDateTime& since, bool, const record::TodayBells::Done& done) {
            QMetaObject::invokeMethod(
                &recordContext,
                [&recordWriter, since, done] {
                    if (recordWriter)
                        done(record::fetchedOf(recordWriter->read(since, -1), recordWriter->file().path()));
                },
                Qt::QueuedConnection);
        },
        windowTimers.clock()));
    startBell(trayWindow, bell->core, !startHidden);
    // A shutdown that failed and a bell found late or missed also go to the log, as the window
    // says them.
    QObject::connect(&bell->core, &BellController::shutdownFailed, &bellContext,
                     [](const CommandOutcome& outcome, bool) {
                         const QString message = Texts::shutdownFailed(outcome);
                         logLine(outcome.errorText.isEmpty() ? message
                                                             : message + QStringLiteral(" (") + outcome.errorText + QLatin1Char(')'));
                     });
    QObject::connect(&bell->core, &BellController::unseenSecondsFound, &bellContext, [](const UnseenSeconds& found) {
        for (const QString& line : Texts::unseenNotice(found).split(QLatin1Char('\n')))
            logLine(line);
    });
    const int status = app.exec();
    if (next.again)
        next.lock = instance.keepAcrossExec();
    return status;
}

} // namespace
