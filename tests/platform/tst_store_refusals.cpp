// The INI file store when the disk says no: a read-only folder (at the first start and at a
// save), a full disk, a folder in the file's place, a file that cannot be read or written. Each
// save it refuses says why, and the file on disk stays byte for byte what it was; with the
// schedule on top, a second save once the fault is mended stores what the user saved, and a
// damaged file copied aside is told once.
//
// Read-only and full file systems are made for real, as a small tmpfs in a mount namespace of
// a child process: the mount goes with the child, and root cannot write through it either.
#include "core/schedule/schedule.h"
#include "platform/ini_settings_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvana;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// In a child process, where QVERIFY cannot report: a failed expectation is printed and fails
// the child.
bool expect(bool ok, const char* what)
{
    if (!ok)
        qWarning("expected: %s", what);
    return ok;
}

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

enum ChildResult { Passed = 0, Failed = 1, NoNamespace = 77 };

// Runs `check` in a child process that has a mount namespace of its own, with a fresh tmpfs
// (mounted with `options`) on `dir`. An unprivileged user gets root in a user namespace of its
// own first, where the system allows it.
ChildResult inOwnTmpfs(const QString& dir, const QByteArray& options, const std::function<bool()>& check)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            const QByteArray uid = QByteArray::number(::getuid());
            const QByteArray gid = QByteArray::number(::getgid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
                || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
                || !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
                ::_exit(NoNamespace);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) != 0)
            ::_exit(NoNamespace);
        ::_exit(check() ? Passed : Failed);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return Failed;
    return ChildResult(WEXITSTATUS(status));
}

bool makeReadOnly(const QString& dir, bool readOnly)
{
    return ::mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                   nullptr)
        == 0;
}

// Fills the file system of `dir` to the last byte.
bool fill(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    ssize_t n = 0;
    while ((n = ::write(fd, block.constData(), size_t(block.size()))) > 0) {
    }
    const bool full = n < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

// Every file in `dir`, hidden ones too (a temporary file left behind would show).
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kStored = "[Orvana]\nFirstStart=2026-01-05T07:30:00\n[Time]\nh1=9\nm1=00\n";

// A schedule as a first start would have stored it, period 2 at 8:00 and the rest "no".
QByteArray wholeSchedule(const QByteArray& extra = {})
{
    QByteArray out = "[Orvana]\nFirstStart=2026-01-05T07:30:00\n" + extra + "[Time]\n";
    for (int n = 1; n <= kShutdownSlot; ++n)
        out += "h" + QByteArray::number(n) + "=" + (n == 2 ? "8" : "no") + "\n";
    for (int n = 1; n <= kShutdownSlot; ++n)
        out += "m" + QByteArray::number(n) + "=" + (n == kShutdownSlot ? "no" : "00") + "\n";
    out += "[Number]\n";
    for (int n = 1; n <= kShutdownSlot; ++n)
        out += "number" + QByteArray::number(n) + "=" + (n == kShutdownSlot ? "0" : "1") + "\n";
    out += "[sond]\n";
    for (int n = 1; n <= kPeriods; ++n)
        out += "sond" + QByteArray::number(n) + "=1\n";
    return out;
}

} // namespace

class StoreRefusalsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;

