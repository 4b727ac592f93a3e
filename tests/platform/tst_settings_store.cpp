// The INI file behind the settings store: the case rule, what survives the program's writes,
// damaged and unusable files, edits made by hand, and crashes in the middle of a save.
#include "platform/ini_settings_store.h"

#include "core/schedule/schedule.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <functional>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvana;

namespace {

// Puts real files in a temporary directory, reads and saves them through IniSettingsStore, and
// compares the bytes left behind. Results are often read back by a second store, so that a check
// rests on the file and not on what the first store remembers. Tests share only the directory,
// which init() renews each time. Two tests need another process: one to lose root's rights, one to
// be killed while it saves. The last test puts a Schedule on top of the store and follows its days
// into the file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a check for
    // absence has to use QFile::exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates and rewrites the same file, so its mode stays. A failed check in here marks the test
// as failed but returns only from this helper.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The pattern begins with the plain file name, so the dot-named temporary files of a save do not
// match. The result is sorted by name, not by age.
QStringList damagedCopies(const QString& dir)
{
    return QDir(dir).entryList({ QStringLiteral("settings.ini.damaged-*") }, QDir::Files | QDir::Hidden, QDir::Name);
}

// Runs `check` without root's power to read any file: as root in a child process that has
// dropped to the unprivileged user "nobody", otherwise in this process. True when it passed.
bool runUnprivileged(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    // The child gets a copy of the memory, so what `check` captured by reference is still valid in
    // it, but nothing it changes comes back; only the exit status does.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t nobodyGroup = 65534;
        const uid_t nobody = 65534;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit status means something only after a normal exit; a child that died of a signal
    // counts as not passed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file as a person might write it, with things the program knows nothing about.
const QByteArray kHandWritten = "; written by the caretaker\n"
                                "[Orvana]\n"
                                "FirstStart=2026-01-05T07:30:00\n"
                                "\n"
                                "[Notes]\n"
                                "bell=the one in the hall\n"
                                "# a hash comment\n"
                                "[TIME]\n"
                                "H1=9\n"
                                "extra=keep me\n"
                                "[Number]\n"
                                "number1=5\n";

} // namespace

// Each test works on the one directory held by m_tmp. Replacing the pointer destroys the previous
// QTemporaryDir, which removes its directory with all that the test left there.
class SettingsStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString dir() const { return m_tmp->path(); }
    // Only a name: no file stands there until a test or a save creates one.
    QString path() const { return m_tmp->filePath(QStringLiteral("settings.ini")); }

private slots:
    // Qt Test calls this before each row of a table as well, so a row never meets the files of the
    // row before it.
    void init()
    {
        // A fresh directory for every test.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
    }

    void defaultPathFollowsXdgConfigHome_data()
    {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::newRow("set") << QByteArray("/srv/cfg") << QStringLiteral("/srv/cfg/kavro programmingqep/settings.ini");
        // A null array stands for a variable that is not set; the test tells the rows apart with
        // isNull().
        QTest::newRow("unset") << QByteArray() << home + QStringLiteral("/.config/kavro programmingqep/settings.ini");
        QTest::newRow("relative is ignored")
            << QByteArray("cfg") << home + QStringLiteral("/.config/kavro programmingqep/settings.ini");
    }
    void defaultPathFollowsXdgConfigHome()
    {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        // The old value is put back before the comparison, because a failed QCOMPARE returns at
        // once and would leave the changed variable to the tests that follow.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        if (xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg);
        const QString got = IniSettingsStore::defaultPath();
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(got, expected);
    }

