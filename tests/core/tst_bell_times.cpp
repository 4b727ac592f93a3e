// The schedule's questions: which bells ring at a second, and when the next bell and the next
// shutdown come after an instant. The rule, written once: a bell comes in the second whose
// clock text equals its board text, character for character, on the days of the week it was
// given (the day of that second's own date); several periods in one second are one ring cycle
// with the count and length of the last; period 1 holds the clock through its cycle. Checked
// as tables, and against the bell controller itself over simulated days: the next bell it
// names is the next cycle the clock starts; and over a simulated school week.
//
// And the schedule read from the store alone, for a reader with no running program: the same
// board, counts, lengths and shutdown time as the program's start makes of the same store,
// without a single write (no first start, no damaged copy, no file where there was none), and
// every stored value the program cannot use named.
#include "bell_fixture.h"

#include "core/schedule/bell_times.h"
#include "core/schedule/stored_schedule.h"
#include "texts/texts.h"
#include "platform/ini_settings_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace orvana;
using namespace orvana::test;

namespace {

// Table rows give days as offsets from this Monday, and bellsOnTheirDays turns a weekday number
// into a date by adding day - kMon. Moving the date to another weekday would shift the school-week
// and weekend expectations, so it must stay a Monday.
const QDate kDay(2026, 3, 2);

// The days of the week, as QDate numbers them; kDay is a Monday.
enum : int { kMon = 1, kTue, kWed, kThu, kFri, kSat, kSun };

// Starts from no days and assigns the result of with() back on each turn, so the days add up. An
// empty list gives a set with no day in it, which differs from the default of Bell, where a period
// rings every day.
Days daysOf(std::initializer_list<int> days)
{
    Days d = Days::none();
    for (int day : days)
        d = d.with(day, true);
    return d;
}

const Days kSchoolWeek = Days::mondayToFriday();

// One row's period as the tables write it. The board is a raw text, not a time, so a row can hold
// a text the clock cannot show, such as 08:00:00 or 9::00. A row that gives just a period and a
// board gets one ring of one second, every day of the week.
struct Bell {
    int period;
    QString board;
    QString count = QStringLiteral("1");
    QString length = QStringLiteral("1");
    Days days = Days::everyDay();
};

// Builds the schedule under test straight from texts, with no store and no controller. Listed
// periods replace the fillers at index period - 1, so a period must lie in 1 to kPeriods, and a
// period listed twice keeps its last entry. The shutdown text defaults to a time that does not
// come.
BellTimes timesOf(const QList<Bell>& bells, const QString& shutdown = QStringLiteral("no:no:00"),
                  Days shutdownDays = Days::everyDay())
{
    std::array<BellTimes::Period, kPeriods> periods;
    // The unused periods carry a count and a length that could ring. Just their board text keeps
    // them silent, so a lookup that matched an unused period would show up as a wrong cycle of 5
    // rings of 4 seconds instead of passing unnoticed.
    for (BellTimes::Period& p : periods)
        p = { notInUseText(), QStringLiteral("5"), QStringLiteral("4"), Days::everyDay() };
    for (const Bell& b : bells)
        periods[size_t(b.period - 1)] = { b.board, b.count, b.length, b.days };
    return BellTimes(periods, shutdown, shutdownDays);
}

// The default schedule's board, as the first start renders it.
QList<Bell> defaultBells()
{
    // The board text is made by slotText from the default hour and minute, so these rows follow
    // the defaults when those change. The expectations in nextBell_data do not: they name 8:00
    // with 5 rings of 4 seconds and 10:00 with 3 rings of 4 seconds, and need editing with them.
    QList<Bell> bells;
    for (int p = 1; p <= kPeriods; ++p) {
        const DefaultPeriod d = defaultPeriod(p);
        bells.append({ p, slotText(d.hour, d.minute), d.count, d.length });
    }
    return bells;
}

// The second argument counts days from kDay: utc(QTime(8, 0), 4) is Friday 2026-03-06 at 8:00, and
// 7 gives the Monday after. UTC has no clock changes, so a day here is 86400 seconds long.
QDateTime utc(const QTime& t, int days = 0)
{
    return QDateTime(kDay.addDays(days), t, QTimeZone::utc());
}

using Periods = QList<int>;

using Setup = std::function<void(MemorySettingsStore&)>;

// Puts a complete default schedule into the store by hand. The first-start key goes in as well, so
// that readStoredSchedule sees a store that has had its start. The shutdown slot gets no hour, no
// minute and the count 0, which reads as the switch being off.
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
    store.set(Section::timeWrite(), Key::hour(kShutdownSlot), noText());
    store.set(Section::timeWrite(), Key::minute(kShutdownSlot), noText());
    store.set(Section::number(), Key::count(kShutdownSlot), QStringLiteral("0"));
}

// Returns a function rather than a store because asTheProgramStarts needs two equal stores, one
// for the reader and one for the program. The changes are captured by value, since the function
// runs after the table's temporaries are gone. Each change is section, key and value in that
// order, written after the defaults so that it replaces them.
Setup withDefault(const QList<QStringList>& changes)
{
    return [changes](MemorySettingsStore& store) {
        writeDefault(store);
        for (const QStringList& c : changes)
            store.set(c[0], c[1], c[2]);
    };
}

// Flattens a fault to one text so that a failing comparison prints something readable. The layout
// must stay the same as that of the fault helper in asTheProgramStarts_data, including -1 where
// the fault carries no number reason, or no row with a fault would match.
QString describe(const StoredFault& f)
{
    return QStringLiteral("%1 %2=%3 %4").arg(int(f.kind)).arg(f.key, f.value).arg(f.number ? int(*f.number) : -1);
}

// What the clock would use, as text, to compare two schedules.
QStringList clockView(const BellTimes& t)
{
    // One line for each period with its board, count, length and day bits, then one line for the
    // shutdown time and its days. Comparing these lists covers everything the clock matches on,
    // and a mismatch names the period by the index and text it prints.
    QStringList out;
    for (int p = 1; p <= kPeriods; ++p)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(p)
                   .arg(t.period(p).boardText, t.period(p).count, t.period(p).length)
                   .arg(t.period(p).days.bits());
    out << t.shutdownTime() + QLatin1Char('|') + QString::number(t.shutdownDays().bits());
    return out;
}

} // namespace

// Qt needs this declaration outside a namespace, and ahead of the first use of the type as a test
// column. The list element is this test's own struct, which is why the list needs declaring while
// a list of int does not.
Q_DECLARE_METATYPE(QList<Bell>)

