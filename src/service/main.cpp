// orvanad: the bell service. The same core as the desktop program (the schedule, the clock tick,
// the ring cycle, the bell line, the port checks, the shutdown countdown), with no window, as a
// system service: it rings whether or not anyone is logged in.
//
// It takes its folders from STATE_DIRECTORY (its store) and RUNTIME_DIRECTORY, and the system
// bus from DBUS_SYSTEM_BUS_ADDRESS (or the usual socket), as systemd and D-Bus hand them over,
// so that a test or an administrator can run it anywhere. It rings only once it holds its name
// on the bus (so two of them never ring one bell), and it ends when it loses the bus, so that
// systemd starts it again.
//
// Threads: the main thread waits for signals and watches the bus; the bell runs on a thread of
// its own, which alone takes a real-time priority (within the unit's LimitRTPRIO=, its memory
// locked within LimitMEMLOCK=); the bus's callers are served on a third, at normal priority, so
// that a caller flooding the bus is never served at the bell's priority; the record of what rang is written (and read for callers) on a fourth, so
// that no disk ever delays a bell.
#include "platform/line_guard.h"
#include "platform/machine_mode.h"
#include "platform/realtime_thread.h"
#include "record/record_text.h"
#include "record/record_writer.h"
#include "service/bell_side.h"
#include "service/bus_front.h"
#include "service/service_log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace orvana;

namespace {

constexpr int kExitUsage = 64;       // EX_USAGE
constexpr int kExitUnavailable = 69; // EX_UNAVAILABLE: no bus, or the name is another's
constexpr int kExitConfig = 78;      // EX_CONFIG: no folders

// The first of the folders systemd hands over (it joins several with colons).
QString folderFrom(const char* variable)
{
    return qEnvironmentVariable(variable).section(QLatin1Char(':'), 0, 0);
}

const char kUsage[] = "usage: orvanad [--admin-group GROUP]\n"
                      "  The bell service. Its store is $STATE_DIRECTORY/settings.ini, its record of what rang\n"
                      "  $STATE_DIRECTORY/record.jsonl (each entry also on standard error), its runtime files are\n"
                      "  in $RUNTIME_DIRECTORY, its bus is the system bus (DBUS_SYSTEM_BUS_ADDRESS).\n"
                      "  --admin-group GROUP  members may change the schedule and the port (default: orvana)\n";

} // namespace

