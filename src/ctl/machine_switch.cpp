/*
 * Moves a schedule between store files and switches the machine between the desktop program and
 * the bell service. Export, import and switchOn share one path: readMovableFile checks and reads
 * the source, any refusal ends the command before its target is touched, and saveMoved writes the
 * result. Switching on also needs root, and goes in the order store, mode, systemd unit; switching
 * off stops the unit before it changes the mode. Each function tells its own messages and returns
 * the exit status.
 */
#include "ctl/machine_switch.h"

#include "ctl/ctl_texts.h"
#include "ctl/say.h"

#include "core/schedule/stored_schedule.h"
#include "texts/store_notice.h"
#include "texts/texts.h"
#include "platform/ini_settings_store.h"
#include "platform/machine_mode.h"
#include "platform/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orvana::ctl {

using namespace Status;

namespace {

const QString kUnit = QStringLiteral("orvanad.service");

// A command run to its end (systemctl): empty when it succeeded, else what went wrong.
QString runCommand(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // systemctl gives its reasons on standard error; merged, they are part of what readAll returns
    // below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10'000))
        return process.errorString();
    // After the time limit the process is killed and given up to five more seconds to end, so that
    // it is not still running when QProcess is destroyed.
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished(5'000);
        return QStringLiteral("%1 did not end within two minutes").arg(program);
    }
    const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    // The exit code means something only after a normal exit, so a crash is tested first. The
    // program's own words are preferred; a silent failure with code 3 gives "systemctl ended with
    // status 3".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("%1 ended with status %2").arg(program).arg(process.exitCode()) : said;
    return {};
}

bool isRoot()
{
    // The effective user counts, so this holds under sudo as well.
    return ::geteuid() == 0;
}

// The home of `user`, as the system's users say; empty when there is no such user.
QString homeOf(const QString& user)
{
    const QByteArray name = user.toLocal8Bit();
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // An unknown name is not an error for getpwnam_r: it returns 0 and leaves `found` null, hence
    // both tests. The strings of `entry` lie in `buffer`, so the home is turned into a QString
    // before the buffer goes.
    if (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QFile::decodeName(found->pw_dir);
}

// A store file as a save needs it: a plain file, or nothing yet. Empty: fine.
QString fileProblem(const QString& path, bool mustExist)
{
    struct stat st {};
    // stat follows links, so a link to a plain file passes, while a folder or a device is refused
    // below. A missing file is fine only where the save may create it; other errors, such as a
    // denied folder, are reported either way.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT && !mustExist)
            return {};
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode))
        return Texts::notAPlainFile();
    return {};
}

StoreDamage damageOf(IniSettingsStore& store)
{
    const IniSettingsStore::Damage d = store.damage();
    return { d.lineNumbers, d.lines, d.notText };
}

void tellNotices(const QStringList& notices)
{
    // A notice can hold several lines; each is passed to tell as its own entry, without the empty
    // ones.
    for (const QString& notice : notices)
        tell(notice.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

} // namespace

QString serviceStateDirectory()
{
    // An empty variable counts as unset, so the path never becomes a bare "/settings.ini".
    const QString set = qEnvironmentVariable("ORVANA_SERVICE_STATE_DIRECTORY");
    return set.isEmpty() ? QStringLiteral("/var/lib/orvana") : set;
}

QString serviceStorePath()
{
    return serviceStateDirectory() + QStringLiteral("/settings.ini");
}

// Sets `status` on each path: kAnswered exactly when `refusals` is empty, kUnreadable when the
// file is missing or not plain, kBadInput when its content is refused. Callers test `refusals` and
// then return `status` as it is.
MovedSchedule readMovableFile(const QString& path, int* status)
{
    MovedSchedule moved;
    if (const QString problem = fileProblem(path, true); !problem.isEmpty()) {
        moved.refusals << Texts::storeCannotBeRead(path, problem);
        *status = kUnreadable;
        return moved;
    }
    IniSettingsStore file(path);
    ReadOnlyStore reading(file);
    moved = readMovable(reading, damageOf(file));
    *status = moved.refusals.isEmpty() ? kAnswered : kBadInput;
    return moved;
}

int writeScheduleFile(const QString& file, const MovedSchedule& moved)
{
    // exists() follows links and is false for one that points nowhere, so the link itself is
    // tested too; an export does not write through it.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        tell({ Texts::exportFileExists(file) });
        return kBadInput;
    }
    IniSettingsStore target(file);
    const MoveOutcome outcome = saveMoved(target, moved);
    if (!outcome.saved) {
        tell({ Texts::notWritten(file, orvana::Texts::storeReason(outcome.status)) });
        return kNotSaved;
    }
    write(stdout, Texts::exported(file) + QLatin1Char('\n'));
    std::fflush(stdout);
    tellNotices(outcome.notices);
    return kAnswered;
}

int exportFromStore(const QString& file, bool serviceStore)
{
    int status = kAnswered;
    const QString from = serviceStore ? serviceStorePath() : IniSettingsStore::defaultPath();
    const MovedSchedule moved = readMovableFile(from, &status);
    if (!moved.refusals.isEmpty()) {
        tell(QStringList { Texts::exportRefused(from) } + moved.refusals);
        return status;
    }
    return writeScheduleFile(file, moved);
}