private slots:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
    }

    // A disk that refuses: the save is refused whole and says why, the file (or the empty
    // folder) stays as it was, no temporary file is left, and what was readable still reads.
    void theDiskRefuses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("problem");
        QTest::newRow("read-only folder, the file there") << "read-only" << int(StoreProblem::ReadOnly);
        QTest::newRow("read-only folder, first start") << "read-only empty" << int(StoreProblem::ReadOnly);
        QTest::newRow("the store's folder to be made in a read-only one") << "read-only parent" << int(StoreProblem::ReadOnly);
        QTest::newRow("full disk") << "full" << int(StoreProblem::DiskFull);
    }
    void theDiskRefuses()
    {
        QFETCH(QString, kind);
        QFETCH(int, problem);
        const QString dir = m_tmp->path();
        const bool hasFile = kind == QLatin1String("read-only") || kind == QLatin1String("full");
        const QString path = kind == QLatin1String("read-only parent")
            ? dir + QStringLiteral("/kavro programmingqep/settings.ini")
            : dir + QStringLiteral("/settings.ini");
        const ChildResult result = inOwnTmpfs(dir, "size=64k,mode=0755", [&] {
            if (hasFile && !expect(writeBytes(path, kStored), "the store written"))
                return false;
            if (kind == QLatin1String("full") ? !expect(fill(dir), "the disk filled")
                                              : !expect(makeReadOnly(dir, true), "the folder made read-only"))
                return false;
            const QStringList before = filesIn(dir);
            IniSettingsStore store(path);
            bool ok = expect(store.readStatus().ok(), "the store reads");
            ok = expect(store.get(QStringLiteral("TIME"), QStringLiteral("h1")) == (hasFile ? "9" : ""), "h1 as stored") && ok;
            ok = expect(!store.save(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("10")), "the save refused") && ok;
            ok = expect(store.lastSaveStatus().problem == StoreProblem(problem), "the reason") && ok;
            ok = expect(!store.lastSaveStatus().systemText.isEmpty(), "the system's words") && ok;
            ok = expect(store.get(QStringLiteral("TIME"), QStringLiteral("h1")) == (hasFile ? "9" : ""), "h1 unchanged") && ok;
            ok = expect(filesIn(dir) == before, "no file added or taken away") && ok;
            if (hasFile)
                ok = expect(readBytes(path) == kStored, "the file byte for byte as it was") && ok;
            // And once the disk takes it again, the same store saves.
            if (kind == QLatin1String("full"))
                ok = expect(QFile::remove(dir + QStringLiteral("/filler")), "room made") && ok;
            else
                ok = expect(makeReadOnly(dir, false), "the folder writable again") && ok;
            ok = expect(store.save(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("10")), "the second save") && ok;
            ok = expect(store.lastSaveStatus().ok(), "no reason left") && ok;
            return expect(IniSettingsStore(path).get(QStringLiteral("TIME"), QStringLiteral("h1")) == "10", "stored") && ok;
        });
        if (result == NoNamespace)
            QSKIP("no mount namespace of our own here (neither root nor user namespaces)");
        QCOMPARE(result, Passed);
    }

    // Stores that are there but not as a file that can be read or written.
    void theFileRefuses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("save");
        QTest::newRow("a folder in the file's place") << "folder" << int(StoreProblem::NotAFile) << int(StoreProblem::NotAFile);
        QTest::newRow("no permission to read") << "unreadable" << int(StoreProblem::NoPermission) << int(StoreProblem::Unreadable);
        QTest::newRow("no permission to write") << "read-only" << int(StoreProblem::None) << int(StoreProblem::ReadOnly);
    }
    void theFileRefuses()
    {
        QFETCH(QString, kind);
        QFETCH(int, read);
        QFETCH(int, save);
        const QString path = m_tmp->filePath(QStringLiteral("settings.ini"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(writeBytes(path, kStored));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), kind == QLatin1String("unreadable") ? 0000 : 0444) == 0);
        }
        const auto check = [&] {
            IniSettingsStore store(path);
            bool ok = expect(store.readStatus().problem == StoreProblem(read), "the read status");
            ok = expect(!store.save(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("10")), "the save refused") && ok;
            return expect(store.lastSaveStatus().problem == StoreProblem(save), "the reason") && ok;
        };
        if (kind == QLatin1String("unreadable") && ::geteuid() == 0) {
            // Root reads every file: an unprivileged child tries it.
            QVERIFY(::chmod(QFile::encodeName(m_tmp->path()).constData(), 0755) == 0);
            const pid_t pid = ::fork();
            if (pid == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
                ::_exit(check() ? 0 : 1);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            QVERIFY(check());
        }
        if (kind == QLatin1String("folder"))
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(readBytes(path), kStored);
        QCOMPARE(filesIn(m_tmp->path()), QStringList { QStringLiteral("settings.ini") });
    }

    // The schedule on a folder that turns read-only while it runs: the refused save tells the
    // file's path and leaves it byte for byte; once writable, a second save of the same editor
    // stores what the user typed.
    void aSecondSaveStoresWhatTheUserTyped()
    {
        const QString dir = m_tmp->path();
        const QString path = dir + QStringLiteral("/settings.ini");
        const ChildResult result = inOwnTmpfs(dir, "size=64k,mode=0755", [&] {
            if (!expect(writeBytes(path, wholeSchedule()), "the store written"))
                return false;
            IniSettingsStore store(path);
            Schedule schedule(store);
            QSignalSpy reports(&schedule, &Schedule::storeReported);
            const auto report = [&](qsizetype i) { return reports.value(i).value(0).value<ScheduleReport>(); };
            schedule.Load();
            schedule.setHour(2, QStringLiteral("9"));
            schedule.setMinute(2, QStringLiteral("30"));
            schedule.setCount(2, QStringLiteral("3"));
            bool ok = expect(makeReadOnly(dir, true), "the folder made read-only");
            schedule.SaveSchedule();
            ok = expect(reports.size() == 1, "one report") && ok;
            ok = expect(report(0).notSaved.problem == StoreProblem::ReadOnly && report(0).location == path,
                        "it says not saved, why, and where")
                && ok;
            ok = expect(readBytes(path) == wholeSchedule(), "the file byte for byte as it was") && ok;
            ok = expect(schedule.boardText(2) == QStringLiteral("8:00:00"), "the board as stored") && ok;

            ok = expect(makeReadOnly(dir, false), "the folder writable again") && ok;
            schedule.SaveSchedule();
            ok = expect(reports.size() == 2 && report(1).isEmpty(), "the report withdrawn") && ok;
            IniSettingsStore reread(path);
            ok = expect(reread.get(QStringLiteral("Time"), QStringLiteral("h2")) == "9", "the hour saved") && ok;
            ok = expect(reread.get(QStringLiteral("Time"), QStringLiteral("m2")) == "30", "the minute saved") && ok;
            ok = expect(reread.get(QStringLiteral("Number"), QStringLiteral("number2")) == "3", "the count saved") && ok;
            ok = expect(filesIn(dir) == QStringList { QStringLiteral("settings.ini") }, "nothing beside the store") && ok;
            return expect(schedule.boardText(2) == QStringLiteral("9:30:00"), "the board as saved") && ok;
        });
        if (result == NoNamespace)
            QSKIP("no mount namespace of our own here (neither root nor user namespaces)");
        QCOMPARE(result, Passed);
    }

    // A damaged file is copied aside before it is first replaced, once, and the copy's path is
    // told once: by the save that replaced the file, not by one that was refused after the copy.
    void aDamagedCopyIsMadeAndToldOnce()
    {
        const QString path = m_tmp->filePath(QStringLiteral("settings.ini"));
        const QByteArray damaged = wholeSchedule("this line is no INI\n");
        QVERIFY(writeBytes(path, damaged));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        IniSettingsStore store(path);
        Schedule schedule(store);
        QSignalSpy reports(&schedule, &Schedule::storeReported);
        const auto report = [&](qsizetype i) { return reports.at(i).first().value<ScheduleReport>(); };
        schedule.Load();
        QCOMPARE(reports.size(), 0); // nothing replaced yet, nothing copied
        const auto copies = [&] {
            return QDir(m_tmp->path()).entryList({ QStringLiteral("settings.ini.damaged-*") }, QDir::Files);
        };

        schedule.SaveSchedule();
        QCOMPARE(reports.size(), 1);
        QVERIFY(!report(0).notSaved.ok());
        QCOMPARE(report(0).damagedCopy, QString());
        QCOMPARE(readBytes(path), damaged);
        QCOMPARE(copies().size(), 1);

        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        schedule.SaveSchedule();
        QCOMPARE(copies().size(), 1);
        const QString copy = m_tmp->filePath(copies().first());
        QCOMPARE(reports.size(), 2);
        ScheduleReport copied;
        copied.location = path;
        copied.damagedCopy = copy;
        QCOMPARE(report(1), copied); // the copy, and nothing else
        QCOMPARE(readBytes(copy), damaged);
        QVERIFY(!readBytes(path).contains("this line is no INI"));

        schedule.SaveSchedule();
        QCOMPARE(reports.size(), 2);
        QCOMPARE(copies().size(), 1);
    }
};

QTEST_GUILESS_MAIN(StoreRefusalsTest)
#include "tst_store_refusals.moc"