    void namesMatchWithoutRegardToCase()
    {
        IniSettingsStore store(path());
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("h3"), QStringLiteral("10")));
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h3")), QStringLiteral("10"));
        QCOMPARE(store.get(QStringLiteral("time"), QStringLiteral("H3")), QStringLiteral("10"));
        // A later save under the other spelling replaces the value; the file keeps one section.
        QVERIFY(store.save(QStringLiteral("TIME"), QStringLiteral("H3"), QStringLiteral("11")));
        // A new store has nothing but the file to go by, so this shows that 11 was written and not
        // just remembered.
        QCOMPARE(IniSettingsStore(path()).get(QStringLiteral("Time"), QStringLiteral("h3")), QStringLiteral("11"));
        const QByteArray bytes = readBytes(path());
        // Lower-casing first catches a second section or key under either spelling, which a lookup
        // that ignores case would hide.
        QCOMPARE(bytes.toLower().count("[time]"), 1);
        QCOMPARE(bytes.toLower().count("h3="), 1);
    }

    void handWrittenNamesInAnyCaseAreFound()
    {
        writeBytes(path(), kHandWritten);
        IniSettingsStore store(path());
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h1")), QStringLiteral("9"));
        QCOMPARE(store.get(QStringLiteral("Time"), QStringLiteral("h1")), QStringLiteral("9"));
        QVERIFY(store.contains(QStringLiteral("orvana"), QStringLiteral("firststart")));
        // Written back under the program's spelling, into the hand-written section and line.
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("10")));
        const QByteArray bytes = readBytes(path());
        // The line keeps the spelling it had in the file, H1 under [TIME], although the save named
        // h1 under Time; only the value goes from 9 to 10.
        QVERIFY(bytes.contains("[TIME]\nH1=10\n"));
        QCOMPARE(bytes.toLower().count("h1="), 1);
    }

    void missingKeysAndSectionsReadEmpty()
    {
        IniSettingsStore absent(path());
        QVERIFY(absent.get(QStringLiteral("TIME"), QStringLiteral("h1")).isEmpty());
        QVERIFY(!absent.contains(QStringLiteral("TIME"), QStringLiteral("h1")));
        QVERIFY2(!QFile::exists(path()), "reading must not create the file");

        writeBytes(path(), kHandWritten);
        IniSettingsStore store(path());
        QVERIFY(store.get(QStringLiteral("TIME"), QStringLiteral("m1")).isEmpty());      // missing key
        QVERIFY(store.get(QStringLiteral("sond"), QStringLiteral("sond1")).isEmpty());   // missing section
        QVERIFY(store.get(QStringLiteral("Number"), QStringLiteral("number")).isEmpty()); // prefix only
        QVERIFY(!store.contains(QStringLiteral("sond"), QStringLiteral("sond1")));
        // A key written with an empty value exists and reads empty.
        QVERIFY(store.save(QStringLiteral("sond"), QStringLiteral("sond1"), QString()));
        // get() gives an empty string both for a missing key and for an empty value; contains() is
        // what tells them apart.
        QVERIFY(store.contains(QStringLiteral("sond"), QStringLiteral("sond1")));
        QVERIFY(store.get(QStringLiteral("sond"), QStringLiteral("sond1")).isEmpty());
    }

    void unknownContentSurvivesWrites()
    {
        writeBytes(path(), kHandWritten);
        IniSettingsStore store(path());
        // One call carries several entries. Two of them have a line in the file already, m1 has
        // only its section, and sond1 has neither.
        QVERIFY(store.save({ { QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("8") },
                             { QStringLiteral("Time"), QStringLiteral("m1"), QStringLiteral("00") },
                             { QStringLiteral("Number"), QStringLiteral("number1"), QStringLiteral("3") },
                             { QStringLiteral("sond"), QStringLiteral("sond1"), QStringLiteral("4") } }));
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("h2"), QStringLiteral("9")));
        const QByteArray bytes = readBytes(path());
        // Known keys change on their own line (H1 from 9 to 8, number1 from 5 to 3). New keys go
        // to the end of their section, so m1 and then h2 follow the unknown `extra`. A new section
        // goes to the end of the file after a blank line. Comments, the blank line and [Notes]
        // stay where they were.
        const QByteArray expected = "; written by the caretaker\n"
                                    "[Orvana]\n"
                                    "FirstStart=2026-01-05T07:30:00\n"
                                    "\n"
                                    "[Notes]\n"
                                    "bell=the one in the hall\n"
                                    "# a hash comment\n"
                                    "[TIME]\n"
                                    "H1=8\n"
                                    "extra=keep me\n"
                                    "m1=00\n"
                                    "h2=9\n"
                                    "[Number]\n"
                                    "number1=3\n"
                                    "\n"
                                    "[sond]\n"
                                    "sond1=4\n";
        QCOMPARE(bytes, expected);
        QVERIFY(damagedCopies(dir()).isEmpty());
    }

    // Files the program meets in the wild: each reads what it can; a file that cannot be parsed
    // is copied aside, byte for byte, before the first save replaces it with a clean one.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");

        QByteArray garbage;
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(20260302);
        for (int i = 0; i < 4096; ++i)
            garbage.append(char(random.bounded(256)));
        // The line break before [Time] lets the section start on a line of its own; the good lines
        // between two runs of garbage must still be found.
        QTest::newRow("binary garbage") << garbage + "\n[Time]\nh1=9\n" + garbage << true;
        QTest::newRow("invalid UTF-8") << QByteArray("[Time]\nh1=9\nh2=1\xff\xfe\xc0\n[sond]\nsond1=\xed\xa0\x80\n") << true;
        // The length is given because a plain C string would end at the first NUL; the 26 bytes
        // taken hold both NULs.
        QTest::newRow("NUL bytes") << QByteArray("[Time]\nh1=9\nh2\0=5\n[Num\0ber]\n", 26) << true;
        // The x's form a single line of 10485760 bytes without an equals sign. It has to be passed
        // over, and h1 before it still read.
        QTest::newRow("10 MB") << QByteArray("[Time]\nh1=9\n") + QByteArray(10 * 1024 * 1024, 'x') << true;
        QTest::newRow("line that is not INI") << QByteArray("[Time]\nh1=9\nthis is no setting\n[broken\n") << true;
        // A last line without its line break is a whole setting, and the save that follows must
        // not run m1 into it.
        QTest::newRow("no trailing newline") << QByteArray("[Time]\nh1=9") << false;
        // The carriage return belongs to the line end: h1 must read as 9, without a trailing
        // control character.
        QTest::newRow("CRLF") << QByteArray("[Time]\r\nh1=9\r\n[Number]\r\nnumber1=5\r\n") << false;
        // The last one wins, across sections whose names differ only in case: h1 goes from 7 to 8
        // and then to 9 in [time].
        QTest::newRow("duplicate keys and sections")
            << QByteArray("[Time]\nh1=7\nh1=8\n[Number]\nnumber1=5\n[time]\nh1=9\n") << false;
        // The h1=5 that stands in no section must not be taken for the h1 of [Time].
        QTest::newRow("key before any section") << QByteArray("h1=5\n[Time]\nh1=9\n") << false;
        QTest::newRow("byte order mark and blanks") << QByteArray("\xEF\xBB\xBF  [ Time ]  \n  h1 = 9  \n") << false;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, damaged);
        writeBytes(path(), content);

        IniSettingsStore store(path());
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h1")), QStringLiteral("9"));
        QCOMPARE(store.isDamaged(), damaged);
        QCOMPARE(readBytes(path()), content); // reading changes nothing

        // Saves a key that no row contains, so h1 in the new file can only come from what was read
        // out of the old one.
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("m1"), QStringLiteral("30")));
        const QStringList copies = damagedCopies(dir());
        if (damaged) {
            QCOMPARE(copies.size(), 1);
            QCOMPARE(m_tmp->filePath(copies.first()), store.damagedCopyPath());
            QVERIFY(readBytes(store.damagedCopyPath()) == content);
        } else {
            QVERIFY2(copies.isEmpty(), qPrintable(copies.join(QLatin1Char(' '))));
        }

        // The new file is clean and holds what was readable plus the new value.
        const QByteArray written = readBytes(path());
        // Starts as true, so that the check below passes only if parse() itself clears it.
        bool stillDamaged = true;
        IniSettingsStore::parse(written, &stillDamaged);
        QVERIFY(!stillDamaged);
        QVERIFY(!written.contains('\0'));
        // One run of garbage alone is 4096 bytes, so this fails if a run, or the 10 MB line, was
        // carried over whole.
        QVERIFY(written.size() < 4096);
        IniSettingsStore reread(path());
        QCOMPARE(reread.get(QStringLiteral("TIME"), QStringLiteral("h1")), QStringLiteral("9"));
        QCOMPARE(reread.get(QStringLiteral("TIME"), QStringLiteral("m1")), QStringLiteral("30"));
        QVERIFY(!reread.isDamaged());
    }

    // A file damaged again (by hand, while the program runs) is copied aside again.
    void everyDamageIsCopiedAside()
    {
        writeBytes(path(), "[Time]\nh1=9\nfirst damage\n");
        IniSettingsStore store(path());
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h1")), QStringLiteral("9"));
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("h2"), QStringLiteral("10")));
        const QString firstCopy = store.damagedCopyPath();
        QCOMPARE(readBytes(firstCopy), QByteArray("[Time]\nh1=9\nfirst damage\n"));

        // The first save has already cleaned the file, so the only damage now is the line added
        // here; the store has to notice it although it read the file before.
        const QByteArray second = readBytes(path()) + "second damage\n";
        writeBytes(path(), second);
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("h3"), QStringLiteral("11")));
        const QStringList copies = damagedCopies(dir());
        QCOMPARE(copies.size(), 2);
        // The second copy needs a name of its own even when it follows the first closely;
        // otherwise it would overwrite the first, which is checked below.
        QVERIFY(store.damagedCopyPath() != firstCopy);
        QCOMPARE(readBytes(store.damagedCopyPath()), second);
        QCOMPARE(readBytes(firstCopy), QByteArray("[Time]\nh1=9\nfirst damage\n"));
        QVERIFY(!readBytes(path()).contains("damage"));
    }

    // Stores that cannot be used: nothing crashes, every key reads empty or as it can, and a
    // save reports failure and leaves everything as it was.
    void unusableStores_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("directory in place") << QStringLiteral("directory");
        QTest::newRow("file without write permission") << QStringLiteral("read-only");
        QTest::newRow("directory without write permission") << QStringLiteral("read-only dir");
        QTest::newRow("file that cannot be read") << QStringLiteral("unreadable");
    }
    void unusableStores()
    {
        QFETCH(QString, kind);
        const QString file = path();
        const QByteArray content = "[Time]\nh1=9\n";
        const QString sub = m_tmp->filePath(QStringLiteral("sub"));
        QString target = file;
        if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("read-only")) {
            writeBytes(file, content);
            // Replacing a file by a rename needs write permission on the directory only, which is
            // there. The save must therefore heed the mode of the file itself, also when the test
            // runs as root, for whom the mode forbids nothing.
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        } else if (kind == QLatin1String("read-only dir")) {
            QVERIFY(QDir().mkpath(sub));
            target = sub + QStringLiteral("/settings.ini");
            writeBytes(target, content);
            // The file itself stays writable; what is refused is making or renaming an entry in
            // its directory. The separate subdirectory keeps the test's main directory writable.
            QVERIFY(::chmod(QFile::encodeName(sub).constData(), 0555) == 0);
        } else {
            writeBytes(file, content);
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0000) == 0);
        }
        if (::geteuid() == 0 && kind == QLatin1String("read-only dir"))
            QSKIP("root writes into a directory without write permission; nothing to refuse there");
        const bool unreadable = kind == QLatin1String("unreadable");
        // QTemporaryDir creates its directory for the owner alone, so without this the child would
        // fail at the directory and never get to the file.
        if (unreadable && ::geteuid() == 0) // the unprivileged child must be able to reach the file
            QVERIFY(::chmod(QFile::encodeName(dir()).constData(), 0755) == 0);

        // In these two rows only the writing is blocked, so h1 still reads 9; in the other two it
        // reads empty.
        const bool readable = kind == QLatin1String("read-only") || kind == QLatin1String("read-only dir");
        // Returns a bool and uses no Qt Test macros, because it may run in a forked child, where a
        // recorded failure would be lost to the parent. The warnings say which step went wrong.
        const auto check = [&] {
            IniSettingsStore store(target);
            const QString h1 = store.get(QStringLiteral("TIME"), QStringLiteral("h1"));
            if (h1 != (readable ? QStringLiteral("9") : QString())) {
                qWarning("h1 read as '%s'", qPrintable(h1));
                return false;
            }
            if (store.save(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("10"))) {
                qWarning("save reported success");
                return false;
            }
            // What a failed save leaves behind is what was there.
            if (store.get(QStringLiteral("TIME"), QStringLiteral("h1")) != (readable ? QStringLiteral("9") : QString())) {
                qWarning("the failed save changed what is read");
                return false;
            }
            return true;
        };
        // Root reads every file: the unreadable file is tried by an unprivileged process.
        QVERIFY(unreadable ? runUnprivileged(check) : check());
        if (kind == QLatin1String("directory")) {
            QVERIFY(QFileInfo(file).isDir());
        } else {
            QCOMPARE(readBytes(target), content); // (read back as the owner, or as root)
            QVERIFY(damagedCopies(QFileInfo(target).absolutePath()).isEmpty());
        }
        // Hidden files are counted because temporary files start with a dot. Only settings.ini may
        // be there, or no file at all where a directory has taken its name.
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
                 kind == QLatin1String("directory") ? 0 : 1); // no temporary file left behind
        ::chmod(QFile::encodeName(sub).constData(), 0755);
    }

    // Edits made by hand (or by another tool) while the program runs are seen by the next get,
    // however soon after the program's own save they come.
    void editsByHandAreSeen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten in place, same size") << QStringLiteral("in place");
        // Size and modification time both stay as they were, so a store that compares only those
        // two would go on answering 8.
        QTest::newRow("rewritten in place, time stamp kept") << QStringLiteral("in place, old time");
        QTest::newRow("replaced by another file") << QStringLiteral("rename");
        QTest::newRow("appended") << QStringLiteral("append");
        QTest::newRow("deleted") << QStringLiteral("delete");
    }
    void editsByHandAreSeen()
    {
        QFETCH(QString, how);
        IniSettingsStore store(path());
        QVERIFY(store.save({ { QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("8") },
                             { QStringLiteral("Time"), QStringLiteral("h2"), QStringLiteral("9") } }));
        // Makes the store read the file before the edit, so that an outdated answer afterwards
        // would show up as 8.
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h1")), QStringLiteral("8"));

        // What is expected after the edit: h1 is 7 unless the file is deleted, and h3 is empty
        // unless the edit appends it.
        QString h1 = QStringLiteral("7"), h3;
        if (how.startsWith(QLatin1String("in place"))) {
            // Taken before the write, which changes the modification time that one row has to
            // restore.
            struct stat before {};
            QVERIFY(::stat(QFile::encodeName(path()).constData(), &before) == 0);
            QFile f(path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // One digit replaces another, so the length is unchanged and writing from the start
            // covers the old content exactly, with no truncation.
            bytes.replace("h1=8", "h1=7");
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), bytes.size());
            f.close();
            if (how.endsWith(QLatin1String("old time"))) { // as a copy that keeps time stamps does
                // utimensat expects the access time first and the modification time second.
                const struct timespec times[2] = { before.st_atim, before.st_mtim };
                QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0) == 0);
            }
        } else if (how == QLatin1String("rename")) {
            // Made in the same directory, so that the rename stays within one file system and puts
            // a different file under the old name in one step.
            const QString other = m_tmp->filePath(QStringLiteral("other.ini"));
            writeBytes(other, "[TIME]\nh1=7\nh2=9\n");
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path()).constData()) == 0);
        } else if (how == QLatin1String("append")) {
            QFile f(path());
            QVERIFY(f.open(QIODevice::Append));
            // The line h1=7 lands in the same section after h1=8 and overrides it, since the last
            // of two equal keys counts.
            f.write("h3=12\nh1=7\n");
            h3 = QStringLiteral("12");
        } else {
            // With the file gone, h1 must read empty, and the save of h4 below must not bring the
            // old values back.
            QVERIFY(QFile::remove(path()));
            h1.clear();
        }
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h1")), h1);
        QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h3")), h3);
        // The next save builds on the edited file, not on what was read before.
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("h4"), QStringLiteral("11")));
        IniSettingsStore reread(path());
        QCOMPARE(reread.get(QStringLiteral("TIME"), QStringLiteral("h1")), h1);
        QCOMPARE(reread.get(QStringLiteral("TIME"), QStringLiteral("h3")), h3);
        QCOMPARE(reread.get(QStringLiteral("TIME"), QStringLiteral("h4")), QStringLiteral("11"));
    }

    // Temporary files of saves cut short by a crash are cleared away by a later save, but not
    // one young enough to belong to a save under way.
    void leftoversOfCutSavesAreRemoved()
    {
        // Both names have the form of a save's temporary file: a dot, the file's name and six more
        // characters. Only their age differs.
        const QString old = m_tmp->filePath(QStringLiteral(".settings.ini.Ab12Cd"));
        const QString young = m_tmp->filePath(QStringLiteral(".settings.ini.Ef34Gh"));
        writeBytes(old, "[Time]\nh1=");
        writeBytes(young, "[Time]\nh1=");
        // The old file is set back 120 seconds; the young one keeps the time of its writing just
        // above.
        const struct timespec twoMinutesAgo[2] = { { ::time(nullptr) - 120, 0 }, { ::time(nullptr) - 120, 0 } };
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), twoMinutesAgo, 0) == 0);

        IniSettingsStore store(path());
        QVERIFY(store.save(QStringLiteral("Time"), QStringLiteral("h1"), QStringLiteral("8")));
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(young));
        // The two are settings.ini and the young temporary file; a temporary file left by this
        // save would make three.
        QCOMPARE(QDir(dir()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A process killed in the middle of its saves never leaves a file that is empty, half
    // written or unreadable: every key holds the value of one whole save.
    void killedWhileSavingLeavesWholeFile()
    {
        // This text is no part of the batches, so it must still open the file, byte for byte,
        // after each kill.
        const QByteArray start = "; kept through every save\n[Notes]\nbell=hall\n";
        writeBytes(path(), start);
        // All 50 entries of a batch carry the same number, so a file that mixes two saves shows up
        // as two different values.
        const auto batch = [](int round) {
            QList<SettingsStore::Entry> list;
            for (int n = 1; n <= 25; ++n) {
                list.append({ QStringLiteral("Time"), QStringLiteral("h%1").arg(n), QString::number(round) });
                list.append({ QStringLiteral("Number"), QStringLiteral("number%1").arg(n), QString::number(round) });
            }
            return list;
        };
        // Gives the file a complete round 0, so that the first child may be killed before its
        // first save is done and h1 still reads as a number.
        IniSettingsStore(path()).save(batch(0));

        QRandomGenerator random(7);
        int lastSeen = 0;
        for (int kill = 0; kill < 5; ++kill) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                IniSettingsStore store(path());
                // Has no end condition: the child leaves this loop only by being killed, and so
                // never goes on into the checks below. It starts one above the last round seen, so
                // the values can only grow.
                for (int round = lastSeen + 1;; ++round)
                    store.save(batch(round));
            }
            QVERIFY(pid > 0);
            // Waits 20 to 119 ms, so that the kills fall at different points of a save.
            QTest::qSleep(int(random.bounded(20, 120)));
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            // Makes sure the child was still running when the signal came and had not ended by
            // itself.
            QVERIFY(WIFSIGNALED(status));

            const QByteArray bytes = readBytes(path());
            bool damaged = true;
            IniSettingsStore::parse(bytes, &damaged);
            QVERIFY2(!damaged, bytes.left(200).constData());
            QVERIFY(bytes.startsWith(start));
            IniSettingsStore store(path());
            const QString round = store.get(QStringLiteral("TIME"), QStringLiteral("h1"));
            bool isNumber = false;
            const int value = round.toInt(&isNumber);
            // With 12 seen last, the child starts at 13. Killed before that save is complete, it
            // leaves 12, which is allowed; killed during round 15, it leaves 14 or 15. A lower
            // number would mean that a finished save was lost.
            QVERIFY2(isNumber && value >= lastSeen, qPrintable(round));
            for (int n = 1; n <= 25; ++n) {
                QCOMPARE(store.get(QStringLiteral("TIME"), QStringLiteral("h%1").arg(n)), round);
                QCOMPARE(store.get(QStringLiteral("Number"), QStringLiteral("number%1").arg(n)), round);
            }
            lastSeen = value;
        }
        // Without this the test would also pass if every child were killed before it had completed
        // a single save, and then it would have proved nothing.
        QVERIFY2(lastSeen > 0, "the killed writer never completed a save");
        qInfo("last completed round seen: %d", lastSeen);
    }

    // The days of the week on the file: a file that never chose days is saved to the very same
    // bytes; days chosen go under [Days] at its end and nothing else moves; a days value that is
    // no days (a hand edit) is copied aside with the file before a save replaces it.
    void daysOnTheFile()
    {
        {
            IniSettingsStore store(path());
            Schedule first(store);
            first.Load(); // the first start writes the default schedule
        }
        const QByteArray started = readBytes(path());
        QVERIFY(!started.isEmpty());
        {
            IniSettingsStore store(path());
            Schedule schedule(store);
            schedule.Load();
            // No days have been chosen yet, so this save must not add a [Days] section, not even
            // one that says every day.
            schedule.SaveSchedule();
            QCOMPARE(readBytes(path()), started);

            schedule.setDays(3, Days::mondayToFriday());
            schedule.SaveSchedule();
        }
        const QByteArray withDays = readBytes(path());
        // The new section comes after everything that was there, with a blank line before it.
        QCOMPARE(withDays, started + "\n[Days]\ndays3=Mon,Tue,Wed,Thu,Fri\n");

        QByteArray byHand = withDays;
        // The line is still a well-formed INI setting; only its value is no list of days, so it
        // takes the schedule to find the fault.
        byHand.replace("days3=Mon,Tue,Wed,Thu,Fri", "days3=Mon-Fry");
        writeBytes(path(), byHand);
        IniSettingsStore store(path());
        Schedule schedule(store);
        // Set up before Load(), because the report on the unreadable days is sent while loading.
        QSignalSpy told(&schedule, &Schedule::storeReported);
        const auto report = [&](qsizetype i) { return told.at(i).first().value<ScheduleReport>(); };
        schedule.Load();
        // Days that cannot be read count as every day.
        QCOMPARE(schedule.boardDays(3), Days::everyDay());
        QCOMPARE(told.size(), 1);
        QCOMPARE(report(0).daysNotRead,
                 (QList<ScheduleReport::DaysNotRead> { { 3, QStringLiteral("days3"), QStringLiteral("Mon-Fry") } }));
        QVERIFY(damagedCopies(dir()).isEmpty()); // read only, so far
        // The first 3 selects the key days3, the second is the weekday counted from Monday as 1,
        // so the file gets days3=Wed.
        schedule.setDays(3, Days::none().with(3, true));
        schedule.SaveSchedule();
        const QStringList copies = damagedCopies(dir());
        QCOMPARE(copies.size(), 1);
        // The copy must hold the hand-edited text Mon-Fry, which shows that it was taken before
        // the save replaced the file.
        QCOMPARE(readBytes(m_tmp->filePath(copies.first())), byHand);
        // Looks at the newest report, the one from the save; the first report came from loading,
        // when there was no copy yet.
        QCOMPARE(report(told.size() - 1).damagedCopy, m_tmp->filePath(copies.first()));
        QCOMPARE(readBytes(path()), started + "\n[Days]\ndays3=Wed\n");
        // The value in the file is readable again, so another save has nothing to put aside and
        // the number of copies stays at one.
        schedule.SaveSchedule();
        QCOMPARE(damagedCopies(dir()).size(), 1);
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
