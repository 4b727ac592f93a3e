// Days off as the bell keeps them: no bell time rings on one, late or not, while the shutdown
// keeps its own days; the next bell is found after a term break; the line of the next bell says
// that today is a day off; an entry that is no day off is reported, and copied aside before a
// save leaves it out. Virtual time, the store's days off as a person would type them.
#include "bell_fixture.h"
#include "core_harness.h"

#include "core/holidays/holidays.h"
#include "core/schedule/period_table.h"

#include "texts/texts.h"

#include <QtTest>

using namespace orvana;
using namespace orvana::test;

namespace {

const QDate kMonday(2026, 3, 2);

// The default schedule (every full hour, 5 or 3 rings of 4 s), a shutdown at 17:30 every day, and
// the given days off in the store.
struct DaysOff {
    CoreHarness h;
    QStringList lines; // what the next bell's line said
    QList<ScheduleReport> reports; // what the schedule reported of the store
    explicit DaysOff(const QStringList& holidays, const QTime& start = QTime(7, 59, 50))
        : h(QDateTime(kMonday, start))
    {
        QObject::connect(&h.schedule(), &Schedule::storeReported, [this](const ScheduleReport& r) { reports.append(r); });
        writeDefaultSchedule(h.store);
        h.store.set(QStringLiteral("Time"), Key::hour(kShutdownSlot), QStringLiteral("17"));
        h.store.set(QStringLiteral("Time"), Key::minute(kShutdownSlot), QStringLiteral("30"));
        h.store.set(QStringLiteral("Number"), Key::count(kShutdownSlot), QStringLiteral("1"));
        int n = 1;
        for (const QString& entry : holidays)
            h.store.set(Holidays::storeSection(), Holidays::storeKey(n++), entry);
        QObject::connect(&h.core, &BellController::nextBellChanged,
                         [this](const NextBellInfo& next) { lines.append(Texts::nextBellText(next)); });
        h.startCoreShown();
    }
    int ringsBetween(const QDateTime& from, const QDateTime& to) const
    {
        int on = 0;
        for (const CoreHarness::Edge& e : h.edges())
            on += e.on && e.at >= from && e.at < to ? 1 : 0;
        return on;
    }
};

QDateTime at(const QDate& d, const QTime& t)
{
    return QDateTime(d, t, QTimeZone::utc());
}

} // namespace

class DaysOffTest : public QObject {
    Q_OBJECT
private slots:
    // Monday is a day off: no bell rings on it, the shutdown's countdown starts all the same,
    // and Tuesday's bells ring. A store without days off rings every bell, as always.
    void aDayOffRingsNoBellButTheShutdownRuns_data()
    {
        QTest::addColumn<QStringList>("holidays");
        QTest::addColumn<int>("mondayRings"); // rings switched on, Monday 8:00 to 16:00
        // 8:00 (period 1, 5 rings), 9:00 to 12:00 (3 each), 13:00 and 14:00 (5 each), 15:00 and
        // 16:00 (3 each).
        const int everyRing = 5 + 4 * 3 + 2 * 5 + 2 * 3;
        QTest::newRow("no days off") << QStringList {} << everyRing;
        QTest::newRow("Monday off") << QStringList { QStringLiteral("2026-03-02 วันหยุดชดเชย") } << 0;
        QTest::newRow("a break around it") << QStringList { QStringLiteral("2026-02-23/2026-03-02 ปิดภาคเรียน") } << 0;
        QTest::newRow("the day before only") << QStringList { QStringLiteral("2026-03-01") } << everyRing;
    }
    void aDayOffRingsNoBellButTheShutdownRuns()
    {
        QFETCH(QStringList, holidays);
        QFETCH(int, mondayRings);
        DaysOff c(holidays);
        c.h.advanceTo(QTime(17, 30, 5));
        QCOMPARE(c.ringsBetween(at(kMonday, QTime(7, 59)), at(kMonday, QTime(16, 59))), mondayRings);
        QVERIFY2(c.h.core.countdown().running, "the shutdown's countdown runs on a day off too");
        c.h.core.cancelShutdown();
        c.h.advanceTo(QTime(8, 0, 30)); // Tuesday
        QCOMPARE(c.ringsBetween(at(kMonday.addDays(1), QTime(7, 59)), at(kMonday.addDays(1), QTime(8, 1))), 5);
    }