class BellTimesTest : public QObject {
    Q_OBJECT
private slots:
    void clockTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::newRow("8:00:00") << QStringLiteral("8:00:00") << QTime(8, 0);
        QTest::newRow("0:00:00") << QStringLiteral("0:00:00") << QTime(0, 0);
        QTest::newRow("23:59:59") << QStringLiteral("23:59:59") << QTime(23, 59, 59);
        QTest::newRow("13:05:07") << QStringLiteral("13:05:07") << QTime(13, 5, 7);
        // These rows expect an invalid time, the sign for no time of day. They cover leading
        // zeros, a one-digit minute, a missing or extra part, values just past the range such as
        // 8:60:00, stray blanks, a sign and the board's text for an unused period.
        for (const char* text : { "08:00:00", "00:00:00", "9::00", "8:8:00", "8:00", "no:no:00", "24:00:00", "8:60:00",
                                  "8:00:60", " 8:00:00", "8:00:00 ", "+8:00:00", " ไม่ใช้งาน ", "", "8:00:00:00" })
            QTest::newRow(text) << QString::fromUtf8(text) << QTime();
    }
    // Only a text the clock can show has a time of day.
    void clockTexts()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        const std::optional<QTime> found = clockTimeOf(text);
        // Both sides must agree on whether there is a time at all before the value is looked at.
        // Without this line a text wrongly refused would skip the comparison below and pass.
        QCOMPARE(found.has_value(), time.isValid());
        if (found)
            QCOMPARE(*found, time);
    }

    void bellsAt_data()
    {
        QTest::addColumn<QList<Bell>>("bells");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<Periods>("periods");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("holdsClock");
        QTest::addColumn<bool>("rings");
        const QString eight = QStringLiteral("8:00:00");

        QTest::newRow("one period") << QList<Bell> { { 2, eight, "3", "4" } } << eight << Periods { 2 } << 3 << 4 << false << true;
        // No match is reported as an empty list with count 0 and length 0, not as an error. The
        // board and the clock differ by a single second here, so a lookup that compared hours and
        // minutes alone would fail this row.
        QTest::newRow("another second") << QList<Bell> { { 2, eight, "3", "4" } } << QStringLiteral("8:00:01") << Periods {} << 0 << 0
                                        << false << false;
        // Periods 3 and 8 with the same time, counts 2 and 5, lengths 4 and 6.
        QTest::newRow("several periods in one second")
            << QList<Bell> { { 3, eight, "2", "4" }, { 8, eight, "5", "6" }, { 9, QStringLiteral("8:01:00"), "7", "7" } } << eight
            << Periods { 3, 8 } << 5 << 6 << false << true;
        // Two rules meet in this row: count 3 and length 2 come from period 5, the last match,
        // while the hold on the clock comes from period 1 being anywhere in the list. Taking both
        // from the same period would break one of them.
        QTest::newRow("period 1 among them holds the clock")
            << QList<Bell> { { 1, eight, "2", "4" }, { 5, eight, "3", "2" } } << eight << Periods { 1, 5 } << 3 << 2 << true << true;
        QTest::newRow("08 never matches 8") << QList<Bell> { { 1, QStringLiteral("08:00:00") } } << eight << Periods {} << 0 << 0 << false
                                            << false;
        QTest::newRow("9::00 never fires") << QList<Bell> { { 6, QStringLiteral("9::00") } } << QStringLiteral("9:00:00") << Periods {}
                                           << 0 << 0 << false << false;
        QTest::newRow("midnight") << QList<Bell> { { 17, QStringLiteral("0:00:00"), "5", "4" } } << QStringLiteral("0:00:00")
                                  << Periods { 17 } << 5 << 4 << false << true;
        QTest::newRow("none in use") << QList<Bell> {} << eight << Periods {} << 0 << 0 << false << false;
        // Period 3 alone would ring five times, but period 8 is the last match and its count of 0
        // rules the whole second. The periods are still listed as matched, so a caller must ask
        // rings() and not just whether the list is empty.
        QTest::newRow("the last one's count rings nothing")
            << QList<Bell> { { 3, eight, "5", "4" }, { 8, eight, "0", "4" } } << eight << Periods { 3, 8 } << 0 << 4 << false << false;
        QTest::newRow("length 0 switches on and off in one tick") << QList<Bell> { { 3, eight, "2", "0" } } << eight << Periods { 3 } << 2
                                                                 << 0 << false << false;
        // 99999 does not fit the 16-bit count, whose largest value is 32767. The result is -1 and
        // not a wrapped number, and the period still counts as matched.
        QTest::newRow("a count beyond 16 bits is refused") << QList<Bell> { { 3, eight, "99999", "4" } } << eight << Periods { 3 } << -1
                                                          << 4 << false << false;
        // The texts are read leniently: 2x gives 2 because the digits in front count, and 2.5
        // gives 2 because a half goes to the even neighbour. The cycle therefore rings twice for
        // two seconds.
        QTest::newRow("counts as the field number reads them") << QList<Bell> { { 3, eight, "2x", "2.5" } } << eight << Periods { 3 } << 2
                                                              << 2 << false << true;
    }
    void bellsAt()
    {
        QFETCH(QList<Bell>, bells);
        QFETCH(QString, clock);
        QFETCH(Periods, periods);
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(bool, holdsClock);
        QFETCH(bool, rings);
        // The bells of this table keep the default of every day, so Monday stands for no special
        // case here. The effect of the day is tested in bellsOnTheirDays.
        const BellsAt at = timesOf(bells).bellsAt(clock, kMon);
        QCOMPARE(at.periods, periods);
        QCOMPARE(at.any(), !periods.isEmpty());
        // period is the one whose count and length rule the cycle, so it must be the last of the
        // list. With no match it is 0, which is no valid period number.
        QCOMPARE(at.period, periods.isEmpty() ? 0 : periods.last());
        QCOMPARE(int(at.count), count);
        QCOMPARE(int(at.length), length);
        QCOMPARE(at.holdsClock, holdsClock);
        QCOMPARE(at.rings(), rings);
    }

    // A bell comes only on the days of the week it was given; of several periods at one
    // second, only those of that day make the cycle.
    void bellsOnTheirDays_data()
    {
        QTest::addColumn<QList<Bell>>("bells");
        QTest::addColumn<int>("day");
        QTest::addColumn<Periods>("periods");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("holdsClock");
        const QString eight = QStringLiteral("8:00:00");
        const QList<Bell> week { { 2, eight, "3", "4", kSchoolWeek } };
        // The enumerators are cast because the column was added as int, and Qt Test checks the
        // type of a value against its column. A bare enumerator of an unnamed enum is a type of
        // its own.
        QTest::newRow("a school day") << week << int(kFri) << Periods { 2 } << 3 << false;
        QTest::newRow("Saturday") << week << int(kSat) << Periods {} << 0 << false;
        QTest::newRow("Sunday") << week << int(kSun) << Periods {} << 0 << false;
        // Both periods share 8:00:00 but not a day. On Monday the count is 2, from period 3,
        // although period 8 comes later in the list: the days must be filtered before the last
        // period is chosen. On Wednesday neither is left.
        const QList<Bell> twoDays { { 3, eight, "2", "4", daysOf({ kMon }) }, { 8, eight, "5", "6", daysOf({ kTue }) } };
        QTest::newRow("one second, Monday's period") << twoDays << int(kMon) << Periods { 3 } << 2 << false;
        QTest::newRow("one second, Tuesday's period") << twoDays << int(kTue) << Periods { 8 } << 5 << false;
        QTest::newRow("one second, neither") << twoDays << int(kWed) << Periods {} << 0 << false;
        // Period 1 rings on Mondays, period 5 every day. On Tuesday the second still rings with
        // period 5's count of 3, but the clock is not held, because a period 1 that is not due
        // must not count as a match.
        const QList<Bell> first { { 1, eight, "2", "4", daysOf({ kMon }) }, { 5, eight, "3", "2" } };
        QTest::newRow("period 1 on its day holds the clock") << first << int(kMon) << Periods { 1, 5 } << 3 << true;
        QTest::newRow("period 1 on another day holds nothing") << first << int(kTue) << Periods { 5 } << 3 << false;
    }
    void bellsOnTheirDays()
    {
        QFETCH(QList<Bell>, bells);
        QFETCH(int, day);
        QFETCH(Periods, periods);
        QFETCH(int, count);
        QFETCH(bool, holdsClock);
        const BellTimes times = timesOf(bells);
        const BellsAt at = times.bellsAt(QStringLiteral("8:00:00"), day);
        QCOMPARE(at.periods, periods);
        QCOMPARE(int(at.count), count);
        QCOMPARE(at.holdsClock, holdsClock);
        // The same asked with the second itself: its date says the day.
        const QDateTime second(kDay.addDays(day - kMon), QTime(8, 0), QTimeZone::utc());
        // Adding day - kMon to the Monday date lands on the wanted weekday: for Friday that is 5 -
        // 1 = 4 days, 2026-03-06. The form that takes a date must read the weekday from it and
        // give the same periods as the form that is handed one.
        QCOMPARE(times.bellsAt(second).periods, periods);
    }

    void cycleSeconds()
    {
        // A cycle of count rings takes count * (length + 1) seconds, the extra one being the pause
        // that goes with a ring: 3 * (5 + 1) = 18. nextBell depends on this length to know how
        // long period 1 keeps the clock standing.
        const auto cycle = [](int count, int length) { return BellsAt { { 1 }, 1, qint16(count), qint16(length), true }.cycleSeconds(); };
        QCOMPARE(cycle(3, 5), qint64(18)); // three rings of five seconds: the cycle ends at second 18
        QCOMPARE(cycle(1, 1), qint64(2));
        // A length of 0 still costs the second of pause for each ring, so two such rings last 2 *
        // (0 + 1) = 2 seconds. Just a count below 1 or a negative length falls back to a single
        // second.
        QCOMPARE(cycle(2, 0), qint64(2));
        QCOMPARE(cycle(0, 4), qint64(1));  // ends at its first tick
        QCOMPARE(cycle(3, -1), qint64(1));
        QCOMPARE(cycle(-1, 4), qint64(1));
        // The largest count and length the 16-bit fields can hold. The product is over a thousand
        // million, so it has to be worked out in a wider type than the fields themselves.
        QCOMPARE(cycle(32767, 32767), qint64(32767) * 32768);
    }

    void shutdownTime()
    {
        // A shutdown time matches by text and day in the same way as a bell. The word no must not
        // be read as hour 0, which is why midnight is tried against the default text, and an
        // object built with no arguments has neither a bell nor a shutdown time.
        const QString half = QStringLiteral("17:30:00");
        QVERIFY(timesOf({}, half).isShutdownTime(half, kSun));
        QVERIFY(!timesOf({}, half).isShutdownTime(QStringLiteral("17:30:01"), kMon));
        QVERIFY(!timesOf({}).isShutdownTime(QStringLiteral("0:00:00"), kMon));
        QVERIFY(timesOf({}, half, kSchoolWeek).isShutdownTime(half, kFri));
        QVERIFY(!timesOf({}, half, kSchoolWeek).isShutdownTime(half, kSat));
        QVERIFY(!BellTimes().bellsAt(QStringLiteral("8:00:00"), kMon).any());
        QCOMPARE(BellTimes().shutdownTime(), QStringLiteral("no:no:00"));
    }

    void nextBell_data()
    {
        // The answer must lie strictly after the instant asked about, so callers can walk the
        // bells by passing each result back in. An invalid time in the at column means that no
        // bell is expected, and the remaining columns of such a row are not looked at.
        QTest::addColumn<QList<Bell>>("bells");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("at"); // invalid: none
        QTest::addColumn<Periods>("periods");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        const QString eight = QStringLiteral("8:00:00");

        QTest::newRow("default, before the first bell") << defaultBells() << utc(QTime(7, 30)) << utc(QTime(8, 0)) << Periods { 1 } << 5
                                                         << 4;
        QTest::newRow("default, during the day") << defaultBells() << utc(QTime(9, 0, 1)) << utc(QTime(10, 0)) << Periods { 3 } << 3 << 4;
        QTest::newRow("a bell one second after") << QList<Bell> { { 2, eight, "3", "4" } } << utc(QTime(7, 59, 59)) << utc(QTime(8, 0))
                                                 << Periods { 2 } << 3 << 4;
        // Asked exactly at 8:00:00, the answer is tomorrow's bell. Were the same second returned,
        // the loops that feed each answer back in, as in theClockRingsWhatItNames, would stand
        // still.
        QTest::newRow("never the second asked about") << QList<Bell> { { 2, eight, "3", "4" } } << utc(QTime(8, 0))
                                                      << utc(QTime(8, 0), 1) << Periods { 2 } << 3 << 4;
        // At 8:00:00.999 the second of the bell has already begun, so it counts as past. The
        // instant is taken by its whole second, not rounded up to the next one.
        QTest::newRow("nor a fraction of it") << QList<Bell> { { 2, eight, "3", "4" } } << utc(QTime(8, 0, 0, 999))
                                              << utc(QTime(8, 0), 1) << Periods { 2 } << 3 << 4;
        // At 23:59:59 the next second belongs to the next date. The day has to be carried over
        // together with the time, otherwise the answer would be 0:00:00 of the day that is ending,
        // which lies before the question.
        QTest::newRow("midnight wrap") << QList<Bell> { { 17, QStringLiteral("0:00:00"), "5", "4" }, { 16, QStringLiteral("23:00:00") } }
                                       << utc(QTime(23, 59, 59)) << utc(QTime(0, 0), 1) << Periods { 17 } << 5 << 4;
        QTest::newRow("the last bell of the day, then tomorrow's first")
            << QList<Bell> { { 4, QStringLiteral("7:15:00") }, { 9, QStringLiteral("16:45:00") } } << utc(QTime(16, 45))
            << utc(QTime(7, 15), 1) << Periods { 4 } << 1 << 1;
        QTest::newRow("several periods in one second")
            << QList<Bell> { { 3, eight, "2", "4" }, { 8, eight, "5", "6" } } << utc(QTime(7, 0)) << utc(QTime(8, 0)) << Periods { 3, 8 }
            << 5 << 6;
        QTest::newRow("08 never rings") << QList<Bell> { { 1, QStringLiteral("08:00:00"), "5", "4" } } << utc(QTime(7, 0)) << QDateTime()
                                        << Periods {} << 0 << 0;
        QTest::newRow("08 is passed over") << QList<Bell> { { 1, QStringLiteral("08:00:00") }, { 2, QStringLiteral("9:00:00") } }
                                           << utc(QTime(7, 0)) << utc(QTime(9, 0)) << Periods { 2 } << 1 << 1;
        QTest::newRow("9::00 never rings") << QList<Bell> { { 6, QStringLiteral("9::00") } } << utc(QTime(7, 0)) << QDateTime()
                                           << Periods {} << 0 << 0;
        QTest::newRow("none in use") << QList<Bell> {} << utc(QTime(7, 0)) << QDateTime() << Periods {} << 0 << 0;
        // The times are fine but neither 0 nor x gives a count that can ring. The search has to
        // end with no answer after passing over them, although both texts match the clock on each
        // day.
        QTest::newRow("a count that cannot ring") << QList<Bell> { { 3, eight, "0", "4" }, { 4, QStringLiteral("9:00:00"), "x", "4" } }
                                                  << utc(QTime(7, 0)) << QDateTime() << Periods {} << 0 << 0;
        // Period 3 alone could ring at 8:00:00, but period 8 rules that second with a length of 0,
        // so the whole second is silent. The answer is 9:00:00. Judging the periods one by one
        // would wrongly name 8:00:00.
        QTest::newRow("a cycle that rings nothing is passed over")
            << QList<Bell> { { 3, eight, "5", "4" }, { 8, eight, "2", "0" }, { 9, QStringLiteral("9:00:00"), "1", "2" } }
            << utc(QTime(7, 0)) << utc(QTime(9, 0)) << Periods { 9 } << 1 << 2;
        // Period 1 at 8:00:00, 2 rings of 3 s: its cycle ends at 8:00:08, the clock stands until
        // then and sees 8:00:09 again.
        const QList<Bell> hold { { 1, eight, "2", "3" },
                                 { 2, QStringLiteral("8:00:05") },
                                 { 3, QStringLiteral("8:00:08") },
                                 { 4, QStringLiteral("8:00:09"), "3", "1" } };
        QTest::newRow("period 1 itself") << hold << utc(QTime(7, 59, 59)) << utc(QTime(8, 0)) << Periods { 1 } << 2 << 3;
        QTest::newRow("period 1 holds the clock") << hold << utc(QTime(8, 0)) << utc(QTime(8, 0, 9)) << Periods { 4 } << 3 << 1;
        // The question falls at 8:00:06, inside a cycle that began before it. The search has to
        // take account of period 1's earlier start; looking at later seconds alone would name the
        // bell at 8:00:08, which the standing clock passes by.
        QTest::newRow("asked while it holds the clock") << hold << utc(QTime(8, 0, 6)) << utc(QTime(8, 0, 9)) << Periods { 4 } << 3 << 1;
        // Ten rings of nine seconds last 10 * 10 = 100 seconds, from 8:00:00 to 8:01:40. The bell
        // at 8:01:00 is lost within that stretch, and 8:01:41 is the first second the clock sees
        // again.
        QTest::newRow("a bell period 1 overtakes")
            << QList<Bell> { { 1, eight, "10", "9" }, { 2, QStringLiteral("8:01:00") }, { 3, QStringLiteral("8:01:41") } }
            << utc(QTime(8, 0)) << utc(QTime(8, 1, 41)) << Periods { 3 } << 1 << 1;
        // A count of 0 still starts a cycle that ends at its first tick, one second later. So
        // 8:00:01 is lost even though nothing rang, and 8:00:02 is the first bell that comes
        // through. Silent cycles can be skipped as answers but not as holds.
        QTest::newRow("period 1 that rings nothing holds the clock a second")
            << QList<Bell> { { 1, eight, "0", "4" }, { 2, QStringLiteral("8:00:01") }, { 3, QStringLiteral("8:00:02") } } << utc(QTime(7, 0))
            << utc(QTime(8, 0, 2)) << Periods { 3 } << 1 << 1;
        // Other periods do not stop the clock: their bells during the cycle are seen.
        QTest::newRow("period 2 does not hold the clock") << QList<Bell> { { 2, eight, "2", "3" }, { 3, QStringLiteral("8:00:05") } }
                                                          << utc(QTime(8, 0)) << utc(QTime(8, 0, 5)) << Periods { 3 } << 1 << 1;
        // At 23:00 in Bangkok it is 16:00 UTC of the same date. The expected 8:00 is that of the
        // next Bangkok day, so the times and dates must be read in the zone of the instant passed
        // in, not in UTC.
        QTest::newRow("a zone east of UTC")
            << QList<Bell> { { 2, eight } } << QDateTime(kDay, QTime(23, 0), QTimeZone("Asia/Bangkok"))
            << QDateTime(kDay.addDays(1), QTime(8, 0), QTimeZone("Asia/Bangkok")) << Periods { 2 } << 1 << 1;

        // Days of the week (kDay, day 0, is a Monday; day 4 a Friday, day 6 a Sunday).
        const QList<Bell> week { { 2, eight, "3", "4", kSchoolWeek } };
        QTest::newRow("a school day's bell, asked on Friday after it: Monday")
            << week << utc(QTime(8, 0), 4) << utc(QTime(8, 0), 7) << Periods { 2 } << 3 << 4;
        QTest::newRow("asked on Saturday: Monday") << week << utc(QTime(7, 0), 5) << utc(QTime(8, 0), 7) << Periods { 2 } << 3 << 4;
        // The one day this bell rings on has just been used up, so the answer is a full seven days
        // away, from day 5 to day 12. A search that stopped short of the same weekday a week later
        // would find nothing.
        QTest::newRow("a Saturday's bell, asked after it: a week on")
            << QList<Bell> { { 2, eight, "1", "1", daysOf({ kSat }) } } << utc(QTime(8, 0), 5) << utc(QTime(8, 0), 12)
            << Periods { 2 } << 1 << 1;
        QTest::newRow("of one second, the period of that day")
            << QList<Bell> { { 3, eight, "2", "4", daysOf({ kMon }) }, { 8, eight, "5", "6", daysOf({ kTue }) } }
            << utc(QTime(9, 0)) << utc(QTime(8, 0), 1) << Periods { 8 } << 5 << 6;
        // A bell at 23:59:59 and one at 0:00:00 each belong to the day of their own date.
        const QList<Bell> midnight { { 2, QStringLiteral("23:59:59"), "1", "1", daysOf({ kSun }) },
                                     { 3, QStringLiteral("0:00:00"), "2", "2", daysOf({ kMon }) } };
        QTest::newRow("Sunday's 23:59:59") << midnight << utc(QTime(23, 59, 58), 6) << utc(QTime(23, 59, 59), 6) << Periods { 2 } << 1
                                           << 1;
        QTest::newRow("then Monday's 0:00:00") << midnight << utc(QTime(23, 59, 59), 6) << utc(QTime(0, 0), 7) << Periods { 3 } << 2
                                               << 2;
        // Asked at the last second of Sunday, day 6, the next Sunday midnight is that of day 13.
        // The midnight one second later already belongs to Monday and must not ring for Sunday.
        QTest::newRow("0:00:00 of a Sunday is the start of Sunday")
            << QList<Bell> { { 3, QStringLiteral("0:00:00"), "2", "2", daysOf({ kSun }) } } << utc(QTime(23, 59, 59), 6)
            << utc(QTime(0, 0), 13) << Periods { 3 } << 2 << 2;
        // Period 1 holds the clock only where it rings.
        const QList<Bell> mondayHold { { 1, eight, "2", "3", daysOf({ kMon }) }, { 4, QStringLiteral("8:00:05"), "3", "1" } };
        // On Monday the cycle of two rings of three seconds holds the clock until 8:00:08, so the
        // bell at 8:00:05 is lost and the answer is Tuesday's. Asked on Tuesday in the next row,
        // the same bell comes five seconds later because nothing holds the clock.
        QTest::newRow("period 1's own day: held") << mondayHold << utc(QTime(8, 0)) << utc(QTime(8, 0, 5), 1) << Periods { 4 } << 3 << 1;
        QTest::newRow("its other days: not held") << mondayHold << utc(QTime(8, 0), 1) << utc(QTime(8, 0, 5), 1) << Periods { 4 } << 3
                                                  << 1;
        // Period 4 shares period 1's one day and lies five seconds into its eight-second cycle, so
        // the clock does not show its time to it in any week. Period 1 is the one bell left to
        // name.
        QTest::newRow("a bell that rings on no day that the clock sees")
            << QList<Bell> { { 1, eight, "2", "3", daysOf({ kMon }) }, { 4, QStringLiteral("8:00:05"), "3", "1", daysOf({ kMon }) } }
            << utc(QTime(7, 0)) << utc(QTime(8, 0)) << Periods { 1 } << 2 << 3;
    }
    void nextBell()
    {
        QFETCH(QList<Bell>, bells);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, at);
        QFETCH(Periods, periods);
        QFETCH(int, count);
        QFETCH(int, length);
        const std::optional<NextBell> next = timesOf(bells).nextBell(after);
        QCOMPARE(next.has_value(), at.isValid());
        if (!next)
            return;
        QCOMPARE(next->at, at);
        // Two QDateTime values are equal when they name the same instant, even in different zones.
        // The offset is compared as well, so that an answer given in UTC for a question asked in
        // Bangkok time does not pass.
        QCOMPARE(next->at.offsetFromUtc(), at.offsetFromUtc());
        QCOMPARE(next->time, timeText(at.time()));
        QCOMPARE(next->bells.periods, periods);
        QCOMPARE(int(next->bells.count), count);
        QCOMPARE(int(next->bells.length), length);
        // Whatever nextBell names must really ring. Matches whose ruling count or length cannot
        // ring have to be passed over inside the search, not handed to the caller to sort out.
        QVERIFY(next->bells.rings());
    }

    void nextShutdown_data()
    {
        QTest::addColumn<QList<Bell>>("bells");
        QTest::addColumn<QString>("shutdown");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("at"); // invalid: none
        QTest::newRow("off") << defaultBells() << QStringLiteral("no:no:00") << utc(QTime(7, 0)) << QDateTime();
        QTest::newRow("on, later today") << defaultBells() << QStringLiteral("17:30:00") << utc(QTime(7, 0)) << utc(QTime(17, 30));
        QTest::newRow("on, a second after") << QList<Bell> {} << QStringLiteral("17:30:00") << utc(QTime(17, 29, 59)) << utc(QTime(17, 30));
        QTest::newRow("on, tomorrow") << QList<Bell> {} << QStringLiteral("17:30:00") << utc(QTime(17, 30)) << utc(QTime(17, 30), 1);
        QTest::newRow("at midnight") << QList<Bell> {} << QStringLiteral("0:00:00") << utc(QTime(23, 0)) << utc(QTime(0, 0), 1);
        // One half of the time being no is enough to switch the shutdown off. The other half must
        // not be paired with a zero, which would make a shutdown at midnight or at the full hour.
        QTest::newRow("an hour on no") << QList<Bell> {} << QStringLiteral("no:30:00") << utc(QTime(7, 0)) << QDateTime();
        QTest::newRow("a minute on no") << QList<Bell> {} << QStringLiteral("17:no:00") << utc(QTime(7, 0)) << QDateTime();
        // Period 1 holds the clock from the second after its own. The second in which it starts is
        // still seen, so a shutdown time equal to the bell's comes on that very day.
        QTest::newRow("with a bell in the same second") << QList<Bell> { { 1, QStringLiteral("17:30:00"), "2", "3" } }
                                                        << QStringLiteral("17:30:00") << utc(QTime(7, 0)) << utc(QTime(17, 30));
        // A shutdown time that falls into period 1's stop is missed, every day.
        QTest::newRow("in period 1's stop") << QList<Bell> { { 1, QStringLiteral("17:29:58"), "2", "3" } } << QStringLiteral("17:30:00")
                                            << utc(QTime(7, 0)) << QDateTime();
    }
    void nextShutdown()
    {
        QFETCH(QList<Bell>, bells);
        QFETCH(QString, shutdown);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, at);
        // The row for period 1's stop rests on the cycle length: two rings of three seconds last
        // eight, so the clock stands from 17:29:58 to 17:30:06 and 17:30:00 is passed by. As
        // period 1 rings daily, the search must end without an answer.
        const std::optional<QDateTime> next = timesOf(bells, shutdown).nextShutdown(after);
        QCOMPARE(next.has_value(), at.isValid());
        if (next)
            QCOMPARE(*next, at);
    }

    // The shutdown time comes on its own days, apart from the bells'.
    void shutdownOnItsDays()
    {
        // Bell and shutdown share 16:30:00 but not their days. From Friday at 17:00 the bell comes
        // on Saturday while the shutdown waits until Monday, which fails if one set of days is
        // used for both.
        const BellTimes times = timesOf({ { 2, QStringLiteral("16:30:00") } }, QStringLiteral("16:30:00"), kSchoolWeek);
        QCOMPARE(times.nextShutdown(utc(QTime(17, 0), 4)), utc(QTime(16, 30), 7)); // Friday: Monday
        QCOMPARE(times.nextShutdown(utc(QTime(7, 0), 5)), utc(QTime(16, 30), 7));  // Saturday: Monday
        QCOMPARE(times.nextShutdown(utc(QTime(7, 0), 3)), utc(QTime(16, 30), 3));  // Thursday: today
        QCOMPARE(times.nextBell(utc(QTime(17, 0), 4))->at, utc(QTime(16, 30), 5)); // the bell every day
    }

    // A time of day the change to summer time skips does not come that day; one the change
    // back repeats comes twice, as the clock shows it twice.
    void daylightSaving()
    {
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time zone data");
        const BellTimes times = timesOf({ { 2, QStringLiteral("2:30:00") }, { 3, QStringLiteral("9:00:00") } });
        // 2026-03-29: 2:00 becomes 3:00.
        const QDateTime spring(QDate(2026, 3, 29), QTime(1, 59, 59), berlin);
        // One second after 1:59:59 the Berlin clock shows 3:00:00, so 2:30:00 is not shown on that
        // date. The search goes on to 9:00, and the bell of 2:30 comes back on the 30th.
        std::optional<NextBell> next = times.nextBell(spring);
        QVERIFY(next);
        QCOMPARE(next->at, QDateTime(QDate(2026, 3, 29), QTime(9, 0), berlin));
        next = times.nextBell(next->at);
        QVERIFY(next);
        QCOMPARE(next->at, QDateTime(QDate(2026, 3, 30), QTime(2, 30), berlin));
        // 2026-10-25: 3:00 becomes 2:00 again, 2:30 comes at 0:30 and at 1:30 UTC.
        const QDateTime autumn(QDate(2026, 10, 25), QTime(0, 0), QTimeZone::utc());
        // The start is built in UTC and then turned into Berlin time, because a local 2:30 on this
        // date names two instants. Midnight UTC is 2:00 summer time, so the first 2:30 comes 30
        // minutes later and the second one 90 minutes later.
        next = times.nextBell(autumn.toTimeZone(berlin));
        QVERIFY(next);
        QCOMPARE(next->at.toUTC(), autumn.addSecs(30 * 60));
        // The question is now the first 2:30 itself, and the answer is an instant one hour later
        // with the same date and the same clock text. A search that moved on to the next date
        // after a match would miss it.
        next = times.nextBell(next->at);
        QVERIFY(next);
        QCOMPARE(next->at.toUTC(), autumn.addSecs(90 * 60));
        QCOMPARE(next->time, QStringLiteral("2:30:00"));
        next = times.nextBell(next->at);
        QVERIFY(next);
        QCOMPARE(next->at, QDateTime(QDate(2026, 10, 25), QTime(9, 0), berlin));

        // A bell of one day of the week, across the change back: a week and an hour of seconds.
        const BellTimes sundays = timesOf({ { 2, QStringLiteral("8:00:00"), "1", "1", daysOf({ kSun }) } });
        // Between these two Sundays lies the repeated hour, so they are 7 * 24 + 1 = 169 hours
        // apart. A search limited to seven days of seconds would stop an hour before the bell.
        next = sundays.nextBell(QDateTime(QDate(2026, 10, 18), QTime(8, 0), berlin));
        QVERIFY(next);
        QCOMPARE(next->at, QDateTime(QDate(2026, 10, 25), QTime(8, 0), berlin));
        QCOMPARE(next->at.toSecsSinceEpoch() - QDateTime(QDate(2026, 10, 18), QTime(8, 0), berlin).toSecsSinceEpoch(),
                 qint64(7 * 24 + 1) * 3600);
    }

    // The same question in the program's own time: each next bell it names is the next ring
    // cycle that rings, started by the clock in that very second, and each next shutdown the
    // next countdown; over two simulated days with bells held up by period 1, bells that cannot
    // ring, several periods in one second and a change back from summer time.
    void theClockRingsWhatItNames_data()
    {
        QTest::addColumn<QList<Bell>>("bells");
        QTest::addColumn<QString>("shutdown");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("start");
        QTest::newRow("default schedule") << defaultBells() << QStringLiteral("no:no:00") << QStringLiteral("UTC")
                                          << utc(QTime(6, 0));
        // Period 1 starts at 8:00:30 and holds the clock for 4 * 10 = 40 seconds, until 8:01:10.
        // That swallows periods 2 and 3 and the shutdown time of 8:01:00; period 4 at 8:01:11 is
        // the first one seen again. Periods 5 and 6 make one cycle, 7 and 8 have texts the clock
        // does not show, and 9 to 12 have counts or lengths that cannot ring.
        QTest::newRow("a busy morning")
            << QList<Bell> { { 14, QStringLiteral("8:00:00"), "1", "2" },
                             { 1, QStringLiteral("8:00:30"), "4", "9" },
                             { 2, QStringLiteral("8:00:35") },
                             { 3, QStringLiteral("8:01:10") },
                             { 4, QStringLiteral("8:01:11"), "1", "2" },
                             { 5, QStringLiteral("8:02:00"), "2", "4" },
                             { 6, QStringLiteral("8:02:00"), "1", "3" },
                             { 7, QStringLiteral("08:03:00") },
                             { 8, QStringLiteral("8:4:00") },
                             { 9, QStringLiteral("8:05:00"), "0", "3" },
                             { 10, QStringLiteral("8:06:00"), "2", "0" },
                             { 11, QStringLiteral("8:07:00"), "x", "3" },
                             { 12, QStringLiteral("8:08:00"), "3", "99999" },
                             { 13, QStringLiteral("12:00:00"), "1", "1" },
                             { 17, QStringLiteral("0:00:00"), "1", "1" } }
            << QStringLiteral("8:01:00") << QStringLiteral("UTC") << utc(QTime(7, 59));
        QTest::newRow("shutdown and bells") << QList<Bell> { { 2, QStringLiteral("17:30:00"), "1", "2" } } << QStringLiteral("17:30:00")
                                            << QStringLiteral("UTC") << utc(QTime(17, 0));
        // Both 2:30:00 and 2:45:00 are shown twice on the 25th, so the bell and the countdown must
        // each start twice that night, in the prediction as well as in the running controller.
        QTest::newRow("the change back from summer time")
            << QList<Bell> { { 2, QStringLiteral("2:30:00"), "1", "2" }, { 3, QStringLiteral("9:00:00") } } << QStringLiteral("2:45:00")
            << QStringLiteral("Europe/Berlin") << QDateTime(QDate(2026, 10, 24), QTime(23, 0), QTimeZone("Europe/Berlin"));
    }
    void theClockRingsWhatItNames()
    {
        QFETCH(QList<Bell>, bells);
        QFETCH(QString, shutdown);
        QFETCH(QString, zone);
        QFETCH(QDateTime, start);
        const QTimeZone tz(zone.toUtf8());
        if (!tz.isValid())
            QSKIP("no time zone data");
        CoreHarness h(start, tz);
        h.startCoreShown();
        // Takes the default bells off the board before the row's own are set. A default bell left
        // in place would add cycles that the row does not intend.
        clearBoard(h);
        for (const Bell& b : bells)
            setPeriod(h, b.period, b.board, b.count, b.length, b.days);
        const QStringList hm = shutdown.split(QLatin1Char(':'));
        // The switch goes on before the hour and minute are set, since a shutdown that is switched
        // off shows no:no:00 whatever is in its fields. The check below makes sure the row's text
        // really reached the clock before two days are simulated against it.
        h.schedule().setShutdownSwitch(true);
        h.schedule().setHour(kShutdownSlot, hm[0]);
        h.schedule().setMinute(kShutdownSlot, hm[1]);
        QCOMPARE(h.schedule().shutdownTimeText(), shutdown);

        // What the clock starts: each ring cycle that rings, and each countdown, by the second.
        QList<QDateTime> cycles;
        QList<QDateTime> countdowns;
        bool wasRinging = false;
        bool wasCounting = false;
        // Notes the state just before a tick of the clock timer, so that the timeout handler can
        // tell a cycle or countdown that starts in this tick from one already under way. Without
        // it a cycle would be recorded again for each second it lasts.
        QObject::connect(designTimer(h.core, "Timer1"), &Timer::aboutToTick, [&] {
            wasRinging = h.core.ringCycle().running();
            wasCounting = h.core.countdown().running;
        });
        QObject::connect(designTimer(h.core, "Timer1"), &Timer::timeout, [&] {
            const QDateTime second = QDateTime::fromSecsSinceEpoch(h.now().toSecsSinceEpoch(), tz);
            // A cycle with a count or length below 1 can be running for a moment without ringing,
            // and nextBell leaves it out. The same condition is applied here so that both lists
            // hold the same kind of event.
            if (!wasRinging && h.core.ringCycle().running() && h.core.ringCycle().count >= 1 && h.core.ringCycle().length >= 1)
                cycles.append(second);
            if (!wasCounting && h.core.countdown().running)
                countdowns.append(second);
        });

        const QDateTime end = start.addDays(2);
        QList<QDateTime> named;
        QList<QDateTime> namedShutdowns;
        // The schedule's view is taken, and both lists of names are worked out, before virtual
        // time moves. The prediction therefore cannot lean on anything the running controller does
        // later.
        const BellTimes times = h.schedule().bellTimes();
        // Each answer becomes the next question. This ends because nextBell returns a later
        // instant than it was given; the bound at end is exclusive.
        for (QDateTime t = start; t < end;) {
            const std::optional<NextBell> next = times.nextBell(t);
            if (!next || next->at >= end)
                break;
            named.append(next->at);
            t = next->at;
        }
        for (QDateTime t = start; t < end;) {
            const std::optional<QDateTime> next = times.nextShutdown(t);
            if (!next || *next >= end)
                break;
            namedShutdowns.append(*next);
            t = *next;
        }
        // A countdown runs for two minutes: cancel each one, as a user would, so that the next
        // one starts afresh.
        QObject::connect(designTimer(h.core, "Timer23"), &Timer::timeout, [&] { h.core.cancelShutdown(); });
        h.timers.advanceToLocal(end);

        // Guards against two empty lists comparing as equal. There is no such check for the
        // shutdowns, because some rows rightly have none, such as the default schedule with its
        // shutdown switched off.
        QVERIFY(!named.isEmpty());
        QCOMPARE(cycles, named);
        QCOMPARE(countdowns, namedShutdowns);
    }

    // A school that ticks Monday to Friday hears no bell at the weekend: the program from a store
    // with days, Thursday to Monday morning on its clock. Its bells on school days (held up on
    // Fridays by period 1, which rings on Fridays only), those either side of midnight that
    // belong to a single day, a Saturday class, the shutdown on school days; the window's line
    // about the next bell as each bell comes and each day begins; and every bell the program
    // rings is the next bell the schedule named.
    void aSchoolWeek()
    {
        // Thirty seconds past midnight, so the first line about the next bell comes from the
        // program's start and not from a day beginning. The run ends on Monday at 8:00:30, just
        // late enough to take in that day's 8:00 bell.
        CoreHarness h(QDateTime(kDay.addDays(3), QTime(0, 0, 30), QTimeZone::utc())); // Thursday
        writeDefault(h.store);
        for (int p = 1; p <= kPeriods; ++p)
            h.store.set(Section::timeWrite(), Key::hour(p), noText());
        // Writes one period straight into the store, so it has to run before startCoreShown loads
        // the schedule. The length follows from the count: one ring lasts 1 second, any other
        // count gets 9. Comparing with a QByteArray compares the characters; two plain char
        // pointers would compare addresses.
        const auto bell = [&](int p, const char* hour, const char* minute, const char* days, const char* count = "1") {
            h.store.set(Section::timeWrite(), Key::hour(p), QString::fromLatin1(hour));
            h.store.set(Section::timeWrite(), Key::minute(p), QString::fromLatin1(minute));
            h.store.set(Section::number(), Key::count(p), QString::fromLatin1(count));
            h.store.set(Section::sond(), Key::length(p), QString::fromLatin1(count == QByteArray("1") ? "1" : "9"));
            h.store.set(Section::days(), Key::days(p), QString::fromLatin1(days));
        };
        bell(1, "7", "59", "Fri", "10"); // ten rings of nine seconds: the clock stands until 8:00:40
        bell(2, "8", "00", "Mon-Fri");
        bell(3, "9", "00", "Sat");
        bell(4, "23", "59", "Fri");
        bell(5, "0", "00", "Sat");
        bell(6, "0", "00", "Fri");
        h.store.set(Section::timeWrite(), Key::hour(kShutdownSlot), QStringLiteral("16"));
        h.store.set(Section::timeWrite(), Key::minute(kShutdownSlot), QStringLiteral("00"));
        h.store.set(Section::number(), Key::count(kShutdownSlot), QStringLiteral("1"));
        // Section, key and day names are written here in another case and with blanks, as a person
        // might type them. The shutdown must still keep to the school days, which the list of
        // countdowns at the end shows.
        h.store.set(QStringLiteral("days"), QStringLiteral("DAYS25"), QStringLiteral("mon, tue, wed, thu, fri"));

        const auto stamp = [&] { return h.now().toString(QStringLiteral("ddd HH:mm:ss")); };
        QStringList said;
        // Connected before the program starts, so that the line it says at start-up is caught as
        // the first entry of the list.
        QObject::connect(&h.core, &BellController::nextBellChanged,
                         [&](const NextBellInfo& next) { said << stamp() + QLatin1Char(' ') + Texts::nextBellText(next); });
        QStringList cycles;
        bool wasRinging = false;
        QObject::connect(designTimer(h.core, "Timer1"), &Timer::aboutToTick, [&] { wasRinging = h.core.ringCycle().running(); });
        QObject::connect(designTimer(h.core, "Timer1"), &Timer::timeout, [&] {
            if (!wasRinging && h.core.ringCycle().running())
                cycles << stamp();
        });
        QStringList countdowns;
        // Cuts the stamp after the minute, since the countdown's timer ticks later than the second
        // that matched and the seconds are of no interest. Cancelling at that tick keeps the
        // countdown from running out and leaves the next day's free to start afresh.
        QObject::connect(designTimer(h.core, "Timer23"), &Timer::timeout, [&] {
            countdowns << stamp().left(9);
            h.core.cancelShutdown();
        });
        h.startCoreShown();
        const QDateTime end(kDay.addDays(7), QTime(8, 0, 30), QTimeZone::utc()); // Monday
        QStringList named;
        const BellTimes times = h.schedule().bellTimes();
        for (std::optional<NextBell> next = times.nextBell(h.now()); next && next->at < end; next = times.nextBell(next->at))
            named << next->at.toString(QStringLiteral("ddd HH:mm:ss"));
        h.timers.advanceToLocal(end);

        // Friday has no 8:00 entry: period 1 starts at 7:59:00 and holds the clock until 8:00:40.
        // The two bells at 0:00:00 belong to different periods, one for Friday and one for
        // Saturday, and Saturday's 9:00 is the one bell between then and Monday.
        QCOMPARE(cycles, (QStringList { "Thu 08:00:00", "Fri 00:00:00", "Fri 07:59:00", "Fri 23:59:00", "Sat 00:00:00",
                                        "Sat 09:00:00", "Mon 08:00:00" }));
        QCOMPARE(named, cycles);
        QCOMPARE(countdowns, (QStringList { "Thu 16:00", "Fri 16:00" }));
        const QString next = QStringLiteral("ออดครั้งต่อไป ");
        // A new line is due when a bell comes and when a day begins. Where both fall on one
        // second, as at 0:00:00 on Friday and on Saturday, there is a single line. Sunday has no
        // bell, so its midnight brings the other wording, which says so before it names
        // tomorrow's.
        QCOMPARE(said, (QStringList { "Thu 00:00:30 " + next + "วันนี้ 8:00:00",
                                      "Thu 08:00:00 " + next + "พรุ่งนี้ 0:00:00",
                                      "Fri 00:00:00 " + next + "วันนี้ 7:59:00",
                                      "Fri 07:59:00 " + next + "วันนี้ 23:59:00",
                                      "Fri 23:59:00 " + next + "พรุ่งนี้ 0:00:00",
                                      "Sat 00:00:00 " + next + "วันนี้ 9:00:00",
                                      "Sat 09:00:00 " + next + "วันจันทร์ 8:00:00 (อีก 2 วัน)",
                                      "Sun 00:00:00 วันนี้ไม่มีออด ครั้งต่อไป พรุ่งนี้ 8:00:00",
                                      "Mon 00:00:00 " + next + "วันนี้ 8:00:00",
                                      "Mon 08:00:00 " + next + "พรุ่งนี้ 8:00:00" }));
    }

    // ---------------------------------------------------------------- the stored schedule

    void asTheProgramStarts_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("faults");
        // Builds the expected text in the layout of describe. The number stays at -1 for faults in
        // hours, minutes, days and the switch, which carry no reason of their own; counts and
        // lengths pass one of the three reasons below.
        const auto fault = [](StoredFault::Kind kind, const char* key, const char* value, int number = -1) {
            return QStringLiteral("%1 %2=%3 %4").arg(int(kind)).arg(QLatin1String(key), QString::fromUtf8(value)).arg(number);
        };
        using K = StoredFault::Kind;
        const int noNumber = int(CannotRingNumber::NoNumber);
        const int belowOne = int(CannotRingNumber::BelowOne);
        const int tooLarge = int(CannotRingNumber::TooLarge);

        QTest::newRow("no store yet: the default") << Setup([](MemorySettingsStore&) {}) << true << QStringList {};
        // A store holding nothing but the port has no schedule yet, so the start still counts as
        // pending and the defaults apply. Any test for an empty store alone would miss this case.
        QTest::newRow("only the bell port: the default")
            << Setup([](MemorySettingsStore& s) { s.set(QStringLiteral("Orvana"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0")); })
            << true << QStringList {};
        QTest::newRow("the default, stored") << withDefault({}) << false << QStringList {};
        // The value x is no date, yet the start counts as made: it is the presence of the key that
        // decides, not what it says.
        QTest::newRow("a start recorded, nothing else")
            << Setup([](MemorySettingsStore& s) { s.set(firstStartSection(), firstStartKey(), QStringLiteral("x")); }) << false
            << QStringList {};
        // One period typed by hand is enough for the store to count as started, and the keys are
        // found whatever their case. The periods left out are not reported as faults.
        QTest::newRow("one period written by hand")
            << Setup([](MemorySettingsStore& s) {
                   s.set(QStringLiteral("TIME"), QStringLiteral("H3"), QStringLiteral("10"));
                   s.set(QStringLiteral("time"), QStringLiteral("m3"), QStringLiteral("15"));
                   s.set(QStringLiteral("NUMBER"), QStringLiteral("number3"), QStringLiteral("2"));
                   s.set(QStringLiteral("Sond"), QStringLiteral("SOND3"), QStringLiteral("6"));
               })
            << false << QStringList {};
        QTest::newRow("all periods off") << withDefault([] {
            QList<QStringList> c;
            for (int p = 1; p <= kPeriods; ++p)
                c << QStringList { Section::timeWrite(), Key::hour(p), noText() };
            return c;
        }()) << false << QStringList {};
        QTest::newRow("hour 08") << withDefault({ { "Time", "h1", "08" } }) << false << QStringList { fault(K::Hour, "h1", "08") };
        QTest::newRow("minute 8") << withDefault({ { "Time", "m2", "8" } }) << false << QStringList { fault(K::Minute, "m2", "8") };
        QTest::newRow("minute missing") << withDefault({ { "Time", "m6", "" } }) << false << QStringList { fault(K::Minute, "m6", "") };
        // The minute is missing just as in the row before, but the hour says the period is off.
        // Texts of a period that is not in use are not judged, so the list of faults stays empty.
        QTest::newRow("minute of a period off") << withDefault({ { "Time", "h6", "no" }, { "Time", "m6", "" } }) << false << QStringList {};
        // Seven odd values, five faults. 5x reads as 5 and 2.5 as 2, and both can ring, so they
        // are not reported. 0.5 goes to the even neighbour 0 and is therefore below one, as are 0
        // and -2.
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
        QTest::newRow("shutdown off with a time") << withDefault({ { "Time", "h25", "16" }, { "Time", "m25", "30" } }) << false
                                                  << QStringList {};
        QTest::newRow("shutdown on at no") << withDefault({ { "Number", "number25", "1" } }) << false << QStringList {};
        QTest::newRow("shutdown switch unknown")
            << withDefault({ { "Number", "number25", "yes" }, { "Time", "h25", "16" }, { "Time", "m25", "30" } }) << false
            << QStringList { fault(K::ShutdownSwitch, "number25", "yes") };
        // The hour 07 and the minute 3 are both numbers, but the clock writes 7 and 03, so neither
        // could match. They are reported one by one under the shutdown's own kinds and not as a
        // bell's hour and minute.
        QTest::newRow("shutdown time unknown")
            << withDefault({ { "Number", "number25", "1" }, { "Time", "h25", "07" }, { "Time", "m25", "3" } }) << false
            << QStringList { fault(K::ShutdownHour, "h25", "07"), fault(K::ShutdownMinute, "m25", "3") };
        QTest::newRow("days") << withDefault({ { "Days", "days1", "Mon-Fri" }, { "days", "DAYS2", "sat, sun" },
                                               { "Number", "number25", "1" }, { "Time", "h25", "16" }, { "Time", "m25", "30" },
                                               { "Days", "days25", "Mon,Wed" } })
                              << false << QStringList {};
        // Days that cannot be read count as every day and are reported, for a bell and for the
        // shutdown alike. The empty text of days4 also means every day but is a proper way to say
        // so, hence no fault for it.
        QTest::newRow("days that are no days: every day")
            << withDefault({ { "Days", "days3", "Monday" }, { "Days", "days25", "Mon;Tue" }, { "Days", "days4", "" } }) << false
            << QStringList { fault(K::Days, "days3", "Monday"), fault(K::Days, "days25", "Mon;Tue") };
        QTest::newRow("only days written: a start recorded")
            << Setup([](MemorySettingsStore& s) { s.set(Section::days(), Key::days(1), QStringLiteral("Mon")); }) << false
            << QStringList {};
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
        // The faults are compared as a list, so their order counts too. A row with several of them
        // has to name them in the order in which the reader finds them.
        QCOMPARE(found, faults);
        // Nothing written: only reads.
        QVERIFY(read.batches.isEmpty());
        for (const MemorySettingsStore::Op& op : read.log)
            QCOMPARE(op.kind, QStringLiteral("get"));

        // The program gets a store of its own, filled by the same setup. Its start may write, for
        // instance the defaults on a first start, and on a shared store that would spoil the check
        // that the reader wrote nothing.
        MemorySettingsStore started;
        setup(started);
        Schedule program(started);
        program.Load();
        // In the rows with a pending start this compares defaults the reader made up in passing
        // with defaults the program has just stored. Both must come from the same rule, or a bell
        // shown by the reader would not be the one that rings.
        QCOMPARE(clockView(stored.times), clockView(program.bellTimes()));
        for (int p = 1; p <= kPeriods; ++p)
            QCOMPARE(stored.isInUse(p), program.boardInUse(p));
        QCOMPARE(stored.shutdownSwitch, program.shutdownSwitch());
        // Runs on to the shutdown slot, whose hour and minute sit in the store beside those of the
        // periods. The raw texts are compared here, so a difference shows up even where both would
        // leave the clock silent.
        for (int n = 1; n <= kShutdownSlot; ++n) {
            QCOMPARE(stored.row(n).hour, program.storedHour(n));
            QCOMPARE(stored.row(n).minute, program.storedMinute(n));
        }
    }

    // The days keys as a person writes them, and as the program does.
    void daysInTheStore_data()
    {
        // Monday is bit 0 and Sunday bit 6, so Monday with Friday is 0x01 + 0x10 = 0x11. A run may
        // pass the end of the week: Saturday to Monday is 0x20 + 0x40 + 0x01 = 0x61. No set of
        // days gives -1, which leaves it free to mean refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bits"); // -1: no days
        QTest::newRow("empty: every day") << QString() << 0x7F;
        QTest::newRow("blanks: every day") << QStringLiteral("  ") << 0x7F;
        QTest::newRow("as written") << QStringLiteral("Mon,Tue,Wed,Thu,Fri") << 0x1F;
        QTest::newRow("any case, blanks") << QStringLiteral(" mon , FRI ") << 0x11;
        QTest::newRow("a run") << QStringLiteral("Mon-Fri") << 0x1F;
        QTest::newRow("a run over the week's end") << QStringLiteral("Sat-Mon") << 0x61;
        QTest::newRow("a run of one day") << QStringLiteral("Sun-Sun") << 0x40;
        QTest::newRow("twice the same") << QStringLiteral("Wed,wed") << 0x04;
        QTest::newRow("runs and days") << QStringLiteral("Mon-Wed, Fri, Sun") << 0x57;
        // One bad part refuses the whole text; the readable part of Mon, with its trailing comma
        // is not kept. A lone comma is refused as well, although an empty text stands for every
        // day.
        for (const char* text : { "Monday", "Mon;Tue", "Mon Tue", "Mon,", ",", "Mon-", "Mon-Tue-Wed", "จ", "1-5", "every day" })
            QTest::newRow(text) << QString::fromUtf8(text) << -1;
    }
    void daysInTheStore()
    {
        QFETCH(QString, text);
        QFETCH(int, bits);
        const std::optional<Days> days = Days::fromStoreText(text);
        QCOMPARE(days.has_value(), bits >= 0);
        if (!days)
            return;
        QCOMPARE(int(days->bits()), bits);
        // What the program writes reads back as the same days.
        QCOMPARE(Days::fromStoreText(days->storeText()), days);
    }

    // Days at a glance and in words, as the editor, the board and the window say them.
    void daysInThai_data()
    {
        // Three or more neighbouring days are joined into a run, two are written side by side:
        // 0x17 gives Monday to Wednesday and then Friday, 0x60 names Saturday and Sunday singly.
        // The week starts on Monday and runs do not pass its end, so 0x41 puts Monday before
        // Sunday. The full set has a word of its own.
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("glance");
        QTest::addColumn<QString>("words");
        QTest::newRow("every day") << 0x7F << QStringLiteral("ทุกวัน") << QStringLiteral("ทุกวัน");
        QTest::newRow("Monday to Friday") << 0x1F << QStringLiteral("จ-ศ") << QStringLiteral("วันจันทร์ถึงวันศุกร์");
        QTest::newRow("Monday to Saturday") << 0x3F << QStringLiteral("จ-ส") << QStringLiteral("วันจันทร์ถึงวันเสาร์");
        QTest::newRow("the weekend") << 0x60 << QStringLiteral("ส อา") << QStringLiteral("วันเสาร์ วันอาทิตย์");
        QTest::newRow("one day") << 0x08 << QStringLiteral("พฤ") << QStringLiteral("วันพฤหัสบดี");
        QTest::newRow("days apart") << 0x15 << QStringLiteral("จ พ ศ") << QStringLiteral("วันจันทร์ วันพุธ วันศุกร์");
        QTest::newRow("a run and a day") << 0x17 << QStringLiteral("จ-พ ศ") << QStringLiteral("วันจันทร์ถึงวันพุธ วันศุกร์");
        QTest::newRow("Sunday and Monday") << 0x41 << QStringLiteral("จ อา") << QStringLiteral("วันจันทร์ วันอาทิตย์");
        QTest::newRow("all but Wednesday")
            << 0x7B << QStringLiteral("จ อ พฤ-อา") << QStringLiteral("วันจันทร์ วันอังคาร วันพฤหัสบดีถึงวันอาทิตย์");
    }
    void daysInThai()
    {
        QFETCH(int, bits);
        QFETCH(QString, glance);
        QFETCH(QString, words);
        QCOMPARE(Texts::daysShort(Days::fromBits(quint8(bits))), glance);
        QCOMPARE(Texts::daysInFull(Days::fromBits(quint8(bits))), words);
    }

    void aStoreThatCannotBeRead()
    {
        MemorySettingsStore store;
        writeDefault(store);
        // The store is filled with a working schedule first, so an empty answer can come from the
        // failed read alone. With readable defaults the question at 7:00 would be answered with
        // 8:00.
        store.failReads = true;
        store.readProblem = StoreProblem::NotAFile;
        const StoredSchedule stored = readStoredSchedule(store);
        QCOMPARE(stored.read.problem, StoreProblem::NotAFile);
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
        // A picture of the folder to compare before and after: path, size, contents in hex and
        // time of change for each entry. Hidden and system entries are included so that a stray
        // lock or temporary file would show, and the list is sorted because a directory is walked
        // in no fixed order.
        const auto listing = [&] {
            QStringList out;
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
            out.sort();
            return out;
        };

        {
            IniSettingsStore store(path);
            const StoredSchedule stored = readStoredSchedule(store);
            QVERIFY(stored.read.ok());
            QVERIFY(stored.startPending);
            // The folder meant to hold the file is missing too, and the listing covers everything
            // below the temporary directory. So this also shows that the reader did not make the
            // folder on its way.
            QVERIFY(listing().isEmpty());
        }
        QVERIFY(QDir().mkpath(folder));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Good lines are mixed with one that is no key and value and with a byte that is not
            // valid UTF-8. The file counts as damaged, yet 9 and 30 are still read and give
            // 9:30:00. The block around this closes the file, so its contents are on disk before
            // the listing is taken.
            f.write("[Time]\nh1=9\nm1=30\nnot a line of INI\n[Number]\nnumber1=2\n[sond]\nsond1=3\n\xff\n");
        }
        const QStringList before = listing();
        {
            IniSettingsStore store(path);
            const StoredSchedule stored = readStoredSchedule(store);
            QVERIFY(stored.read.ok());
            QVERIFY(!stored.startPending);
            QVERIFY(store.isDamaged());
            QCOMPARE(stored.times.period(1).boardText, QStringLiteral("9:30:00"));
            QCOMPARE(store.takeDamagedCopy(), QString());
        }
        // Taken after the store's block has ended, so anything written while the store is
        // destroyed would be noticed too. As the listing holds the time of change, even a rewrite
        // with the same bytes would show if it moved that time.
        QCOMPARE(listing(), before);
        QVERIFY(QFile::remove(path));
        // Makes a folder with the very name the file should have. The reader must report this as
        // its own problem rather than take it for a store that does not exist yet, which would
        // count as a pending start.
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

// Runs the tests with a QCoreApplication and no window system. The moc output is included after
// the class because Q_OBJECT stands in a source file here, and the generated code needs the full
// class definition above it.
QTEST_GUILESS_MAIN(BellTimesTest)
#include "tst_bell_times.moc"
