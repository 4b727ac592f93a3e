// Start-up of the bell: the first start, later starts, what the store holds decides what the
// board and the editor's rows hold, and start-up over damaged INI files. The schedule and the
// bell controller alone, on the memory store or the real INI file: whether a slot is in use is
// what its colour shows. The refused second copy and the window's state at start are the
// window's (tests/ui/tst_window_start.cpp).
#include "core_harness.h"

#include "core/schedule/period_table.h"
#include "platform/ini_settings_store.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvana;
using namespace orvana::test;

namespace {

// The blanks at both ends are part of the text. The tests compare the board text exactly, so a
// trimmed copy would not match.
const QString kNotInUse = QStringLiteral(" ไม่ใช้งาน ");

// The schedule of a first start, written out by hand.
const QStringList kDefaultHours = { "8",  "9",  "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
                                    "20", "21", "22", "23", "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7" };
// Entry n - 1 belongs to period n, as in the other two lists. Period 2, at 9:00, has count 3, and
// startsOverAnyFile relies on that for its six line edges.
const QStringList kDefaultCounts = { "5", "3", "3", "3", "3", "5", "5", "3", "3", "5", "5", "5",
                                     "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5" };
// Hour, minute and a fixed ":00", with no leading zero on the hour. Midnight is period 17 and
// reads "0:00:00".
const QStringList kDefaultBoard = { "8:00:00",  "9:00:00",  "10:00:00", "11:00:00", "12:00:00", "13:00:00",
                                    "14:00:00", "15:00:00", "16:00:00", "17:00:00", "18:00:00", "19:00:00",
                                    "20:00:00", "21:00:00", "22:00:00", "23:00:00", "0:00:00",  "1:00:00",
                                    "2:00:00",  "3:00:00",  "4:00:00",  "5:00:00",  "6:00:00",  "7:00:00" };

// Every store write of a first start after the marker, in order: (section, key, value).
QList<QStringList> defaultWrites()
{
    // The order matters, because firstStartWritesDefaultsInOneSave compares the store's log with
    // this list entry by entry. The total is 25 hours + 25 minutes + 25 numbers + 24 lengths = 99.
    QList<QStringList> w;
    for (int n = 1; n <= 24; ++n)
        w.append({ "Time", QStringLiteral("h%1").arg(n), kDefaultHours[n - 1] });
    // Slot 25 is the scheduled shutdown, not a period. It is written straight after h24, before
    // any minute.
    w.append({ "Time", "h25", "no" });
    for (int n = 1; n <= 24; ++n)
        w.append({ "Time", QStringLiteral("m%1").arg(n), "00" });
    w.append({ "Time", "m25", "no" });
    for (int n = 1; n <= 24; ++n)
        w.append({ "Number", QStringLiteral("number%1").arg(n), kDefaultCounts[n - 1] });
    // For slot 25 the number is the shutdown switch and not a count of rings; "0" is off. No
    // sond25 follows, since the shutdown has no length.
    w.append({ "Number", "number25", "0" });
    for (int n = 1; n <= 24; ++n)
        w.append({ "sond", QStringLiteral("sond%1").arg(n), "4" });
    return w;
}

// The INI text of a store already started with the default schedule. It is built from
// defaultWrites so that the two cannot drift apart.
QByteArray defaultIni()
{
    QByteArray ini = "[Orvana]\nFirstStart=2026-01-05T07:30:00\n";
    QString section;
    for (const QStringList& w : defaultWrites()) {
        // A header is written only when the section changes. This gives each section one header
        // because defaultWrites keeps the entries of a section together.
        if (w[0] != section) {
            section = w[0];
            ini += "[" + section.toUtf8() + "]\n";
        }
        ini += w[1].toUtf8() + "=" + w[2].toUtf8() + "\n";
    }
    return ini;
}

// Everything start-up puts on the board and into the editor, as text, to compare two starts.
QStringList display(Schedule& s)
{
    QStringList out;
    for (int p = 1; p <= 24; ++p) {
        const Schedule::Row& row = s.row(p);
        // The bars keep neighbouring fields apart. Without them "1" next to "12" would read the
        // same as "11" next to "2", and two different rows could compare equal.
        out << s.boardText(p) + QLatin1Char('|') + QString::number(s.boardInUse(p)) + QLatin1Char('|') + row.hour
                   + QLatin1Char('|') + row.minute + QLatin1Char('|') + row.count + QLatin1Char('|') + row.length;
    }
    // The shutdown slot is added on its own because it has no count or length to show; its switch
    // goes in as 1 or 0.
    out << s.row(kShutdownSlot).hour << s.row(kShutdownSlot).minute << QString::number(s.shutdownSwitch());
    return out;
}

// The file is closed when the function returns, so the bytes are written out before a caller
// changes its mode or opens it again. A failed check here marks the test as failed but leaves only
// this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller that
// must tell them apart has to check in another way.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixed day in UTC, so neither the date of the run nor a change to summer time can move a ring.
QDateTime today(const QTime& t)
{
    return QDateTime(QDate(2026, 3, 2), t, QTimeZone::utc());
}

} // namespace

