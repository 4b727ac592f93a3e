// The schedule read from the store alone, for a reader with no running program: the same board,
// counts, lengths and shutdown time as the program's start makes of the same store, without a
// single write (no first start, no damaged copy, no file where there was none), and every
// stored value the program cannot use named.
#include "memory_settings_store.h"

#include "core/schedule/schedule.h"
#include "core/schedule/stored_schedule.h"
#include "platform/ini_settings_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace orvana;

namespace {

using Setup = std::function<void(MemorySettingsStore&)>;

// Fills the store with a complete usable schedule: a recorded first start, the four values of each
// period, and a shutdown slot that is off. The test rows start from this, so a row that changes
// one value shows the effect of that value alone.
void writeDefault(MemorySettingsStore& store)
{
    store.set(firstStartSection(), firstStartKey(), QStringLiteral("2026-03-02T07:00:00"));
    for (int p = 1; p <= kPeriods; ++p) {
        const DefaultPeriod d = defaultPeriod(p);
        store.set(Section::timeWrite(), Key::hour(p), d.hour);
        store.set(Section::timeWrite(), Key::minute(p), d.minute);
        store.set(Section::number(), Key::count(p), d.count);
        store.set(Section::sond(), Key::length(p), d.length);
    }
    // The slot after the periods uses the same keys differently: its count is the shutdown switch,
    // with "0" for off, and its hour and minute hold the shutdown time.
    store.set(Section::timeWrite(), Key::hour(kShutdownSlot), noText());
    store.set(Section::timeWrite(), Key::minute(kShutdownSlot), noText());
    store.set(Section::number(), Key::count(kShutdownSlot), QStringLiteral("0"));
}

// Each change is a section, a key and a value, in that order. A shorter list would be indexed out
// of range.
Setup withDefault(const QList<QStringList>& changes)
{
    // The list is captured by copy because the setup runs long after the row was built, and twice:
    // once for each store being compared. Changes go in after the default, so they replace it.
    return [changes](MemorySettingsStore& store) {
        writeDefault(store);
        for (const QStringList& c : changes)
            store.set(c[0], c[1], c[2]);
    };
}

// Must give the same text as the `fault` lambda in the data function, since the two are compared
// as strings. A fault without a number reason shows -1.
QString describe(const StoredFault& f)
{
    return QStringLiteral("%1 %2=%3 %4").arg(int(f.kind)).arg(f.key, f.value).arg(f.number ? int(*f.number) : -1);
}

// What the clock would use, as text, to compare two schedules.
QStringList clockView(const BellTimes& t)
{
    QStringList out;
    for (int p = 1; p <= kPeriods; ++p)
        out << QStringLiteral("%1|%2|%3|%4").arg(p).arg(t.period(p).boardText, t.period(p).count, t.period(p).length);
    out << t.shutdownTime();
    return out;
}

} // namespace

// Qt Test runs asTheProgramStarts() once for each row of asTheProgramStarts_data(), pairing them
// by name. The other slots run once.
class StoredScheduleTest : public QObject {
    Q_OBJECT
private slots:
    void asTheProgramStarts_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("faults");
        const auto fault = [](StoredFault::Kind kind, const char* key, const char* value, int number = -1) {
            return QStringLiteral("%1 %2=%3 %4").arg(int(kind)).arg(QLatin1String(key), QString::fromUtf8(value)).arg(number);
        };
        using K = StoredFault::Kind;
        // Turned into int here because `fault` takes an int, where -1 stands for a fault that has
        // no number reason.
        const int noNumber = int(CannotRingNumber::NoNumber);
        const int belowOne = int(CannotRingNumber::BelowOne);
        const int tooLarge = int(CannotRingNumber::TooLarge);