    // A bell whose second went by unseen rings late only if its own day was no day off: 23:00
    // on the eve of a day off rings late after a stall into the day off; 0:00 on the day off
    // does not.
    void aLateBellKeepsItsOwnDay()
    {
        DaysOff c({ QStringLiteral("2026-03-03 วันหยุด") }, QTime(22, 59, 50));
        c.h.advanceMs(9'500); // 22:59:59.5
        c.h.timers.suspendMs(20'000); // 23:00:00 goes by unseen
        c.h.advanceMs(30'000);
        QCOMPARE(c.ringsBetween(at(kMonday, QTime(23, 0)), at(kMonday, QTime(23, 1))), 5); // period 16: 5 rings
        c.h.advanceTo(QTime(23, 59, 59, 500));
        c.h.timers.suspendMs(20'000); // 0:00:00 of the day off goes by unseen
        c.h.advanceMs(60'000);
        QCOMPARE(c.ringsBetween(at(kMonday.addDays(1), QTime(0, 0)), at(kMonday.addDays(1), QTime(0, 2))), 0);
    }

    // The next bell skips a term break of two months; the line says today is a day off.
    void theNextBellComesAfterTheBreak()
    {
        DaysOff c({ QStringLiteral("2026-03-02/2026-05-10 ปิดภาคเรียน") });
        const std::optional<NextBell> next = c.h.core.schedule().bellTimes().nextBell(c.h.now());
        QVERIFY(next);
        QCOMPARE(next->at, at(QDate(2026, 5, 11), QTime(0, 0)));
        QVERIFY(!c.lines.isEmpty());
        QVERIFY2(c.lines.last().startsWith(QStringLiteral("วันนี้วันหยุด: ปิดภาคเรียน")), qPrintable(c.lines.last()));
        QVERIFY2(c.lines.last().contains(QStringLiteral("(อีก 70 วัน)")), qPrintable(c.lines.last()));
    }

    // An entry of the store that is no day off (a date typed by hand the Thai way) is dropped,
    // and reported with its key, its text and why, at the start and at every read of the store
    // until a save leaves it out; the save first keeps a copy of the store as it was. The other
    // entries hold.
    void anEntryThatIsNoDayOffIsReportedAndDropped()
    {
        DaysOff c({ QStringLiteral("2026-03-02 วันหยุดชดเชย"), QStringLiteral("3/3/2569") });
        QCOMPARE(c.reports.size(), 1);
        const ScheduleReport started = c.reports.first();
        QCOMPARE(started.holidaysDropped.size(), 1);
        QCOMPARE(started.holidaysDropped.first().key, QStringLiteral("holiday2"));
        QCOMPARE(started.holidaysDropped.first().value, QStringLiteral("3/3/2569"));
        QVERIFY(started.holidaysDropped.first().problem.any());
        QVERIFY(started.isFault());
        QVERIFY(c.h.schedule().holidays().isDayOff(kMonday));
        QVERIFY(!c.h.schedule().holidays().isDayOff(kMonday.addDays(1)));

        c.h.core.CancelEdit();
        QCOMPARE(c.reports.size(), 2);
        QCOMPARE(c.reports.last().holidaysDropped, started.holidaysDropped);

        c.h.core.SaveSchedule();
        QCOMPARE(c.h.store.copiesKept, 1);
        QCOMPARE(c.h.store.copiedValue(Holidays::storeSection(), QStringLiteral("holiday2")), QStringLiteral("3/3/2569"));
        QCOMPARE(c.h.store.get(Holidays::storeSection(), QStringLiteral("holiday2")), QString());
        QCOMPARE(c.reports.size(), 3);
        QCOMPARE(c.reports.last().holidaysDropped, QList<StoredHolidays::Fault>());
        QCOMPARE(c.reports.last().damagedCopy, c.h.store.path + QStringLiteral(".damaged-1"));
        QVERIFY(!c.reports.last().isFault()); // the copy is told once; nothing is wrong any more
        QVERIFY(c.h.schedule().holidays().isDayOff(kMonday));
    }

    // Days off that cover everything for more than two years: no next bell is named.
    void noNextBellBeyondTwoYearsOfDaysOff()
    {
        DaysOff c({ QStringLiteral("2026-03-01/2028-12-31 ซ่อมอาคาร") });
        QVERIFY(!c.h.core.schedule().bellTimes().nextBell(c.h.now()));
        QVERIFY(!c.h.core.schedule().bellTimes().holidays().isEmpty());
    }
};

QTEST_GUILESS_MAIN(DaysOffTest)
#include "tst_days_off.moc"