int importIntoUserStore(const QString& file)
{
    int status = kAnswered;
    const MovedSchedule moved = readMovableFile(file, &status);
    if (!moved.refusals.isEmpty()) {
        tell(QStringList { Texts::importRefused(file) } + moved.refusals);
        return status;
    }
    // The program holds the schedule it read; its next save would put it back.
    SingleInstance program(QStringLiteral("orvana"));
    // The source file was read before this, so a bad file gets its own reasons even while the
    // program runs. `program` stays in scope until the function returns, past the save.
    if (!program.tryAcquire()) {
        tell({ Texts::importRefused(file), Texts::programRuns() });
        return kNotNow;
    }
    const QString path = IniSettingsStore::defaultPath();
    // No store yet is accepted here, unlike for the source file: the save then makes the first
    // one.
    if (const QString problem = fileProblem(path, false); !problem.isEmpty()) {
        tell({ Texts::importRefused(file), Texts::storeCannotBeRead(path, problem) });
        return kUnreadable;
    }
    IniSettingsStore store(path);
    const MoveOutcome outcome = saveMoved(store, moved);
    if (!outcome.saved) {
        tell({ Texts::importRefused(file), Texts::notWritten(path, orvana::Texts::storeReason(outcome.status)) });
        return kNotSaved;
    }
    write(stdout, Texts::imported(file, path) + QLatin1Char('\n'));
    std::fflush(stdout);
    tellNotices(outcome.notices);
    return kAnswered;
}

int switchOn(const QString& user)
{
    if (!isRoot()) {
        tell({ Texts::needsRoot() });
        return kNotAllowed;
    }
    const MachineModeReading mode = readMachineMode();
    if (mode.mode == MachineMode::Service) {
        tell({ Texts::alreadyService(mode.path) });
        return kBadInput;
    }
    const QString home = homeOf(user);
    if (home.isEmpty()) {
        tell({ Texts::noSuchUser(user) });
        return kBadInput;
    }
    // Built from the named user's home, because the command runs as root and defaultPath() takes
    // no user. A home of /home/bell gives a file below /home/bell/.config.
    const QString from = home + QStringLiteral("/.config/") + SettingsStore::applicationName() + QStringLiteral("/settings.ini");
    int status = kAnswered;
    const MovedSchedule moved = readMovableFile(from, &status);
    if (!moved.refusals.isEmpty()) {
        tell(QStringList { Texts::switchRefused(user, from) } + moved.refusals);
        return status;
    }

    // The user's schedule and port into the service's store, in one durable step.
    const QString folder = serviceStateDirectory();
    // mkpath also succeeds when the folder is already there, so a second switch passes.
    if (!QDir().mkpath(folder)) {
        tell({ Texts::switchRefused(user, from), Texts::folderNotMade(folder) });
        return kNotSaved;
    }
    IniSettingsStore store(serviceStorePath());
    // The port and the first start travel as extra entries of the same save as the schedule. The
    // first start is added only when the service's store has none, so switching off and on again
    // keeps the earlier time.
    QList<SettingsStore::Entry> extra { { QStringLiteral("Orvana"), QStringLiteral("Port"), moved.port } };
    if (!store.contains(firstStartSection(), firstStartKey()))
        extra.append({ firstStartSection(), firstStartKey(), QDateTime::currentDateTime().toString(Qt::ISODate) });
    const MoveOutcome outcome = saveMoved(store, moved, extra);
    if (!outcome.saved) {
        tell({ Texts::switchRefused(user, from),
               Texts::notWritten(serviceStorePath(), orvana::Texts::storeReason(outcome.status)) });
        return kNotSaved;
    }

    // The mode first: the desktop programs that run stop their bells, and none starts one.
    QString error;
    // The store is already saved at this point, so the service finds its schedule as soon as it
    // starts.
    if (!writeMachineMode(MachineMode::Service, &error)) {
        tell({ Texts::modeNotWritten(mode.path, error) });
        return kNotSaved;
    }
    // `enable --now` starts the unit at once and also at later boots.
    if (const QString failed = runCommand(QStringLiteral("systemctl"), { QStringLiteral("enable"), QStringLiteral("--now"), kUnit });
        !failed.isEmpty()) {
        // Without the service nothing would ring: the machine goes back to the desktop program.
        QString back;
        // The second message tells which mode the machine was left in: back on the desktop
        // program, or the reason why the mode file could not be written. The status is
        // kUnavailable in both cases.
        const bool wentBack = writeMachineMode(MachineMode::Desktop, &back);
        tell({ Texts::serviceNotStarted(failed), wentBack ? Texts::backToDesktop() : Texts::modeNotWritten(mode.path, back) });
        return kUnavailable;
    }
    write(stdout, Texts::switchedOn(user, from, serviceStorePath()) + QLatin1Char('\n'));
    std::fflush(stdout);
    tellNotices(outcome.notices);
    return kAnswered;
}

// Undoes switchOn in the opposite order, service first and mode second. The schedule is not copied
// back to a user: the service's store stays where it is, and the closing message names it.
int switchOff()
{
    if (!isRoot()) {
        tell({ Texts::needsRoot() });
        return kNotAllowed;
    }
    // Only the path is used, for the message when writing fails. The mode is not tested, so on a
    // machine already in desktop mode the same steps run again.
    const MachineModeReading mode = readMachineMode();
    if (const QString failed = runCommand(QStringLiteral("systemctl"), { QStringLiteral("disable"), QStringLiteral("--now"), kUnit });
        !failed.isEmpty()) {
        // It may still run: the mode stays, so that no desktop program rings beside it.
        tell({ Texts::serviceNotStopped(failed) });
        return kUnavailable;
    }
    QString error;
    if (!writeMachineMode(MachineMode::Desktop, &error)) {
        tell({ Texts::modeNotWritten(mode.path, error) });
        return kNotSaved;
    }
    write(stdout, Texts::switchedOff(serviceStorePath()) + QLatin1Char('\n'));
    return kAnswered;
}

} // namespace orvana::ctl
