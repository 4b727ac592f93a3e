// The schedule on a store that fails, driven through the store's port in virtual time: saves it
// refuses, a disk that fills part-way through a save, a store that cannot be read at the start,
// a first start it will not write, and counts and lengths that cannot ring. Read are what the
// schedule reports (of the store, and whether the bell rings), what the board and the editor
// hold, what the store holds, and what the bell line did. The texts a window makes of the
// reports are the window's (tests/ui/tst_store_notices.cpp).
#include "core/bell/bell_controller.h"
#include "memory_settings_store.h"
#include "recording_command_starter.h"
#include "recording_serial_line.h"
#include "virtual_time.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvana;

namespace {

const QDate kDay(2026, 3, 2);
const QString kPath = QStringLiteral("/home/teacher/.config/kavro programmingqep/settings.ini");
const QString kNotInUse = QStringLiteral(" ไม่ใช้งาน ");

QDateTime utc(const QTime& t)
{
    return QDateTime(kDay, t, QTimeZone::utc());
}

// The memory store behind a disk that holds only so many more entries: a save that does not fit
// is refused whole, as the real store refuses it, with "disk full".
class FillingStore final : public SettingsStore {
public:
    explicit FillingStore(MemorySettingsStore& memory) : m_memory(memory) {}
    QString get(const QString& s, const QString& k) override { return m_memory.get(s, k); }
    bool contains(const QString& s, const QString& k) override { return m_memory.contains(s, k); }
    QStringList keys(const QString& s) override { return m_memory.keys(s); }
    bool save(const QList<Entry>& entries) override
    {
        if (room >= 0 && entries.size() > room) {
            m_status = { StoreProblem::DiskFull, QStringLiteral("No space left on device") };
            return false;
        }
        if (room >= 0)
            room -= entries.size();
        const bool ok = m_memory.save(entries);
        m_status = m_memory.lastSaveStatus();
        return ok;
    }
    using SettingsStore::save;
    StoreStatus lastSaveStatus() const override { return m_status; }
    StoreStatus readStatus() override { return m_memory.readStatus(); }
    QString location() const override { return m_memory.location(); }
    QString takeDamagedCopy() override { return m_memory.takeDamagedCopy(); }

    qsizetype room = -1; // entries that still fit; -1 for no limit

private:
    MemorySettingsStore& m_memory;
    StoreStatus m_status;
};

// A report on the store at `location` that tells nothing yet: each test adds what it expects.
ScheduleReport reportOn(const QString& location)
{
    ScheduleReport r;
    r.location = location;
    return r;
}

struct Period {
    int n;
    QString hour, minute, count, length;
};

struct Core {
    explicit Core(const QTime& start) : clock(utc(start), QTimeZone::utc()), timers(clock), serial([this] { return clock.wallNs(); })
    {
        memory.path = kPath;
    }