// Most tests fill a store, start the core and then look at the board, the rows and the store's
// batches. An empty list of batches is the proof that start-up tried no save. Ringing is checked
// by moving virtual time past a period and counting the edges on the recorded serial line.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesDefaultsInOneSave()
    {
        CoreHarness h;
        h.startCore();
        Schedule& s = h.schedule();

        for (int p = 1; p <= 24; ++p) {
            QCOMPARE(s.boardText(p), kDefaultBoard[p - 1]);
            QVERIFY(s.boardInUse(p));
            QCOMPARE(s.row(p).hour, kDefaultHours[p - 1]);
            QCOMPARE(s.row(p).minute, QStringLiteral("00"));
            QCOMPARE(s.row(p).count, kDefaultCounts[p - 1]);
            QCOMPARE(s.row(p).length, QStringLiteral("4"));
        }
        QVERIFY(!s.shutdownSwitch()); // and the selectors cannot be picked
        QCOMPARE(s.row(kShutdownSlot).hour, QStringLiteral("no"));
        QCOMPARE(s.row(kShutdownSlot).minute, QStringLiteral("no"));

        // One save: the marker and the 99 keys in the order of the key table.
        QCOMPARE(h.store.batches, QList<qsizetype> { 100 });
        QList<MemorySettingsStore::Op> saves;
        for (const auto& op : h.store.log)
            if (op.kind == QLatin1String("save"))
                saves.append(op);
        const QList<QStringList> expected = defaultWrites();
        QCOMPARE(saves.size(), expected.size() + 1);
        QCOMPARE(saves.first().section, QStringLiteral("Orvana"));
        QCOMPARE(saves.first().key, QStringLiteral("FirstStart"));
        // The value is checked only for being there, not for a particular text.
        QVERIFY(!saves.first().value.isEmpty());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // Entry 0 is the marker, so the schedule key i of the expected list is save i + 1.
            const auto& op = saves[i + 1];
            QCOMPARE((QStringList { op.section, op.key, op.value }), expected[i]);
        }
        QVERIFY(!h.store.contains(QStringLiteral("sond"), QStringLiteral("sond25")));
        // Every read comes after the write, from section "TIME" for hours and minutes.
        qsizetype firstGet = -1;
        // Once a get has been seen, firstGet is no longer negative and any later save fails the
        // check. Hours and minutes are written under "Time" but read under "TIME", so this works
        // only with a store that ignores case in section names.
        for (qsizetype i = 0; i < h.store.log.size(); ++i) {
            const auto& op = h.store.log[i];
            if (op.kind == QLatin1String("get") && firstGet < 0)
                firstGet = i;
            if (op.kind == QLatin1String("save"))
                QVERIFY(firstGet < 0);
            if (op.kind == QLatin1String("get") && (op.key.startsWith('h') || op.key.startsWith('m')))
                QCOMPARE(op.section, QStringLiteral("TIME"));
        }
    }

    void laterStartWritesNothingAndShowsTheSame()
    {
        CoreHarness h;
        h.startCore();
        const QStringList first = display(h.schedule());
        const int keys = h.store.size();
        // Log and batches still hold the first start's save. They are emptied so that whatever is
        // found afterwards comes from the second start.
        h.store.log.clear();
        h.store.batches.clear();

        // A new run of the program on the same store.
        BellController again(h.timers, h.serial, h.commands, h.store);
        again.Load();
        QVERIFY(h.store.batches.isEmpty());
        QCOMPARE(h.store.size(), keys);
        QCOMPARE(display(again.schedule()), first);
    }

    // A store that holds the marker or any one schedule key has been started before: its
    // schedule is never replaced by the defaults, whatever else is missing.
    void anyKnownKeyCountsAsStarted_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("slot24");
        QTest::newRow("marker only") << "Orvana" << "FirstStart" << "x" << kNotInUse;
        // The stored hour alone puts the slot in use. The minute has no key, so nothing stands
        // between the two colons: "7" + ":" + "" + ":00".
        QTest::newRow("h24 only") << "Time" << "h24" << "7" << "7::00";
        // Both section and key differ in case from what start-up writes. A lookup that minded case
        // would take this for a first start and write the defaults, which the check on batches
        // would catch.
        QTest::newRow("m1 only, other case") << "TIME" << "M1" << "30" << kNotInUse;
        QTest::newRow("number25 only") << "NUMBER" << "number25" << "0" << kNotInUse;
        // The presence of the key counts, not its value.
        QTest::newRow("sond24 only, empty value") << "sond" << "sond24" << "" << kNotInUse;
    }
    void anyKnownKeyCountsAsStarted()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, slot24);
        CoreHarness h;
        h.store.set(section, key, value);
        h.startCore();
        QVERIFY(h.store.batches.isEmpty());
        QCOMPARE(h.store.size(), 1);
        Schedule& s = h.schedule();
        for (int p = 1; p <= 23; ++p) {
            QCOMPARE(s.boardText(p), kNotInUse);
            QVERIFY(!s.boardInUse(p));
            QVERIFY(s.row(p).count.isEmpty());
        }
        QCOMPARE(s.boardText(24), slot24);
    }

    // One key of the default schedule changed or missing: what its period's row shows, and
    // that the period does not ring at its default time.
    void storedKeyDecidesTheRow_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // null: the key is missing
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("inUse"); // yellow, or red
        QTest::addColumn<QString>("hourShown");
        QTest::addColumn<QString>("minuteShown");

        QTest::newRow("h5=no") << "h5" << "no" << 5 << kNotInUse << false << "no" << "00";
        // An hour that is not accepted leaves the editor's hour empty, while a stored "no" is
        // shown as "no". The board shows the same text for both.
        QTest::newRow("h3=08") << "h3" << "08" << 3 << kNotInUse << false << "" << "00";
        QTest::newRow("h3 missing") << "h3" << QString() << 3 << kNotInUse << false << "" << "00";
        QTest::newRow("h7 with a blank") << "h7" << " 14" << 7 << kNotInUse << false << "" << "00";
        QTest::newRow("m3 missing") << "m3" << QString() << 3 << "10::00" << true << "10" << "";
        // The board repeats the stored minute as it is, giving "16:5:00", but the editor's minute
        // stays empty. Board and editor can therefore differ for one key.
        QTest::newRow("m9=5") << "m9" << "5" << 9 << "16:5:00" << true << "16" << "";
    }
    void storedKeyDecidesTheRow()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, period);
        QFETCH(QString, caption);
        QFETCH(bool, inUse);
        QFETCH(QString, hourShown);
        QFETCH(QString, minuteShown);

        const QTime ringsAt(kDefaultHours[period - 1].toInt(), 0);
        // Time starts ten seconds before the period's default time, so that the run crosses it.
        // For h3 that is 9:59:50, and the run ends at 10:00:40. The neighbouring periods are an
        // hour away and cannot add edges.
        CoreHarness h(today(ringsAt.addSecs(-10)));
        writeDefaultSchedule(h.store);
        // A null string means that the key is removed. An empty but non-null string would be
        // stored as a value.
        if (value.isNull())
            h.store.remove(QStringLiteral("TIME"), key);
        else
            h.store.set(QStringLiteral("Time"), key, value);
        h.startCore();
        QVERIFY(h.store.batches.isEmpty());

        Schedule& s = h.schedule();
        const Schedule::Row& row = s.row(period);
        QCOMPARE(s.boardText(period), caption);
        QCOMPARE(s.boardInUse(period), inUse);
        QCOMPARE(row.hour, hourShown);
        QCOMPARE(row.minute, minuteShown);
        // Count and length are loaded even when the hour or minute cannot be used.
        QCOMPARE(row.count, kDefaultCounts[period - 1]);
        QCOMPARE(row.length, QStringLiteral("4"));
        // The other periods are untouched.
        for (int p = 1; p <= 24; ++p)
            if (p != period)
                QCOMPARE(s.boardText(p), kDefaultBoard[p - 1]);

        h.advanceTo(ringsAt.addSecs(40));
        QCOMPARE(h.serial.edges().size(), 0);
        QVERIFY(!h.serial.isOpen());
    }

    // Only "1" switches the scheduled shutdown on; anything else leaves it off.
    void shutdownSwitchAtStart_data()
    {
        QTest::addColumn<QString>("number25");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("01") << "01" << false;
        QTest::newRow("1.0") << "1.0" << false;
        QTest::newRow("blank before") << " 1" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("99999999999") << "99999999999" << false;
    }
    void shutdownSwitchAtStart()
    {
        QFETCH(QString, number25);
        QFETCH(bool, ticked);
        CoreHarness h;
        writeDefaultSchedule(h.store);
        // A valid time is stored in every case. When the row then shows "no", it is the switch
        // that hides the time and not a lack of one.
        h.store.set(QStringLiteral("Time"), QStringLiteral("h25"), QStringLiteral("16"));
        h.store.set(QStringLiteral("Time"), QStringLiteral("m25"), QStringLiteral("30"));
        if (number25.isNull())
            h.store.remove(QStringLiteral("Number"), QStringLiteral("number25"));
        else
            h.store.set(QStringLiteral("Number"), QStringLiteral("number25"), number25);
        h.startCore();

        Schedule& s = h.schedule();
        QCOMPARE(s.shutdownSwitch(), ticked); // and the selectors can be picked only then
        QCOMPARE(s.row(kShutdownSlot).hour, ticked ? QStringLiteral("16") : QStringLiteral("no"));
        QCOMPARE(s.row(kShutdownSlot).minute, ticked ? QStringLiteral("30") : QStringLiteral("no"));
        QVERIFY(h.store.batches.isEmpty());
    }

    // Where things stand when Load returns, before the pop-up starts.
    void stateWhenLoadReturns()
    {
        // Load is called directly, without StartPopUp, so that nothing has moved the window yet.
        CoreHarness h;
        h.core.Load();

        QCOMPARE(windowTop(h.core), 7500);
        QCOMPARE(windowHeight(h.core), 0);
        QCOMPARE(windowHeight(h.core), 0); // the window is given no height
        QVERIFY(!h.shown.windowVisible);
        for (Timer* t : h.core.timerList())
            QCOMPARE(t->isEnabled(), t->name() == QLatin1String("Timer1"));

        // Load sets up the port once but does not open it, and no event reaches the line.
        QCOMPARE(h.serial.configureCalls, 1);
        QCOMPARE(h.serial.portName, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(h.serial.baud, 9600);
        QCOMPARE(h.serial.parity, 'N');
        QCOMPARE(h.serial.dataBits, 8);
        QCOMPARE(h.serial.stopBits, 1);
        QVERIFY(!h.serial.isOpen());
        QVERIFY(h.serial.events().isEmpty());
    }

    // Start-up over the real INI file in its many states: the program starts, shows and rings
    // what it can read, and nothing crashes. Checked at 9:00, when period 2 rings 3 times.
    void startsOverAnyFile_data()
    {
        QTest::addColumn<QString>("kind"); // file, none, directory, read-only, unreadable
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("slot1");
        QTest::addColumn<bool>("ringsAtNine");
        QTest::addColumn<bool>("rewritten"); // start-up wrote the defaults (over a copy of the old file)

        QByteArray garbage;
        // The fixed seed gives the same 8192 bytes on every run, so a failure can be repeated.
        QRandomGenerator random(99);
        for (int i = 0; i < 8192; ++i)
            garbage.append(char(random.bounded(256)));
        const QByteArray ini = defaultIni();
        // Only periods 1, 3 and 7 are changed. Period 2 keeps its hour and count, which is why
        // this file must still ring at nine.
        const QByteArray absurd = QByteArray(ini)
                                      .replace("number7=5", "number7=99999999999")
                                      .replace("h3=10", "h3=08")
                                      .replace("sond1=4", "sond1=abc");

        QTest::newRow("no file") << "none" << QByteArray() << "8:00:00" << true << true;
        QTest::newRow("empty file") << "file" << QByteArray() << "8:00:00" << true << true;
        QTest::newRow("binary garbage only") << "file" << garbage << "8:00:00" << true << true;
        // The line break ends the last line of garbage, so that the [Orvana] header starts a line
        // of its own.
        QTest::newRow("schedule between garbage")
            << "file" << garbage + "\n" + ini + garbage << "8:00:00" << true << false;
        QTest::newRow("invalid UTF-8 in h1")
            << "file" << QByteArray(ini).replace("h1=8", "h1=8\xff") << kNotInUse << true << false;
        // The length of 5 is needed to keep the NUL; without it the text would end after "h2=9"
        // and the file would be unchanged. The damage is to period 2, so period 1 shows as usual
        // but nothing rings at nine.
        QTest::newRow("NUL in h2") << "file" << QByteArray(ini).replace("h2=9", QByteArray("h2=9\0", 5)) << "8:00:00"
                                   << false << false;
        QTest::newRow("10 MB") << "file" << ini + QByteArray(10 * 1024 * 1024, 'x') << "8:00:00" << true << false;
        QTest::newRow("absurd values") << "file" << absurd << "8:00:00" << true << false;
        QTest::newRow("directory in place") << "directory" << QByteArray() << kNotInUse << false << false;
        QTest::newRow("read-only file") << "read-only" << ini << "8:00:00" << true << false;
        QTest::newRow("unreadable file") << "unreadable" << ini << kNotInUse << false << false;
    }
    void startsOverAnyFile()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, slot1);
        QFETCH(bool, ringsAtNine);
        QFETCH(bool, rewritten);
        // Mode bits do not stop root from reading, so the file would load and period 1 would show
        // 8:00:00 instead of the expected text.
        if (kind == QLatin1String("unreadable") && ::geteuid() == 0)
            QSKIP("root reads every file; the store's own test tries an unreadable file as an unprivileged user");

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        if (kind == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));
        else if (kind != QLatin1String("none"))
            writeFile(path, content);
        // The mode is changed only after the content is written, since writeFile could not open
        // the file for writing afterwards.
        if (kind == QLatin1String("read-only"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        if (kind == QLatin1String("unreadable"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0000) == 0);

        CoreHarness h(today(QTime(8, 59, 50)));
        // The harness lends its timers, serial line and commands, but the controller gets this INI
        // store instead of the memory store.
        IniSettingsStore store(path);
        BellController core(h.timers, h.serial, h.commands, store);
        core.Load();
        core.StartPopUp();
        QCOMPARE(core.schedule().boardText(1), slot1);
        h.advanceTo(QTime(9, 0, 20));
        // Three rings are three times on and three times off. With a length of 4 they start at
        // 9:00:01, 9:00:06 and 9:00:11, so the last is over before 9:00:20.
        QCOMPARE(h.serial.edges().size(), ringsAtNine ? 6 : 0);
        QVERIFY(!h.serial.lineOn());

        if (kind == QLatin1String("directory")) {
            QVERIFY(QFileInfo(path).isDir());
        } else if (rewritten) {
            // A second store object reads the file again, so the check does not depend on what the
            // first one may hold in memory.
            IniSettingsStore reread(path);
            QCOMPARE(reread.get(QStringLiteral("TIME"), QStringLiteral("h24")), QStringLiteral("7"));
            QVERIFY(reread.contains(QStringLiteral("Orvana"), QStringLiteral("FirstStart")));
            // With no file or an empty one there was nothing to keep, so a copy is expected only
            // where there was content, and then byte for byte.
            if (!content.isEmpty()) {
                QVERIFY(!store.damagedCopyPath().isEmpty());
                QCOMPARE(readFile(store.damagedCopyPath()), content);
            }
        } else {
            ::chmod(QFile::encodeName(path).constData(), 0644);
            // The file was made readable again just above; otherwise readFile would return nothing
            // for the unreadable case and the comparison would fail.
            QVERIFY(readFile(path) == content); // a started store is only read
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