        QTest::newRow("no store yet: the default") << Setup([](MemorySettingsStore&) {}) << true << QStringList {};
        // A setting outside the schedule does not count as a start: the start stays pending.
        QTest::newRow("only the bell port: the default")
            << Setup([](MemorySettingsStore& s) { s.set(QStringLiteral("Orvana"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0")); })
            << true << QStringList {};
        QTest::newRow("the default, stored") << withDefault({}) << false << QStringList {};
        // The recorded start need not be a date. Its presence alone ends the pending state, and
        // "x" is not reported as a fault.
        QTest::newRow("a start recorded, nothing else")
            << Setup([](MemorySettingsStore& s) { s.set(firstStartSection(), firstStartKey(), QStringLiteral("x")); }) << false
            << QStringList {};
        // Sections and keys are spelled in mixed case and must still be found. No first start is
        // recorded, yet one written period is enough for the start not to be pending.
        QTest::newRow("one period written by hand")
            << Setup([](MemorySettingsStore& s) {
                   s.set(QStringLiteral("TIME"), QStringLiteral("H3"), QStringLiteral("10"));
                   s.set(QStringLiteral("time"), QStringLiteral("m3"), QStringLiteral("15"));
                   s.set(QStringLiteral("NUMBER"), QStringLiteral("number3"), QStringLiteral("2"));
                   s.set(QStringLiteral("Sond"), QStringLiteral("SOND3"), QStringLiteral("6"));
               })
            << false << QStringList {};
        // Only the hours are replaced. The minutes, counts and lengths of the default stay behind
        // and must not be reported.
        QTest::newRow("all periods off") << withDefault([] {
            QList<QStringList> c;
            for (int p = 1; p <= kPeriods; ++p)
                c << QStringList { Section::timeWrite(), Key::hour(p), noText() };
            return c;
        }()) << false << QStringList {};
        // Hours are stored without a leading zero and minutes with two digits, so "08" is a fault
        // as an hour and "8" is one as a minute.
        QTest::newRow("hour 08") << withDefault({ { "Time", "h1", "08" } }) << false << QStringList { fault(K::Hour, "h1", "08") };
        QTest::newRow("minute 8") << withDefault({ { "Time", "m2", "8" } }) << false << QStringList { fault(K::Minute, "m2", "8") };
        QTest::newRow("minute missing") << withDefault({ { "Time", "m6", "" } }) << false << QStringList { fault(K::Minute, "m6", "") };
        // Once the hour says the period is off, its minute is not judged. The same empty minute is
        // a fault in the row above.
        QTest::newRow("minute of a period off") << withDefault({ { "Time", "h6", "no" }, { "Time", "m6", "" } }) << false << QStringList {};
        // Seven values change but five are faults: "5x" as a count and "2.5" as a length are
        // accepted. A length of "0.5" is below one, not "no number". Faults are expected in period
        // order.
        QTest::newRow("counts and lengths that cannot ring")
            << withDefault({ { "Number", "number3", "0" },
                             { "Number", "number4", "x" },
                             { "Number", "number5", "99999" },
                             { "sond", "sond6", "0.5" },
                             { "sond", "sond7", "-2" },
                             { "Number", "number8", "5x" },
                             { "sond", "sond9", "2.5" } })
            << false
            << QStringList { fault(K::Count, "number3", "0", belowOne), fault(K::Count, "number4", "x", noNumber),
                             fault(K::Count, "number5", "99999", tooLarge), fault(K::Length, "sond6", "0.5", belowOne),
                             fault(K::Length, "sond7", "-2", belowOne) };
        QTest::newRow("a count that cannot ring in a period off") << withDefault({ { "Time", "h3", "no" }, { "Number", "number3", "0" } })
                                                                  << false << QStringList {};
        QTest::newRow("shutdown on") << withDefault({ { "Number", "number25", "1" }, { "Time", "h25", "16" }, { "Time", "m25", "30" } })
                                     << false << QStringList {};
        // The switch stays at the default "0", so the stored time has no effect and is no fault.
        QTest::newRow("shutdown off with a time") << withDefault({ { "Time", "h25", "16" }, { "Time", "m25", "30" } }) << false
                                                  << QStringList {};
        // The hour and minute keep the default's text for no time, which is a valid value even
        // with the switch on.
        QTest::newRow("shutdown on at no") << withDefault({ { "Number", "number25", "1" } }) << false << QStringList {};
        QTest::newRow("shutdown switch unknown")
            << withDefault({ { "Number", "number25", "yes" }, { "Time", "h25", "16" }, { "Time", "m25", "30" } }) << false
            << QStringList { fault(K::ShutdownSwitch, "number25", "yes") };
        // Both halves of the time are judged separately, so one bad time gives two faults, hour
        // first.
        QTest::newRow("shutdown time unknown")
            << withDefault({ { "Number", "number25", "1" }, { "Time", "h25", "07" }, { "Time", "m25", "3" } }) << false
            << QStringList { fault(K::ShutdownHour, "h25", "07"), fault(K::ShutdownMinute, "m25", "3") };
    }
    // The clock's view of the stored schedule is the one the program's start would give it.
    void asTheProgramStarts()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, pending);
        QFETCH(QStringList, faults);

        MemorySettingsStore read;
        setup(read);
        const StoredSchedule stored = readStoredSchedule(read);
        QVERIFY(stored.read.ok());
        QCOMPARE(stored.startPending, pending);
        QStringList found;
        for (const StoredFault& f : stored.faults)
            found << describe(f);
        // Compares whole lists, so a missing fault, an extra one or a different order fails.
        QCOMPARE(found, faults);
        // Nothing written: only reads.
        QVERIFY(read.batches.isEmpty());
        for (const MemorySettingsStore::Op& op : read.log)
            QCOMPARE(op.kind, QStringLiteral("get"));

        // The program gets a store of its own, filled by the same setup, so that whatever loading
        // writes cannot reach the store whose log was just checked.
        MemorySettingsStore started;
        setup(started);
        Schedule program(started);
        program.Load();
        QCOMPARE(clockView(stored.times), clockView(program.bellTimes()));
        for (int p = 1; p <= kPeriods; ++p)
            QCOMPARE(stored.isInUse(p), program.boardInUse(p));
        QCOMPARE(stored.shutdownSwitch, program.shutdownSwitch());
        // Runs to the shutdown slot inclusive and compares the stored texts themselves, which the
        // clock's view does not show for that slot.
        for (int n = 1; n <= kShutdownSlot; ++n) {
            QCOMPARE(stored.row(n).hour, program.storedHour(n));
            QCOMPARE(stored.row(n).minute, program.storedMinute(n));
        }
    }

    void aStoreThatCannotBeRead()
    {
        MemorySettingsStore store;
        writeDefault(store);
        // The store holds a full schedule, so the missing bell below comes from the failed read
        // and not from an empty store.
        store.failReads = true;
        store.readProblem = StoreProblem::NotAFile;
        const StoredSchedule stored = readStoredSchedule(store);
        QCOMPARE(stored.read.problem, StoreProblem::NotAFile);
        // At 7:00 the default schedule still has its 8:00 bell ahead. A failed read must give no
        // bell at all, unlike an empty store, which gives the default.
        QVERIFY(!stored.times.nextBell(QDateTime(QDate(2026, 3, 2), QTime(7, 0), QTimeZone::utc())));
        QVERIFY(store.batches.isEmpty());
    }

    // On the real file: no file, a file, a damaged file, a folder in the file's place. Nothing
    // is created, changed or copied aside.
    void theRealFileIsOnlyRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + QStringLiteral("/kavro programmingqep");
        const QString path = folder + QStringLiteral("/settings.ini");
        // One line for each entry below the folder, with path, size, content and modification
        // time. The time matters: a rewrite with identical bytes would otherwise go unnoticed.
        const auto listing = [&] {
            QStringList out;
            // Hidden and system entries are included so that a leftover temporary or lock file
            // would show up too.
            QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                const QFileInfo info = it.fileInfo();
                QFile f(info.filePath());
                const QByteArray bytes = info.isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                out << info.filePath() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ')
                        + QString::fromLatin1(bytes.toHex())
                        + QString::number(info.lastModified().toMSecsSinceEpoch());
            }
            // The iterator promises no order, so the lines are sorted to make two listings
            // comparable.
            out.sort();
            return out;
        };

