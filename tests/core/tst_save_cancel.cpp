// The schedule editor's save and cancel: what ends up in the store, in the editor's rows and on
// the board, in which order the store is used, and what a failing or odd store does. The
// schedule and the bell controller alone: the editor's rows are the schedule's (what the
// editor's controls show of them is the window's, tests/ui/tst_editor.cpp), and whether a slot
// is in use is what its colour shows.
#include "core_harness.h"

#include "core/schedule/period_table.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace orvana;
using namespace orvana::test;

namespace {

const QString kNotInUse = QStringLiteral(" ไม่ใช้งาน ");

// The program started on the default schedule, with the store's log emptied.
struct Editor {
    CoreHarness h;

    explicit Editor(const std::function<void(MemorySettingsStore&)>& prepare = {})
    {
        writeDefaultSchedule(h.store);
        if (prepare)
            prepare(h.store);
        h.startCoreShown();
        h.store.log.clear();
        h.store.batches.clear();
    }

    Schedule& schedule() { return h.schedule(); }
    // A row of the editor as the user sets it, control by control.
    void edit(int period, const QString& hour, const QString& minute, const QString& count, const QString& length)
    {
        schedule().setHour(period, hour);
        schedule().setMinute(period, minute);
        schedule().setCount(period, count);
        schedule().setLength(period, length);
    }
    void save() { h.core.SaveSchedule(); }
    void cancel() { h.core.CancelEdit(); }

    // All 99 keys as the store holds them now (reading them leaves no trace in the log).
    QMap<QString, QString> stored()
    {
        const qsizetype logged = h.store.log.size();
        QMap<QString, QString> all;
        for (int n = 1; n <= kShutdownSlot; ++n) {
            all[Key::hour(n)] = h.store.get(QStringLiteral("TIME"), Key::hour(n));
            all[Key::minute(n)] = h.store.get(QStringLiteral("TIME"), Key::minute(n));
            all[Key::count(n)] = h.store.get(QStringLiteral("Number"), Key::count(n));
            if (n <= kPeriods)
                all[Key::length(n)] = h.store.get(QStringLiteral("sond"), Key::length(n));
        }
        h.store.log.resize(logged);
        return all;
    }

    // Every row of the editor and every slot of the board, one line each.
    QStringList shown()
    {
        QStringList lines;
        for (int p = 1; p <= kPeriods; ++p) {
            const Schedule::Row& row = schedule().row(p);
            lines << QStringLiteral("%1: %2 %3 [%4] [%5] slot [%6] %7")
                         .arg(p)
                         .arg(row.hour, row.minute, row.count, row.length, schedule().boardText(p))
                         .arg(schedule().boardInUse(p) ? QStringLiteral("in use") : QStringLiteral("not in use"));
        }
        lines << QStringLiteral("shutdown: %1 %2 %3")
                     .arg(schedule().shutdownSwitch())
                     .arg(schedule().row(kShutdownSlot).hour, schedule().row(kShutdownSlot).minute);
        return lines;
    }

    QStringList board()
    {
        QStringList slotTexts;
        for (int p = 1; p <= kPeriods; ++p)
            slotTexts << schedule().boardText(p) + QLatin1Char(' ') + QString::number(schedule().boardInUse(p));
        return slotTexts;
    }

    bool anySaveLogged() const
    {
        for (const MemorySettingsStore::Op& op : h.store.log)
            if (op.kind == QStringLiteral("save"))
                return true;
        return false;
    }
};

// The default schedule as stored (the store before every test).
QMap<QString, QString> defaultStore()
{
    QMap<QString, QString> all;
    for (int n = 1; n <= kPeriods; ++n) {
        const DefaultPeriod d = defaultPeriod(n);
        all[Key::hour(n)] = d.hour;
        all[Key::minute(n)] = d.minute;
        all[Key::count(n)] = d.count;
        all[Key::length(n)] = d.length;
    }
    all[Key::hour(kShutdownSlot)] = QStringLiteral("no");
    all[Key::minute(kShutdownSlot)] = QStringLiteral("no");
    all[Key::count(kShutdownSlot)] = QStringLiteral("0");
    return all;
}

} // namespace