    // A started store holding these periods; every other period "no" (count and length 1).
    void storePeriods(const QList<Period>& periods)
    {
        memory.set(QStringLiteral("Orvana"), QStringLiteral("FirstStart"), QStringLiteral("2026-01-05T07:30:00"));
        for (int n = 1; n <= kPeriods; ++n) {
            memory.set(QStringLiteral("Time"), Key::hour(n), noText());
            memory.set(QStringLiteral("Time"), Key::minute(n), QStringLiteral("00"));
            memory.set(QStringLiteral("Number"), Key::count(n), QStringLiteral("1"));
            memory.set(QStringLiteral("sond"), Key::length(n), QStringLiteral("1"));
        }
        for (const Period& p : periods) {
            memory.set(QStringLiteral("Time"), Key::hour(p.n), p.hour);
            memory.set(QStringLiteral("Time"), Key::minute(p.n), p.minute);
            memory.set(QStringLiteral("Number"), Key::count(p.n), p.count);
            memory.set(QStringLiteral("sond"), Key::length(p.n), p.length);
        }
        memory.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), noText());
        memory.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), noText());
        memory.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("0"));
    }

    // Every key of the schedule as stored, read without touching the store's log.
    QMap<QString, QString> stored()
    {
        const qsizetype logged = memory.log.size();
        const bool failing = memory.failReads;
        memory.failReads = false;
        QMap<QString, QString> all;
        for (int n = 1; n <= kShutdownSlot; ++n) {
            all[Key::hour(n)] = memory.get(QStringLiteral("Time"), Key::hour(n));
            all[Key::minute(n)] = memory.get(QStringLiteral("Time"), Key::minute(n));
            all[Key::count(n)] = memory.get(QStringLiteral("Number"), Key::count(n));
            if (n <= kPeriods)
                all[Key::length(n)] = memory.get(QStringLiteral("sond"), Key::length(n));
        }
        memory.failReads = failing;
        memory.log.resize(logged);
        return all;
    }

    Schedule& schedule() { return core.schedule(); }
    QStringList board()
    {
        QStringList texts;
        for (int p = 1; p <= kPeriods; ++p)
            texts << schedule().boardText(p);
        return texts;
    }
    void advanceTo(const QTime& t) { timers.advanceToLocal(utc(t)); }
    // The times (hh:mm:ss) at which the bell went on.
    QStringList ringsOn() const
    {
        QStringList on;
        for (const RecordingSerialLine::Edge& e : serial.edges())
            if (e.on)
                on << QDateTime::fromMSecsSinceEpoch(e.atNs / 1'000'000, QTimeZone::utc()).toString(QStringLiteral("HH:mm:ss"));
        return on;
    }
    QList<ScheduleReport> reports() const
    {
        QList<ScheduleReport> all;
        for (const QList<QVariant>& args : reportSpy)
            all << args.first().value<ScheduleReport>();
        return all;
    }
    // Whether the bell rings, as last reported; nothing when never reported.
    std::optional<ScheduleState> scheduleState() const
    {
        if (scheduleStateSpy.isEmpty())
            return std::nullopt;
        return scheduleStateSpy.last().first().value<ScheduleState>();
    }

    VirtualClock clock;
    VirtualTimerDriver timers;
    MemorySettingsStore memory;
    FillingStore store { memory };
    RecordingSerialLine serial;
    RecordingCommandStarter commands;
    BellController core { timers, serial, commands, store };
    QSignalSpy reportSpy { &core.schedule(), &Schedule::storeReported };
    QSignalSpy scheduleStateSpy { &core.schedule(), &Schedule::scheduleStateReported };
    QSignalSpy presence { &core, &BellController::presenceChanged };
    // How many times the window was told to come up.
    qsizetype popUps() const
    {
        qsizetype n = 0;
        for (const QList<QVariant>& p : presence)
            n += p.first().value<WindowPresence>().phase == WindowPresence::Phase::Rising ? 1 : 0;
        return n;
    }
};

} // namespace

class StoreFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // A save the store refuses reports that the schedule was not saved, why and where, and that
    // the bell still rings; the editor keeps what the user typed, the board and the bell keep
    // what is stored, and a second save, once the store takes it again, stores the edits and
    // withdraws the report.
    void refusedSaveKeepsTheEditorAndTheBoard_data()
    {
        QTest::addColumn<int>("problem");
        QTest::newRow("read-only") << int(StoreProblem::ReadOnly);
        QTest::newRow("disk full") << int(StoreProblem::DiskFull);
        QTest::newRow("file there but unreadable") << int(StoreProblem::Unreadable);
        QTest::newRow("folder in the file's place") << int(StoreProblem::NotAFile);
        QTest::newRow("other, in the system's words") << int(StoreProblem::Failed);
    }
    void refusedSaveKeepsTheEditorAndTheBoard()
    {
        QFETCH(int, problem);
        Core c(QTime(7, 59, 0));
        c.storePeriods({ { 2, "8", "00", "1", "1" } });
        c.core.Load();
        const QMap<QString, QString> before = c.stored();
        const QStringList board = c.board();
        QCOMPARE(c.reports(), QList<ScheduleReport>());
        QCOMPARE(c.scheduleState(), ScheduleState::Rings);

        c.memory.failWrites = true;
        c.memory.writeProblem = StoreProblem(problem);
        c.schedule().setHour(2, QStringLiteral("9"));
        c.schedule().setCount(2, QStringLiteral("02"));
        c.schedule().setLength(12, QStringLiteral("3x"));
        c.schedule().setShutdownSwitch(true);
        c.schedule().setHour(kShutdownSlot, QStringLiteral("16"));
        c.schedule().setMinute(kShutdownSlot, QStringLiteral("30"));
        c.core.SaveSchedule();

        ScheduleReport refused = reportOn(kPath);
        refused.notSaved = { StoreProblem(problem), QStringLiteral("test") };
        refused.bellStillRings = true;
        QCOMPARE(c.reports(), QList<ScheduleReport> { refused });
        QCOMPARE(c.scheduleState(), ScheduleState::Rings); // a refused save changes nothing that rings
        QCOMPARE(c.stored(), before);
        QCOMPARE(c.board(), board);
        // As typed, not cleaned up and not read back.
        QCOMPARE(c.schedule().row(2).hour, QStringLiteral("9"));
        QCOMPARE(c.schedule().row(2).count, QStringLiteral("02"));
        QCOMPARE(c.schedule().row(12).length, QStringLiteral("3x"));
        QVERIFY(c.schedule().shutdownSwitch());
        QCOMPARE(c.schedule().shutdownTimeText(), QStringLiteral("16:30:00"));
        // The stored time rings, with the count in the editor (edits act unsaved).
        c.advanceTo(QTime(8, 0, 30));
        QCOMPARE(c.ringsOn(), (QStringList { "08:00:01", "08:00:03" }));

        c.memory.failWrites = false;
        c.core.SaveSchedule();
        QCOMPARE(c.reports().size(), 2);
        QVERIFY(c.reports().last().isEmpty()); // the report of the refusal is withdrawn
        const QMap<QString, QString> after = c.stored();
        QCOMPARE(after[Key::hour(2)], QStringLiteral("9"));
        QCOMPARE(after[Key::count(2)], QStringLiteral("2"));
        QCOMPARE(after[Key::length(12)], QStringLiteral("3"));
        QCOMPARE(after[Key::hour(kShutdownSlot)], QStringLiteral("16"));
        QCOMPARE(after[Key::count(kShutdownSlot)], QStringLiteral("1"));
        QCOMPARE(c.schedule().boardText(2), QStringLiteral("9:00:00"));
        c.advanceTo(QTime(9, 0, 30));
        QCOMPARE(c.ringsOn().mid(2), (QStringList { "09:00:01", "09:00:03" }));
    }

    // A disk with room for a part of the save: nothing of it is stored, so the store never holds
    // new hours with old minutes (which would ring at a time nobody set).
    void aDiskThatFillsPartWayKeepsTheOldScheduleWhole()
    {
        Core c(QTime(7, 59, 0));
        c.storePeriods({ { 2, "8", "00", "1", "1" } });
        c.core.Load();
        const QMap<QString, QString> before = c.stored();
        c.store.room = 50; // the hours fit, the minutes would not
        c.schedule().setHour(2, QStringLiteral("9"));
        c.schedule().setMinute(2, QStringLiteral("30"));
        c.core.SaveSchedule();

        QCOMPARE(c.stored(), before);
        QCOMPARE(c.schedule().boardText(2), QStringLiteral("8:00:00"));
        QCOMPARE(c.reports().size(), 1);
        QCOMPARE(c.reports().first().notSaved.problem, StoreProblem::DiskFull);
        c.advanceTo(QTime(9, 31, 0));
        QCOMPARE(c.ringsOn(), QStringList { "08:00:01" });
    }

    // A store that exists but cannot be read: not written, not taken for a first start; it is
    // reported with the file's name and why, the bell cannot ring, and nothing rings. Mended,
    // it is read again only by a cancel (not by the clock), and then rings.
    void anUnreadableStoreAtTheStartRingsNothingUntilReadAgain()
    {
        Core c(QTime(7, 59, 0));
        c.storePeriods({ { 2, "8", "00", "1", "1" }, { 3, "9", "00", "1", "1" }, { 4, "10", "00", "1", "1" } });
        const QMap<QString, QString> before = c.stored();
        c.memory.failReads = true;
        c.core.Load();

        QVERIFY(c.memory.batches.isEmpty());
        ScheduleReport notRead = reportOn(kPath);
        notRead.notRead = { StoreProblem::NoPermission, QStringLiteral("test") };
        QCOMPARE(c.reports(), QList<ScheduleReport> { notRead });
        QCOMPARE(c.scheduleState(), ScheduleState::CannotBeRead);
        QCOMPARE(c.board(), QStringList(kPeriods, kNotInUse));
        c.advanceTo(QTime(8, 0, 30));
        QCOMPARE(c.ringsOn(), QStringList());
        QCOMPARE(c.popUps(), 0);

        c.memory.failReads = false; // mended
        c.advanceTo(QTime(9, 0, 30));
        QCOMPARE(c.ringsOn(), QStringList());
        c.core.CancelEdit();
        QCOMPARE(c.scheduleState(), ScheduleState::Rings);
        QCOMPARE(c.reports().size(), 2);
        QVERIFY(c.reports().last().isEmpty());
        QCOMPARE(c.schedule().boardText(4), QStringLiteral("10:00:00"));
        c.advanceTo(QTime(10, 0, 30));
        QCOMPARE(c.ringsOn(), QStringList { "10:00:01" });
        QCOMPARE(c.stored(), before);
        QVERIFY(c.memory.batches.isEmpty());
    }

    // The first start on a store that will not take the default schedule: reported, with why and
    // where; the default schedule waits in the editor, and the board holds what is stored
    // (nothing). A save, once the store takes it, stores it and rings it.
    void aRefusedFirstStartKeepsTheDefaultScheduleInTheEditor()
    {
        Core c(QTime(7, 59, 0));
        c.memory.failWrites = true;
        c.core.Load();

        QCOMPARE(c.memory.batches.size(), 1);
        QCOMPARE(c.memory.size(), 0);
        ScheduleReport notSaved = reportOn(kPath);
        notSaved.defaultNotSaved = { StoreProblem::ReadOnly, QStringLiteral("test") };
        QCOMPARE(c.reports(), QList<ScheduleReport> { notSaved });
        QCOMPARE(c.scheduleState(), ScheduleState::NothingInUse);
        QCOMPARE(c.board(), QStringList(kPeriods, kNotInUse));
        QCOMPARE(c.schedule().row(1).hour, QStringLiteral("8"));
        QCOMPARE(c.schedule().row(2).count, QStringLiteral("3"));
        QCOMPARE(c.schedule().row(24).length, QStringLiteral("4"));
        c.advanceTo(QTime(8, 0, 30));
        QCOMPARE(c.ringsOn(), QStringList());

        c.memory.failWrites = false;
        c.core.SaveSchedule();
        QCOMPARE(c.stored()[Key::hour(2)], QStringLiteral("9"));
        QCOMPARE(c.stored()[Key::count(25)], QStringLiteral("0"));
        QCOMPARE(c.scheduleState(), ScheduleState::Rings);
        QCOMPARE(c.reports().size(), 2);
        QVERIFY(c.reports().last().isEmpty());
        c.advanceTo(QTime(9, 0, 30));
        QCOMPARE(c.ringsOn(), (QStringList { "09:00:01", "09:00:06", "09:00:11" }));
    }

    // A count or length that cannot ring switches its period off at the save, and the save
    // reports which period, which field, as typed, and why; the window never pops up for it.
    // One that rounds to 1 or more rings. A period already off is not reported again.
    void countsAndLengthsThatCannotRing_data()
    {
        constexpr int kRings = -1;
        constexpr int kNoNumber = int(CannotRingNumber::NoNumber);
        constexpr int kBelowOne = int(CannotRingNumber::BelowOne);
        constexpr int kTooLarge = int(CannotRingNumber::TooLarge);
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("length");
        QTest::addColumn<int>("countWhy"); // why the count of period 3 cannot ring; kRings when it can
        QTest::addColumn<int>("lengthWhy");
        QTest::newRow("count -3") << "-3" << "1" << kBelowOne << kRings;
        QTest::newRow("count .4") << ".4" << "1" << kBelowOne << kRings;
        QTest::newRow("count .5, half to even") << ".5" << "1" << kBelowOne << kRings;
        QTest::newRow("count 0") << "0" << "1" << kBelowOne << kRings;
        QTest::newRow("count abc") << "abc" << "1" << kNoNumber << kRings;
        QTest::newRow("count empty") << "" << "1" << kNoNumber << kRings;
        QTest::newRow("count a lone full stop") << "." << "1" << kNoNumber << kRings;
        QTest::newRow("count too large for 16 bits") << "99999" << "1" << kTooLarge << kRings;
        QTest::newRow("length .5") << "1" << ".5" << kRings << kBelowOne;
        QTest::newRow("length -1") << "1" << "-1" << kRings << kBelowOne;
        QTest::newRow("both") << "x" << "0" << kNoNumber << kBelowOne;
        QTest::newRow("count .6 rings once") << ".6" << "1" << kRings << kRings;
        QTest::newRow("length 0.6 rings a second") << "1" << "0.6" << kRings << kRings;
        QTest::newRow("count 1x rings") << "1x" << " 1" << kRings << kRings;
    }
    void countsAndLengthsThatCannotRing()
    {
        QFETCH(QString, count);
        QFETCH(QString, length);
        QFETCH(int, countWhy);
        QFETCH(int, lengthWhy);
        Core c(QTime(7, 59, 0));
        c.storePeriods({ { 3, "8", "00", "1", "1" }, { 4, "no", "00", "-3", "x" } });
        c.core.Load();
        c.schedule().setCount(3, count);
        c.schedule().setLength(3, length);
        c.core.SaveSchedule();

        c.advanceTo(QTime(8, 0, 30));
        if (countWhy < 0 && lengthWhy < 0) {
            QCOMPARE(c.reports(), QList<ScheduleReport>());
            QCOMPARE(c.stored()[Key::hour(3)], QStringLiteral("8"));
            QCOMPARE(c.ringsOn(), QStringList { "08:00:01" });
            return;
        }
        ScheduleReport::SwitchedOff off { 3, std::nullopt, std::nullopt };
        if (countWhy >= 0)
            off.count = ScheduleReport::CannotRing { count, CannotRingNumber(countWhy) };
        if (lengthWhy >= 0)
            off.length = ScheduleReport::CannotRing { length, CannotRingNumber(lengthWhy) };
        ScheduleReport switchedOff = reportOn(kPath);
        switchedOff.switchedOff = { off };
        QCOMPARE(c.reports(), QList<ScheduleReport> { switchedOff });
        QCOMPARE(c.stored()[Key::hour(3)], QStringLiteral("no"));
        QCOMPARE(c.stored()[Key::minute(3)], QStringLiteral("00"));
        QCOMPARE(c.schedule().boardText(3), kNotInUse);
        QCOMPARE(c.scheduleState(), ScheduleState::NothingInUse);
        QCOMPARE(c.popUps(), 0);
        QCOMPARE(c.ringsOn(), QStringList());
    }

    // Several periods switched off by one save are all reported, in order, in one report.
    void oneReportTellsEveryPeriodSwitchedOff()
    {
        Core c(QTime(7, 59, 0));
        c.storePeriods({ { 3, "8", "00", "1", "1" }, { 7, "9", "10", "1", "1" }, { 15, "10", "00", "2", "2" } });
        c.core.Load();
        c.schedule().setCount(15, QStringLiteral("-1"));
        c.schedule().setLength(7, QStringLiteral("x"));
        c.core.SaveSchedule();
        ScheduleReport switchedOff = reportOn(kPath);
        switchedOff.switchedOff = {
            { 7, std::nullopt, ScheduleReport::CannotRing { QStringLiteral("x"), CannotRingNumber::NoNumber } },
            { 15, ScheduleReport::CannotRing { QStringLiteral("-1"), CannotRingNumber::BelowOne }, std::nullopt },
        };
        QCOMPARE(c.reports(), QList<ScheduleReport> { switchedOff });
        QCOMPARE(c.scheduleState(), ScheduleState::Rings); // period 3 still rings
        c.core.SaveSchedule();
        QCOMPARE(c.reports().size(), 1); // reported once: they are off now
    }
};

QTEST_GUILESS_MAIN(StoreFaultsTest)
#include "tst_store_faults.moc"