        {
            IniSettingsStore store(path);
            const StoredSchedule stored = readStoredSchedule(store);
            QVERIFY(stored.read.ok());
            QVERIFY(stored.startPending);
            // Not even the settings folder may appear.
            QVERIFY(listing().isEmpty());
        }
        QVERIFY(QDir().mkpath(folder));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The stray line and the byte that is not valid UTF-8 make the file damaged, while
            // period 1 stays readable as 9:30.
            f.write("[Time]\nh1=9\nm1=30\nnot a line of INI\n[Number]\nnumber1=2\n[sond]\nsond1=3\n\xff\n");
        }
        // Taken after the block above has closed the file, so that the content is flushed and the
        // modification time is final.
        const QStringList before = listing();
        {
            IniSettingsStore store(path);
            const StoredSchedule stored = readStoredSchedule(store);
            // Damage is not a read failure: the read succeeds and the usable values count, while
            // the store reports the damage separately.
            QVERIFY(stored.read.ok());
            QVERIFY(!stored.startPending);
            QVERIFY(store.isDamaged());
            QCOMPARE(stored.times.period(1).boardText, QStringLiteral("9:30:00"));
            // An empty name means that no damaged copy was put aside.
            QCOMPARE(store.takeDamagedCopy(), QString());
        }
        // Compared after the store is destroyed, so a write on destruction would be caught as
        // well.
        QCOMPARE(listing(), before);
        // The file has to go first, because a folder cannot be created where a file has the same
        // path.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        const QStringList withFolder = listing();
        {
            IniSettingsStore store(path);
            const StoredSchedule stored = readStoredSchedule(store);
            QCOMPARE(stored.read.problem, StoreProblem::NotAFile);
        }
        QCOMPARE(listing(), withFolder);
    }
};

QTEST_GUILESS_MAIN(StoredScheduleTest)
#include "tst_stored_schedule.moc"