int main(int argc, char* argv[])
{
    LineGuard::install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanad"));

    QString adminGroup = QStringLiteral("orvana");
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--admin-group") && i + 1 < args.size() && !args[i + 1].isEmpty()) {
            adminGroup = args[++i];
        } else if (args[i] == QStringLiteral("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return kExitUsage;
        }
    }

    ServiceFolders folders { folderFrom("STATE_DIRECTORY"), folderFrom("RUNTIME_DIRECTORY") };
    for (const QString& folder : { folders.state, folders.runtime }) {
        if (folder.isEmpty() || !QDir(folder).exists() || QDir::isRelativePath(folder)) {
            serviceLog(record::Priority::Error, QStringLiteral("STATE_DIRECTORY and RUNTIME_DIRECTORY must name folders that exist "
                                      "(systemd makes them from StateDirectory= and RuntimeDirectory=)"));
            return kExitConfig;
        }
    }

    // A machine in the desktop mode has its bell rung by the desktop program: the service, if
    // started there, rings nothing (one bell never rings twice).
    const MachineModeReading mode = readMachineMode();
    if (!mode.problem.isEmpty())
        serviceLog(record::Priority::Warning, mode.problem);
    if (mode.mode != MachineMode::Service) {
        serviceLog(record::Priority::Notice, QStringLiteral("the machine is in the desktop mode (%1): the bell is the desktop program's, and "
                                  "the service rings nothing; `orvanactl service on` switches it")
                       .arg(mode.path));
        return 0;
    }

    bus::registerTypes();
    QDBusConnection connection = QDBusConnection::systemBus();
    if (!connection.isConnected()) {
        serviceLog(record::Priority::Error, QStringLiteral("no system bus: ") + connection.lastError().message());
        return kExitUnavailable;
    }

    quitOnTerminationSignals([] { QCoreApplication::exit(0); });

    // The record's thread, and its writer made there: each entry is also said on standard error,
    // with its priority, for the journal; a record that cannot be written is said there and in
    // the state.
    QThread recordThread;
    recordThread.setObjectName(QStringLiteral("record"));
    QObject recordContext;
    recordContext.moveToThread(&recordThread);
    recordThread.start(QThread::LowPriority);
    std::unique_ptr<record::RecordWriter> recordWriter;
    QMetaObject::invokeMethod(
        &recordContext,
        [&] {
            recordWriter = std::make_unique<record::RecordWriter>(folders.recordPath(), record::Limits {}, [](const record::Entry& entry) {
                serviceLog(record::priorityOf(entry), QStringLiteral("record: ") + record::entryText(entry));
            });
        },
        Qt::BlockingQueuedConnection);

    // The bell's thread, and its parts made there.
    QThread bellThread;
    bellThread.setObjectName(QStringLiteral("bell"));
    QObject bellContext;
    bellContext.moveToThread(&bellThread);
    bellThread.start(QThread::HighPriority);
    std::unique_ptr<BellSide> bell;
    QMetaObject::invokeMethod(
        &bellContext, [&] { bell = std::make_unique<BellSide>(folders, recordWriter.get()); }, Qt::BlockingQueuedConnection);
    // Its priority raised once its parts are made (their pages are then locked with the rest);
    // refused, it rings at normal priority, as it did before, and says so once.
    QMetaObject::invokeMethod(
        &bellContext,
        [] {
            const realtime::SelfRaise raised = realtime::raiseThisThread();
            if (raised.refused.isEmpty())
                serviceLog(record::Priority::Info, QStringLiteral("the bell's thread runs at real-time priority %1, its memory locked")
                                                       .arg(raised.priority));
            else
                serviceLog(record::Priority::Warning,
                           QStringLiteral("the bell's edges may come late under load: %1").arg(raised.refused));
        },
        Qt::BlockingQueuedConnection);
    // The serial library writes a lock file at each open of the port, just before the line
    // goes on: in memory that costs nothing, on a disk it waits for the disk.
    if (const std::optional<realtime::LockFolder> lock = realtime::serialLockFolder(); lock && !lock->inMemory)
        serviceLog(record::Priority::Warning,
                   QStringLiteral("the serial port's lock folder %1 is not in memory (tmpfs): each ring waits for the disk to "
                                  "take its lock file")
                       .arg(lock->path));
    StateView* view = &bell->view();
    QObject::connect(recordWriter.get(), &record::RecordWriter::failed, view, [view](const QString& why) {
        serviceLog(record::Priority::Error, record::writeFailedText(why));
        view->setRecordFault(record::writeFailedText(why));
    });
    QObject::connect(recordWriter.get(), &record::RecordWriter::recovered, view, [view] {
        serviceLog(record::Priority::Notice, QStringLiteral("the record of what rang is written again"));
        view->setRecordFault({});
    });

    // The bus's callers' thread, at normal priority, and the front that serves them there.
    QThread busThread;
    busThread.setObjectName(QStringLiteral("bus"));
    QObject busContext;
    busContext.moveToThread(&busThread);
    busThread.start(QThread::NormalPriority);
    std::unique_ptr<BusFront> front;
    bool published = false;
    QMetaObject::invokeMethod(
        &busContext,
        [&] {
            front = std::make_unique<BusFront>(connection, bell.get(), recordWriter.get(), adminGroup);
            published = front->publish();
        },
        Qt::BlockingQueuedConnection);
    QObject::connect(&bell->view(), &StateView::stateChanged, front.get(), &BusFront::takeState);

    // The end, in an order that leaves no call half-way: the front takes no more calls; the bell
    // ends (its line off) with whatever work it still had; then the front goes, which the bell's
    // answers went to.
    const auto endAll = [&] {
        if (!bellThread.isRunning())
            return;
        QMetaObject::invokeMethod(&busContext, [&] { front->close(); }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(
            &bellContext,
            [&] {
                bell->stop();
                bell.reset();
            },
            Qt::BlockingQueuedConnection);
        bellThread.quit();
        bellThread.wait();
        // The record's last entries (the bell's end among them) and the reads under way done,
        // then the front that their answers go to, then the writer.
        QMetaObject::invokeMethod(&recordContext, [] {}, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(&busContext, [&] { front.reset(); }, Qt::BlockingQueuedConnection);
        busThread.quit();
        busThread.wait();
        QMetaObject::invokeMethod(&recordContext, [&] { recordWriter.reset(); }, Qt::BlockingQueuedConnection);
        recordThread.quit();
        recordThread.wait();
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, endAll);
    if (!published) {
        serviceLog(record::Priority::Error, QStringLiteral("could not put the bell's interface on the bus"));
        endAll();
        return kExitUnavailable;
    }

    // The name, before anything rings: a second service started by mistake rings nothing.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> name = connection.interface()->registerService(
        bus::serviceName(), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!name.isValid() || name.value() != QDBusConnectionInterface::ServiceRegistered) {
        serviceLog(record::Priority::Error, QStringLiteral("could not take the name %1 on the system bus: %2")
                       .arg(bus::serviceName(), name.isValid() ? QStringLiteral("another process holds it")
                                                               : name.error().message()));
        endAll();
        return kExitUnavailable;
    }

    QMetaObject::invokeMethod(&bellContext, [&] { bell->start(); }, Qt::QueuedConnection);

    // Without the bus no one can reach the bell: the service ends, and systemd starts it again.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, [&] {
        if (connection.isConnected())
            return;
        serviceLog(record::Priority::Error, QStringLiteral("the system bus is gone; ending"));
        QCoreApplication::exit(kExitUnavailable);
    });
    busWatch.start(1000);

    serviceLog(record::Priority::Info, QStringLiteral("started: store %1").arg(folders.storePath()));
    return app.exec();
}