class SaveCancelTest : public QObject {
    Q_OBJECT
private slots:
    // One period edited, then saved: the store, the period's controls and its board slot.
    void saveOnePeriod_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("storedHour");
        QTest::addColumn<QString>("storedCount");
        QTest::addColumn<QString>("storedLength");
        QTest::addColumn<QString>("slot");

        QTest::newRow("in use") << 3 << "8" << "00" << "3" << "5" << "8" << "3" << "5" << "8:00:00";
        QTest::newRow("count empty switches off") << 3 << "8" << "00" << "" << "4" << "no" << "0" << "4" << kNotInUse;
        QTest::newRow("count 0 switches off") << 3 << "8" << "00" << "0" << "4" << "no" << "0" << "4" << kNotInUse;
        QTest::newRow("count x switches off") << 3 << "8" << "20" << "x" << "4" << "no" << "0" << "4" << kNotInUse;
        QTest::newRow("length 0 switches off") << 3 << "8" << "00" << "5" << "0" << "no" << "5" << "0" << kNotInUse;
        QTest::newRow("length x switches off, late period") << 24 << "23" << "59" << "2" << "x" << "no" << "2" << "0" << kNotInUse;
        QTest::newRow("count .4 switches off, stored 0") << 3 << "8" << "15" << ".4" << "4" << "no" << "0" << "4" << kNotInUse;
        QTest::newRow("count .5 to even 0 switches off") << 3 << "8" << "00" << ".5" << "4" << "no" << "0" << "4" << kNotInUse;
        QTest::newRow("count .6 up to 1") << 3 << "8" << "00" << ".6" << "4" << "8" << "1" << "4" << "8:00:00";
        QTest::newRow("count -3 switches off") << 3 << "8" << "00" << "-3" << "4" << "no" << "-3" << "4" << kNotInUse;
        QTest::newRow("count 05") << 3 << "8" << "00" << "05" << "4" << "8" << "5" << "4" << "8:00:00";
        QTest::newRow("count 5x") << 7 << "13" << "05" << "5x" << "4" << "13" << "5" << "4" << "13:05:00";
        QTest::newRow("length .5 kept in period 3, switched off") << 3 << "8" << "00" << "3" << ".5" << "no" << "3" << "0.5" << kNotInUse;
        QTest::newRow("length 2.5 kept in period 10") << 10 << "8" << "00" << "3" << "2.5" << "8" << "3" << "2.5" << "8:00:00";
        QTest::newRow("length 05 in period 10") << 10 << "8" << "00" << "3" << "05" << "8" << "3" << "5" << "8:00:00";
        QTest::newRow("length .5 in period 12 to 0, switched off") << 12 << "8" << "00" << "3" << ".5" << "no" << "3" << "0" << kNotInUse;
        QTest::newRow("length 2.5 in period 11 to even 2") << 11 << "8" << "00" << "3" << "2.5" << "8" << "3" << "2" << "8:00:00";
        QTest::newRow("length 3.5 in period 13 to even 4") << 13 << "8" << "00" << "3" << "3.5" << "8" << "3" << "4" << "8:00:00";
        QTest::newRow("length 5x in period 24") << 24 << "8" << "00" << "3" << "5x" << "8" << "3" << "5" << "8:00:00";
        QTest::newRow("hour no keeps the rest") << 5 << "no" << "30" << "5" << "4" << "no" << "5" << "4" << kNotInUse;
        QTest::newRow("hour 0") << 17 << "0" << "30" << "5" << "4" << "0" << "5" << "4" << "0:30:00";
    }
    void saveOnePeriod()
    {
        QFETCH(int, period);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, count);
        QFETCH(QString, length);
        QFETCH(QString, storedHour);
        QFETCH(QString, storedCount);
        QFETCH(QString, storedLength);
        QFETCH(QString, slot);

        Editor e;
        QMap<QString, QString> expected = defaultStore();
        QCOMPARE(e.stored(), expected);
        const QStringList before = e.shown();

        e.edit(period, hour, minute, count, length);
        e.save();

        expected[Key::hour(period)] = storedHour;
        expected[Key::minute(period)] = minute; // the minute is kept, also when switched off
        expected[Key::count(period)] = storedCount;
        expected[Key::length(period)] = storedLength;
        QCOMPARE(e.stored(), expected);

        // This period shows what was stored, and nothing else changed.
        const Schedule::Row& row = e.schedule().row(period);
        QCOMPARE(row.hour, storedHour);
        QCOMPARE(row.minute, minute);
        QCOMPARE(row.count, storedCount);
        QCOMPARE(row.length, storedLength);
        QCOMPARE(e.schedule().boardText(period), slot);
        QCOMPARE(e.schedule().boardInUse(period), slot != kNotInUse);
        const QStringList after = e.shown();
        for (int i = 0; i < after.size(); ++i)
            if (i != period - 1)
                QCOMPARE(after[i], before[i]);
    }

    // A save, then a second save: the same store, rows and board as after the first.
    void saveTwiceGivesTheSame()
    {
        Editor e;
        e.schedule().setHour(2, QStringLiteral("9"));
        e.schedule().setMinute(2, QStringLiteral("45"));
        e.schedule().setCount(2, QStringLiteral("7"));
        e.schedule().setCount(4, QStringLiteral("0"));
        e.schedule().setLength(15, QStringLiteral("12"));
        e.schedule().setShutdownSwitch(true);
        e.schedule().setHour(kShutdownSlot, QStringLiteral("16"));
        e.schedule().setMinute(kShutdownSlot, QStringLiteral("30"));

        e.save();
        const QMap<QString, QString> once = e.stored();
        const QStringList shownOnce = e.shown();
        QCOMPARE(once[Key::hour(2)], QStringLiteral("9"));
        QCOMPARE(once[Key::hour(4)], QStringLiteral("no"));
        QCOMPARE(once[Key::hour(kShutdownSlot)], QStringLiteral("16"));
        QCOMPARE(once[Key::minute(kShutdownSlot)], QStringLiteral("30"));
        QCOMPARE(once[Key::count(kShutdownSlot)], QStringLiteral("1"));
        QCOMPARE(e.schedule().boardText(2), QStringLiteral("9:45:00"));

        e.save();
        QCOMPARE(e.stored(), once);
        QCOMPARE(e.shown(), shownOnce);
    }

    // The check box as it stands in the editor is saved and stays as it is.
    void saveShutdownSwitch_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("storedHour");
        QTest::addColumn<QString>("storedMinute");
        QTest::addColumn<QString>("storedSwitch");
        QTest::newRow("ticked 16:30") << true << "16" << "30" << "16" << "30" << "1";
        QTest::newRow("ticked, minute no") << true << "17" << "no" << "17" << "no" << "1";
        QTest::newRow("not ticked") << false << "" << "" << "no" << "no" << "0";
    }
    void saveShutdownSwitch()
    {
        QFETCH(bool, tick);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, storedHour);
        QFETCH(QString, storedMinute);
        QFETCH(QString, storedSwitch);
        Editor e;
        if (tick) {
            e.schedule().setShutdownSwitch(true);
            QVERIFY(e.schedule().shutdownSwitch()); // the selectors can be picked
            e.schedule().setHour(kShutdownSlot, hour);
            e.schedule().setMinute(kShutdownSlot, minute);
        }
        e.save();
        const QMap<QString, QString> s = e.stored();
        QCOMPARE(s[Key::hour(kShutdownSlot)], storedHour);
        QCOMPARE(s[Key::minute(kShutdownSlot)], storedMinute);
        QCOMPARE(s[Key::count(kShutdownSlot)], storedSwitch);
        QCOMPARE(e.schedule().shutdownSwitch(), tick); // and the selectors can be picked only then
        QCOMPARE(e.schedule().row(kShutdownSlot).hour, storedHour);
        QCOMPARE(e.schedule().row(kShutdownSlot).minute, storedMinute);
    }

    // One write of all 99 keys in the order hours, minutes, counts, lengths; then the reads,
    // group by group in the same order, and last the days. A store that never chose days gets
    // no days key: it keeps exactly the keys it had.
    void saveUsesTheStoreGroupByGroup()
    {
        Editor e;
        e.save();
        struct Group {
            QString written, read;
            QString (*key)(int);
            int last;
        };
        const Group groups[] = {
            { QStringLiteral("Time"), QStringLiteral("TIME"), &Key::hour, kShutdownSlot },
            { QStringLiteral("Time"), QStringLiteral("TIME"), &Key::minute, kShutdownSlot },
            { QStringLiteral("Number"), QStringLiteral("Number"), &Key::count, kShutdownSlot },
            { QStringLiteral("sond"), QStringLiteral("sond"), &Key::length, kPeriods },
        };
        QStringList expected;
        for (const Group& g : groups)
            for (int n = 1; n <= g.last; ++n)
                expected << QStringLiteral("save ") + g.written + QLatin1Char(' ') + g.key(n);
        for (const Group& g : groups)
            for (int n = 1; n <= g.last; ++n)
                expected << QStringLiteral("get ") + g.read + QLatin1Char(' ') + g.key(n);
        for (int n = 1; n <= kShutdownSlot; ++n)
            expected << QStringLiteral("get Days ") + Key::days(n);
        QStringList actual;
        for (const MemorySettingsStore::Op& op : e.h.store.log)
            actual << op.kind + QLatin1Char(' ') + op.section + QLatin1Char(' ') + op.key;
        QCOMPARE(actual, expected);
        QCOMPARE(e.h.store.batches, (QList<qsizetype> { 99 }));
        QCOMPARE(e.h.store.size(), 99);
    }

    // Values that only a store changed by other means can hold: they go into the fields whole;
    // a count or length that does not fit 16 bits is stored as 0, its period is switched off,
    // and the save completes.
    void saveOversizedStoredValues()
    {
        Editor e([](MemorySettingsStore& s) {
            s.set(QStringLiteral("Number"), QStringLiteral("number3"), QStringLiteral("99999"));
            s.set(QStringLiteral("Number"), QStringLiteral("number5"), QStringLiteral("-32769"));
            s.set(QStringLiteral("Number"), QStringLiteral("number6"), QStringLiteral("32767"));
            s.set(QStringLiteral("sond"), QStringLiteral("sond3"), QStringLiteral("123456"));
            s.set(QStringLiteral("sond"), QStringLiteral("sond12"), QStringLiteral("40000"));
            s.set(QStringLiteral("sond"), QStringLiteral("sond13"), QStringLiteral("32767.5"));
        });
        QCOMPARE(e.schedule().row(3).count, QStringLiteral("99999"));
        QCOMPARE(e.schedule().row(3).length, QStringLiteral("123456"));

        e.save();
        QMap<QString, QString> s = e.stored();
        QCOMPARE(s[QStringLiteral("number3")], QStringLiteral("0"));
        QCOMPARE(s[QStringLiteral("number5")], QStringLiteral("0"));
        QCOMPARE(s[QStringLiteral("number6")], QStringLiteral("32767"));
        QCOMPARE(s[QStringLiteral("sond3")], QStringLiteral("123456")); // the first ten keep their text
        QCOMPARE(s[QStringLiteral("sond12")], QStringLiteral("0"));
        QCOMPARE(s[QStringLiteral("sond13")], QStringLiteral("0"));
        // The save went through to its end: the lengths were read back into the fields.
        QCOMPARE(e.schedule().row(12).length, QStringLiteral("0"));
        QCOMPARE(e.h.store.batches.size(), 1);
        for (const char* key : { "h3", "h5", "h12", "h13" })
            QCOMPARE(s[QString::fromLatin1(key)], QStringLiteral("no"));
        QCOMPARE(s[QStringLiteral("h6")], QStringLiteral("13"));
        e.save();
        QCOMPARE(e.stored(), s);
    }

    // A store that refuses writes: the save completes, the editor keeps what was typed, the
    // board shows what the store still holds, and the program goes on ringing.
    void saveWithFailingWrites()
    {
        Editor e;
        e.h.store.failWrites = true;
        e.schedule().setHour(1, QStringLiteral("no"));
        e.schedule().setCount(3, QStringLiteral("9"));
        e.schedule().setShutdownSwitch(true);
        e.schedule().setHour(kShutdownSlot, QStringLiteral("7"));
        e.schedule().setMinute(kShutdownSlot, QStringLiteral("59"));
        const QStringList typed = e.shown();
        e.save();

        QCOMPARE(e.stored(), defaultStore());
        QCOMPARE(e.shown(), typed); // the board's slots among them, as they were
        QCOMPARE(e.h.store.batches.size(), 1);

        e.h.advanceTo(QTime(8, 0, 30));
        QCOMPARE(e.h.edges().size(), 10); // period 1, as stored, rang 5 times
        QCOMPARE(e.h.commands.calls.size(), 0);
    }

    // A store that cannot be read: the save writes and completes, the editor shows what it read
    // (nothing); once the store reads again a cancel brings the saved schedule back.
    void saveWithFailingReads()
    {
        Editor e;
        e.schedule().setCount(2, QStringLiteral("7"));
        e.schedule().setMinute(2, QStringLiteral("10"));
        e.h.store.failReads = true;
        e.save();

        for (int p = 1; p <= kPeriods; ++p) {
            QCOMPARE(e.schedule().boardText(p), kNotInUse);
            QVERIFY(!e.schedule().boardInUse(p));
            QCOMPARE(e.schedule().row(p).count, QString());
        }
        QVERIFY(!e.schedule().shutdownSwitch());
        QCOMPARE(e.h.store.batches.size(), 1);
        e.h.advanceTo(QTime(9, 10, 30));
        QCOMPARE(e.h.edges().size(), 0);

        e.h.store.failReads = false;
        QMap<QString, QString> expected = defaultStore();
        expected[QStringLiteral("number2")] = QStringLiteral("7");
        expected[QStringLiteral("m2")] = QStringLiteral("10");
        QCOMPARE(e.stored(), expected);
        e.cancel();
        QCOMPARE(e.schedule().boardText(2), QStringLiteral("9:10:00"));
        QCOMPARE(e.schedule().row(2).count, QStringLiteral("7"));
    }

    // A cancel on a store that cannot be read completes and shows what it read; the program
    // goes on, and a later cancel on a readable store brings everything back.
    void cancelWithFailingReads()
    {
        Editor e;
        const QStringList atStart = e.shown();
        e.h.store.failReads = true;
        e.cancel();
        for (int p = 1; p <= kPeriods; ++p) {
            QCOMPARE(e.schedule().boardText(p), kNotInUse);
            QCOMPARE(e.schedule().row(p).length, QString());
        }
        QVERIFY(!e.schedule().shutdownSwitch());
        QCOMPARE(e.h.store.log.last().key, Key::days(kShutdownSlot));
        e.h.advanceTo(QTime(8, 0, 30));
        QVERIFY(e.h.core.clockRunning());

        e.h.store.failReads = false;
        e.cancel();
        QCOMPARE(e.shown(), atStart);
        QVERIFY(!e.anySaveLogged());
    }

    // Unsaved edits are thrown away; nothing is written; the board never moved.
    void cancelRestoresTheStoredSchedule()
    {
        Editor e;
        const QStringList atStart = e.shown();
        const QStringList board = e.board();
        e.schedule().setCount(2, QStringLiteral("9"));
        e.schedule().setHour(5, QStringLiteral("no"));
        e.schedule().setMinute(3, QStringLiteral("45"));
        e.schedule().setLength(12, QStringLiteral("7"));
        QCOMPARE(e.board(), board);

        e.cancel();
        QCOMPARE(e.schedule().row(2).count, QStringLiteral("3"));
        QCOMPARE(e.schedule().row(5).hour, QStringLiteral("12"));
        QCOMPARE(e.shown(), atStart);
        QCOMPARE(e.board(), board);
        QVERIFY(!e.anySaveLogged());
        QCOMPARE(e.stored(), defaultStore());
    }

    // Reads in the same groups and order as the save.
    void cancelReadsGroupByGroup()
    {
        Editor e;
        e.cancel();
        QStringList keys;
        for (const MemorySettingsStore::Op& op : e.h.store.log)
            keys << op.section + QLatin1Char(' ') + op.key;
        QStringList expected;
        for (int n = 1; n <= kShutdownSlot; ++n)
            expected << QStringLiteral("TIME ") + Key::hour(n);
        for (int n = 1; n <= kShutdownSlot; ++n)
            expected << QStringLiteral("TIME ") + Key::minute(n);
        for (int n = 1; n <= kShutdownSlot; ++n)
            expected << QStringLiteral("Number ") + Key::count(n);
        for (int n = 1; n <= kPeriods; ++n)
            expected << QStringLiteral("sond ") + Key::length(n);
        for (int n = 1; n <= kShutdownSlot; ++n)
            expected << QStringLiteral("Days ") + Key::days(n);
        QCOMPARE(keys, expected);
    }

    void cancelAfterSaveChangesNothing()
    {
        Editor e;
        e.schedule().setCount(6, QStringLiteral("2"));
        e.schedule().setLength(20, QStringLiteral(".6"));
        e.save();
        const QStringList saved = e.shown();
        const QMap<QString, QString> stored = e.stored();
        e.cancel();
        QCOMPARE(e.shown(), saved);
        QCOMPARE(e.stored(), stored);
    }

    // Stored texts go into the controls as they are; only a save cleans them up.
    void cancelShowsStoredTextsAsTheyAre()
    {
        Editor e;
        e.h.store.set(QStringLiteral("Number"), QStringLiteral("number2"), QStringLiteral("05"));
        e.h.store.set(QStringLiteral("sond"), QStringLiteral("sond14"), QStringLiteral("2.5"));
        e.h.store.remove(QStringLiteral("Time"), QStringLiteral("h4"));
        e.h.store.set(QStringLiteral("Time"), QStringLiteral("h6"), QStringLiteral("9"));
        e.h.store.remove(QStringLiteral("Time"), QStringLiteral("m6"));
        e.cancel();
        QCOMPARE(e.schedule().row(2).count, QStringLiteral("05"));
        QCOMPARE(e.schedule().row(14).length, QStringLiteral("2.5"));
        QCOMPARE(e.schedule().row(4).hour, QString()); // its list selects nothing
        QCOMPARE(e.schedule().boardText(4), kNotInUse);
        QVERIFY(!e.schedule().boardInUse(4));
        // Only the hour decides: an hour without a minute is in use but can never match.
        QCOMPARE(e.schedule().boardText(6), QStringLiteral("9::00"));
        QVERIFY(e.schedule().boardInUse(6));

        e.save();
        QCOMPARE(e.schedule().row(2).count, QStringLiteral("5"));
        QCOMPARE(e.schedule().row(14).length, QStringLiteral("2"));
        QCOMPARE(e.stored()[QStringLiteral("h4")], QString());
    }

    // The check box after a cancel follows the stored switch, and the selectors follow the box.
    void cancelShutdownSwitch_data()
    {
        QTest::addColumn<QString>("storedSwitch");
        QTest::addColumn<QString>("storedHour");
        QTest::addColumn<QString>("storedMinute");
        QTest::addColumn<bool>("tickInEdit");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::newRow("ticked in edit, stored 0") << "0" << "no" << "no" << true << false << "no" << "no";
        QTest::newRow("unticked in edit, stored 1") << "1" << "16" << "30" << false << true << "16" << "30";
        QTest::newRow("other time in edit, stored 1") << "1" << "16" << "30" << true << true << "16" << "30";
        QTest::newRow("unticked in edit, stored 0") << "0" << "no" << "no" << false << false << "no" << "no";
        QTest::newRow("stored empty") << "" << "16" << "30" << false << false << "no" << "no";
        QTest::newRow("stored 2") << "2" << "16" << "30" << true << false << "no" << "no";
        QTest::newRow("stored 01") << "01" << "16" << "30" << false << false << "no" << "no";
        QTest::newRow("stored x") << "x" << "16" << "30" << false << false << "no" << "no";
    }
    void cancelShutdownSwitch()
    {
        QFETCH(QString, storedSwitch);
        QFETCH(QString, storedHour);
        QFETCH(QString, storedMinute);
        QFETCH(bool, tickInEdit);
        QFETCH(bool, ticked);
        QFETCH(QString, hour);
        QFETCH(QString, minute);

        Editor e([&](MemorySettingsStore& s) {
            s.set(QStringLiteral("Time"), QStringLiteral("h25"), storedHour);
            s.set(QStringLiteral("Time"), QStringLiteral("m25"), storedMinute);
            s.set(QStringLiteral("Number"), QStringLiteral("number25"), storedSwitch);
        });
        e.schedule().setShutdownSwitch(tickInEdit);
        QCOMPARE(e.schedule().shutdownSwitch(), tickInEdit);
        if (tickInEdit) {
            e.schedule().setHour(kShutdownSlot, QStringLiteral("8"));
            e.schedule().setMinute(kShutdownSlot, QStringLiteral("45"));
        }

        e.cancel();
        QCOMPARE(e.schedule().shutdownSwitch(), ticked); // and the selectors can be picked only then
        QCOMPARE(e.schedule().row(kShutdownSlot).hour, hour);
        QCOMPARE(e.schedule().row(kShutdownSlot).minute, minute);
        // The cancel went on to the lengths and the days after the switch.
        QCOMPARE(e.h.store.log.last().key, Key::days(kShutdownSlot));

        // What the box shows is what happens: no countdown unless it is ticked.
        e.h.advanceTo(QTime(16, 30, 5));
        QCOMPARE(e.h.core.countdown().running, ticked && hour == QStringLiteral("16"));
    }

    // ---------------------------------------------------------------- days of the week

    // The days go into the store with the rest in the one durable step, and come back into the
    // editor and onto the board; a days key once written is written again, even as every day.
    void daysAreSavedWithTheSchedule()
    {
        Editor e;
        const Days saturday = Days::none().with(6, true);
        e.schedule().setDays(3, Days::mondayToFriday());
        e.schedule().setDays(kShutdownSlot, saturday);
        e.schedule().setDays(4, Days::none()); // no day at all is not taken
        QCOMPARE(e.schedule().row(4).days, Days::everyDay());
        QCOMPARE(e.schedule().boardDays(3), Days::everyDay()); // not before the save

        e.save();
        QCOMPARE(e.h.store.batches, (QList<qsizetype> { 101 }));
        QCOMPARE(e.h.store.get(QStringLiteral("days"), QStringLiteral("DAYS3")), QStringLiteral("Mon,Tue,Wed,Thu,Fri"));
        QCOMPARE(e.h.store.get(Section::days(), Key::days(kShutdownSlot)), QStringLiteral("Sat"));
        QVERIFY(!e.h.store.contains(Section::days(), Key::days(4)));
        QCOMPARE(e.schedule().boardDays(3), Days::mondayToFriday());
        QCOMPARE(e.schedule().row(3).days, Days::mondayToFriday());
        QCOMPARE(e.schedule().bellTimes().shutdownDays(), saturday);

        e.schedule().setDays(3, Days::everyDay());
        e.h.store.batches.clear();
        e.save();
        QCOMPARE(e.h.store.batches, (QList<qsizetype> { 101 }));
        QCOMPARE(e.h.store.get(Section::days(), Key::days(3)), QStringLiteral("Mon,Tue,Wed,Thu,Fri,Sat,Sun"));
        QCOMPARE(e.schedule().boardDays(3), Days::everyDay());
    }

    // A period's days act when saved, as its time does; the shutdown's days at once, as its time
    // does. Monday morning on the default schedule.
    void daysActAsTheirTimesDo()
    {
        Editor e;
        const Days tuesday = Days::none().with(2, true);
        e.schedule().setDays(1, tuesday); // period 1, 8:00: not saved
        e.h.advanceTo(QTime(8, 0, 30));
        QCOMPARE(e.h.edges().size(), 10); // it rang as saved, 5 times
        e.schedule().setDays(2, tuesday); // period 2, 9:00: saved
        e.save();
        e.schedule().setShutdownSwitch(true);
        e.schedule().setHour(kShutdownSlot, QStringLiteral("9"));
        e.schedule().setMinute(kShutdownSlot, QStringLiteral("30"));
        e.schedule().setDays(kShutdownSlot, tuesday); // not saved
        e.h.advanceTo(QTime(9, 30, 30));
        QCOMPARE(e.h.edges().size(), 10);
        QVERIFY(!e.h.core.countdown().running);
        e.schedule().setDays(kShutdownSlot, Days::everyDay());
        e.schedule().setMinute(kShutdownSlot, QStringLiteral("45"));
        e.h.advanceTo(QTime(9, 45, 5));
        QVERIFY(e.h.core.countdown().running);
    }

    // A refused save keeps the days as the user left them, and the board's as they were; a
    // cancel brings the stored days back.
    void refusedSaveAndCancelKeepTheDays()
    {
        Editor e([](MemorySettingsStore& s) { s.set(Section::days(), Key::days(5), QStringLiteral("Mon-Fri")); });
        QCOMPARE(e.schedule().boardDays(5), Days::mondayToFriday());
        const Days sunday = Days::none().with(7, true);
        e.schedule().setDays(5, sunday);
        e.schedule().setDays(6, sunday);
        e.h.store.failWrites = true;
        e.save();
        QCOMPARE(e.schedule().row(5).days, sunday);
        QCOMPARE(e.schedule().row(6).days, sunday);
        QCOMPARE(e.schedule().boardDays(5), Days::mondayToFriday());
        QCOMPARE(e.schedule().boardDays(6), Days::everyDay());
        e.h.store.failWrites = false;
        e.cancel();
        QCOMPARE(e.schedule().row(5).days, Days::mondayToFriday());
        QCOMPARE(e.schedule().row(6).days, Days::everyDay());
        QCOMPARE(e.h.store.get(Section::days(), Key::days(5)), QStringLiteral("Mon-Fri"));
    }

    // A days value that is no days (a hand edit gone wrong) rings every day and is told at the
    // start; the save that replaces it keeps a copy of the store as it was, and says where.
    void daysThatAreNoDays()
    {
        Editor e([](MemorySettingsStore& s) {
            s.set(Section::days(), Key::days(1), QStringLiteral("Mon-Fry"));
            s.set(Section::days(), Key::days(kShutdownSlot), QStringLiteral("weekdays"));
        });
        QCOMPARE(e.schedule().boardDays(1), Days::everyDay());
        QCOMPARE(e.schedule().row(kShutdownSlot).days, Days::everyDay());
        // The start reported both (a cancel reads the store again, and reports them again).
        QSignalSpy told(&e.schedule(), &Schedule::storeReported);
        e.cancel();
        QCOMPARE(told.size(), 1);
        const ScheduleReport notice = told.first().first().value<ScheduleReport>();
        QCOMPARE(notice.daysNotRead,
                 (QList<ScheduleReport::DaysNotRead> { { 1, QStringLiteral("days1"), QStringLiteral("Mon-Fry") },
                                                       { kShutdownSlot, QStringLiteral("days25"), QStringLiteral("weekdays") } }));
        e.h.advanceTo(QTime(8, 0, 30));
        QCOMPARE(e.h.edges().size(), 10); // Monday: period 1 rang

        told.clear();
        e.save();
        QCOMPARE(e.h.store.copiesKept, 1);
        QCOMPARE(e.h.store.copiedValue(Section::days(), Key::days(1)), QStringLiteral("Mon-Fry"));
        QCOMPARE(e.h.store.get(Section::days(), Key::days(1)), QStringLiteral("Mon,Tue,Wed,Thu,Fri,Sat,Sun"));
        QCOMPARE(told.size(), 1);
        const ScheduleReport saved = told.first().first().value<ScheduleReport>();
        QCOMPARE(saved.damagedCopy, e.h.store.path + QStringLiteral(".damaged-1"));
        QCOMPARE(saved.daysNotRead, QList<ScheduleReport::DaysNotRead>()); // saved over: no longer there
        e.save();
        QCOMPARE(e.h.store.copiesKept, 1);
    }

    // The window's line about the next bell follows an edit at the next tick and a save at once,
    // days counted.
    void theNextBellFollowsTheSave()
    {
        Editor e;
        QCOMPARE(e.h.shown.nextBell, QStringLiteral("ออดครั้งต่อไป วันนี้ 8:00:00"));
        // A count that cannot ring, edited and not saved, acts at the next tick, as it would at 8:00.
        e.schedule().setCount(1, QStringLiteral("0"));
        e.h.advanceMs(500);
        QCOMPARE(e.h.shown.nextBell, QStringLiteral("ออดครั้งต่อไป วันนี้ 9:00:00"));
        e.schedule().setCount(1, QStringLiteral("5"));
        e.h.advanceMs(500);
        QCOMPARE(e.h.shown.nextBell, QStringLiteral("ออดครั้งต่อไป วันนี้ 8:00:00"));
        for (int p = 1; p <= kPeriods; ++p)
            e.schedule().setDays(p, Days::none().with(3, true)); // Wednesday
        e.save();
        QCOMPARE(e.h.shown.nextBell, QStringLiteral("วันนี้ไม่มีออด ครั้งต่อไป วันพุธ 0:00:00 (อีก 2 วัน)"));
        for (int p = 1; p <= kPeriods; ++p)
            e.schedule().setHour(p, noText());
        e.save();
        QCOMPARE(e.h.shown.nextBell, QStringLiteral("ไม่มีออดที่จะดัง"));
        e.cancel();
        QCOMPARE(e.h.shown.nextBell, QStringLiteral("ไม่มีออดที่จะดัง"));
    }
};

QTEST_GUILESS_MAIN(SaveCancelTest)
#include "tst_save_cancel.moc"
