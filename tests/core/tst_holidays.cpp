// Days off: Thai dates with the Buddhist Era year, the list (merged, looked up), its store text,
// and school calendars read from and written to iCalendar files.
#include "core/holidays/holidays.h"
#include "core/holidays/ical_calendar.h"
#include "core/holidays/stored_holidays.h"
#include "memory_settings_store.h"
#include "platform/ini_settings_store.h"
#include "texts/thai_date.h"

#include <QTemporaryDir>

#include <QtTest>

// Built with the address sanitizer: GCC says so with __SANITIZE_ADDRESS__, Clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANA_UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANA_UNDER_ADDRESS_SANITIZER
#endif
#endif

using namespace orvana;

namespace {

// The date the imports take as today, fixed so the results don't depend on the machine's clock. It
// decides what is past: the event of 5 December 2026 in kCalendar is over by then, while that of
// 31 December is still to come.
const QDate kToday(2026, 12, 17);

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// A school's calendar, as such files come: a time zone block, folded lines, Thai summaries.
const char kCalendar[] =
    "BEGIN:VCALENDAR\n"
    "VERSION:2.0\n"
    "PRODID:-//A school//Calendar//TH\n"
    "BEGIN:VTIMEZONE\n"
    "TZID:Asia/Bangkok\n"
    "BEGIN:STANDARD\n"
    "DTSTART:19700101T000000\n"
    "TZOFFSETFROM:+0700\n"
    "TZOFFSETTO:+0700\n"
    "END:STANDARD\n"
    "END:VTIMEZONE\n"
    "BEGIN:VEVENT\n"
    "UID:1@school\n"
    "DTSTART;VALUE=DATE:20261231\n"
    "DTEND;VALUE=DATE:20270101\n"
    "SUMMARY:วันสิ้น\n"
    " ปี\n" // a folded line: "วันสิ้นปี"
    "END:VEVENT\n"
    "BEGIN:VEVENT\n"
    "UID:2@school\n"
    "DTSTART;VALUE=DATE:20270320\n"
    "DTEND;VALUE=DATE:20270516\n"
    "SUMMARY:ปิดภาคเรียน\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\n"
    "UID:3@school\n"
    "DTSTART;TZID=Asia/Bangkok:20270105T090000\n"
    "DTEND;TZID=Asia/Bangkok:20270105T120000\n"
    "SUMMARY:ประชุมผู้ปกครอง\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\n"
    "UID:4@school\n"
    "DTSTART;VALUE=DATE:20250413\n"
    "DTEND;VALUE=DATE:20250416\n"
    "RRULE:FREQ=YEARLY\n"
    "EXDATE;VALUE=DATE:20270413\n"
    "SUMMARY:สงกรานต์\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\n"
    "UID:5@school\n"
    "DTSTART;VALUE=DATE:20261205\n"
    "SUMMARY:วันพ่อ\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\n"
    "UID:6@school\n"
    "DTSTART;VALUE=DATE:20270210\n"
    "STATUS:CANCELLED\n"
    "SUMMARY:กีฬาสี\n"
    "END:VEVENT\n"
    "END:VCALENDAR\n";

// What kCalendar must give when imported on kToday, in date order. The export test uses the same
// list as its input, so each entry has to lie after kToday, or the import there would leave it out
// as past.
QList<DayOff> expectedFromCalendar()
{
    // DTEND in iCalendar is the day after the last one, so 20270516 becomes 15 May. An event
    // without a DTEND lasts one day. The yearly event begins in 2025, but its 2025 and 2026 days
    // are over by kToday, which leaves only 2028.
    return {
        { d(2026, 12, 31), d(2026, 12, 31), QStringLiteral("วันสิ้นปี") },
        { d(2027, 3, 20), d(2027, 5, 15), QStringLiteral("ปิดภาคเรียน") },
        { d(2028, 4, 13), d(2028, 4, 15), QStringLiteral("สงกรานต์") }, // 2027 excluded; 2029 over two years ahead
    };
}

// Joins each event left out with the text of its reason, in the order of the result, so that one
// list comparison checks the events, the reasons and their order.
QStringList leftOf(const CalendarImport& result)
{
    QStringList out;
    for (const CalendarImport::Left& l : result.left)
        out.append(l.summary + QStringLiteral(": ") + Texts::leftOut(l.why));
    return out;
}

} // namespace

// Qt Test calls each private slot as a test; a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. The class has no fields, so a test builds what
// it needs and none depends on another. A failed QVERIFY or QCOMPARE returns from the slot at
// once, which later lines rely on when they dereference a result.
class HolidaysTest : public QObject {
    Q_OBJECT
private slots:
    // A Buddhist Era year is the Gregorian year plus 543, so 2569 - 543 = 2026. The rows cover the
    // accepted spellings first, then one refusal for each kind of mistake.
    void thaiDatesAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: refused
        // A part of the expected message, looked for with contains(). It is read only in rows
        // whose date is invalid, so accepted rows leave it empty.
        QTest::addColumn<QString>("errorHas");
        QTest::newRow("short month") << "17 ธ.ค. 2569" << d(2026, 12, 17) << "";
        QTest::newRow("full month, with the era") << "17 ธันวาคม พ.ศ. 2569" << d(2026, 12, 17) << "";
        QTest::newRow("month without dots") << "1 มค 2570" << d(2027, 1, 1) << "";
        QTest::newRow("numbers") << " 17/12/2569 " << d(2026, 12, 17) << "";
        QTest::newRow("Thai digits") << "๑๗-๑๒-๒๕๖๙" << d(2026, 12, 17) << "";
        // Leap years go by the Gregorian year: 2567 - 543 = 2024 has a 29 February although 2567
        // itself does not divide by 4. The row for 29/2/2569 is the opposite case, as 2026 has
        // none.
        QTest::newRow("a leap day") << "29 ก.พ. 2567" << d(2024, 2, 29) << "";
        // The accepted years run from 2543 to 2643, which is 2000 to 2100, both ends included. The
        // rows for 31/12/2542 and 1 January 2644 test the days just outside.
        QTest::newRow("first year") << "1/1/2543" << d(2000, 1, 1) << "";
        QTest::newRow("last year") << "31/12/2643" << d(2100, 12, 31) << "";
        QTest::newRow("no such day") << "30 ก.พ. 2569" << QDate() << "ไม่มีวันที่ 30";
        QTest::newRow("not a leap year") << "29/2/2569" << QDate() << "ไม่มีวันที่ 29";
        // Taken as a Buddhist year, 2026 would also lie before the range. The row asks for the
        // more helpful message, which tells the user to write the year in the Buddhist Era.
        QTest::newRow("a Gregorian year") << "17/12/2026" << QDate() << "ให้ใช้ปีพุทธศักราช เช่น 2569";
        QTest::newRow("before the range") << "31/12/2542" << QDate() << "นอกช่วง";
        QTest::newRow("after the range") << "1 ม.ค. 2644" << QDate() << "นอกช่วง";
        QTest::newRow("no such month") << "17 ธค๊ 2569" << QDate() << "อ่านวันที่ไม่ได้";
        // The text has the shape of a date, so it is refused as a day that doesn't exist, not as
        // unreadable text.
        QTest::newRow("month 13") << "1/13/2569" << QDate() << "ไม่มีวันที่";
        // A short year is not completed to 2569; it is refused as unreadable.
        QTest::newRow("two-digit year") << "17/12/69" << QDate() << "อ่านวันที่ไม่ได้";
        QTest::newRow("empty") << "" << QDate() << "อ่านวันที่ไม่ได้";
    }
    void thaiDatesAreRead()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QString, errorHas);
        const ThaiDate::Parsed parsed = ThaiDate::parse(text);
        const QString error = Texts::holidayProblem(parsed.problem);
        // The row's date picks the branch: a valid one must be parsed exactly and without a
        // problem, an invalid one must give no date and a message containing errorHas.
        if (date.isValid()) {
            QVERIFY2(parsed.date, qPrintable(error));
            QCOMPARE(*parsed.date, date);
            QVERIFY(!parsed.problem.any());
            // The round trip starts from the formatted date, not from the row's text: "17/12/2569"
            // is shown as "17 ธ.ค. 2569", and that must parse to the same day. Comparing optionals
            // makes a failed parse an ordinary mismatch instead of a dereference of nothing.
            QCOMPARE(ThaiDate::parse(ThaiDate::format(date)).date, std::optional<QDate>(date)); // as shown, read back
        } else {
            QVERIFY(!parsed.date);
            QVERIFY2(error.contains(errorHas), qPrintable(error));
        }
    }

    void thaiDatesAreShownWithTheBuddhistYear()
    {
        QCOMPARE(ThaiDate::format(d(2026, 12, 17)), QStringLiteral("17 ธ.ค. 2569"));
        QCOMPARE(ThaiDate::format(d(2027, 5, 1)), QStringLiteral("1 พ.ค. 2570"));
        // An invalid date is shown as empty text, without an error.
        QCOMPARE(ThaiDate::format(QDate()), QString());
    }

    // Sorted, overlaps merged with their names, neighbours kept apart; looked up at the edges.
    void theListMergesOverlapsAndIsLookedUp()
    {
        // The entries are out of order on purpose. The break from 20 March to 15 May takes in 13
        // to 15 April, which changes only its name, and then 10 to 20 May, which moves its end to
        // 20 May. The repeated name appears once in the merged entry.
        const Holidays h = Holidays::fromEntries({
            { d(2027, 3, 20), d(2027, 5, 15), QStringLiteral("ปิดภาคเรียน") },
            { d(2026, 12, 31), d(2026, 12, 31), QStringLiteral("วันสิ้นปี") },
            { d(2027, 4, 13), d(2027, 4, 15), QStringLiteral("สงกรานต์") }, // inside the break
            { d(2027, 5, 10), d(2027, 5, 20), QStringLiteral("ปิดภาคเรียน") }, // overlaps its end, same name
            { d(2027, 1, 1), d(2027, 1, 1), QString() }, // the next day: a neighbour, not an overlap
            { d(2027, 2, 2), d(2027, 2, 1), QStringLiteral("backwards") }, // dropped
        });
        const QList<DayOff> expected {
            { d(2026, 12, 31), d(2026, 12, 31), QStringLiteral("วันสิ้นปี") },
            { d(2027, 1, 1), d(2027, 1, 1), QString() },
            { d(2027, 3, 20), d(2027, 5, 20), QStringLiteral("ปิดภาคเรียน, สงกรานต์") },
        };
        QCOMPARE(h.entries(), expected);
        QVERIFY(!h.isDayOff(d(2026, 12, 30)));
        // The pointer-like result is dereferenced directly, so this line needs the day to be in
        // the list; isDayOff is the question to ask when it may not be.
        QCOMPARE(h.dayOff(d(2026, 12, 31))->name, QStringLiteral("วันสิ้นปี"));
        QVERIFY(h.isDayOff(d(2027, 1, 1)));
        QVERIFY(!h.isDayOff(d(2027, 1, 2)));
        QVERIFY(!h.isDayOff(d(2027, 3, 19)));
        QVERIFY(h.isDayOff(d(2027, 3, 20)));
        QVERIFY(h.isDayOff(d(2027, 5, 20)));
        QVERIFY(!h.isDayOff(d(2027, 5, 21)));
        QVERIFY(!Holidays().isDayOff(d(2027, 1, 1)));
    }

    void aListThatCannotBeKeptIsRefused()
    {
        QList<DayOff> many;
        // Every second day, so no two entries overlap and the list stays at exactly kMaxEntries
        // after merging.
        for (int i = 0; i < Holidays::kMaxEntries; ++i)
            many.append({ d(2027, 1, 1).addDays(2 * i), d(2027, 1, 1).addDays(2 * i), QString() });
        using Kind = HolidayProblem::Kind;
        // A default HolidayProblem means that nothing is wrong, so a list exactly at the limit is
        // accepted.
        QCOMPARE(Holidays::problem(many), HolidayProblem());
        // Lies after the days of the loop, which end in June 2032, while this one falls in June
        // 2035. It therefore adds an entry and doesn't merge with an earlier one.
        many.append({ d(2030, 1, 1).addDays(2 * Holidays::kMaxEntries), d(2030, 1, 1).addDays(2 * Holidays::kMaxEntries), QString() });
        QCOMPARE(Holidays::problem(many).kind, Kind::TooMany);
        QVERIFY(Texts::holidayProblem(Holidays::problem(many)).contains(QStringLiteral("1,000")));
        // The limit counts entries after merging: the list holds 1,001 items here, but two of them
        // are the same day.
        many.last() = many.first(); // the same day twice merges: 1,000 again
        QCOMPARE(Holidays::problem(many), HolidayProblem());
        // This overload checks a single entry. Both dates are within the range, so their order is
        // the only thing wrong, and the message names the two days.
        const HolidayProblem backwards = Holidays::problem(DayOff { d(2027, 5, 15), d(2027, 3, 20), QString() });
        QCOMPARE(backwards.kind, Kind::EndsBeforeStart);
        QCOMPARE(Texts::holidayProblem(backwards), QStringLiteral("วันสุดท้าย (20 มี.ค. 2570) มาก่อนวันแรก (15 พ.ค. 2570)"));
        const HolidayProblem early = Holidays::problem(DayOff { d(1999, 5, 15), d(1999, 5, 15), QString() });
        QCOMPARE(early.kind, Kind::YearOutOfRange);
        // The problem carries the Buddhist year, 1999 + 543 = 2542, and not the Gregorian one.
        QCOMPARE(early.year, 2542);
        QVERIFY(Texts::holidayProblem(early).contains(QStringLiteral("นอกช่วง")));
    }

    // The store keeps Gregorian ISO dates, unlike the Thai dates shown to the user: a day, or two
    // days joined by a slash, then optionally a blank and the name.
    void storeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("writtenBack"); // when ok
        QTest::newRow("a day with a name") << "2026-12-31 วันสิ้นปี" << true << "2026-12-31 วันสิ้นปี";
        QTest::newRow("a range") << "2027-03-20/2027-05-15 ปิดภาคเรียน" << true << "2027-03-20/2027-05-15 ปิดภาคเรียน";
        QTest::newRow("no name, blanks around") << "  2027-01-01  " << true << "2027-01-01";
        // Both spellings of a single day are accepted, but only the short one is written back.
        QTest::newRow("a range of one day") << "2027-01-01/2027-01-01" << true << "2027-01-01";
        QTest::newRow("no such day") << "2027-02-30" << false << "";
        // This is well-formed ISO text and a real date in the Gregorian year 2569. It must be
        // refused, not converted to 2026, since stored years are Gregorian.
        QTest::newRow("a Buddhist year") << "2569-12-17 วันหยุด" << false << "";
        QTest::newRow("end before start") << "2027-05-15/2027-03-20" << false << "";
        QTest::newRow("Thai order") << "17/12/2569" << false << "";
        QTest::newRow("three dates") << "2027-01-01/2027-01-02/2027-01-03" << false << "";
        QTest::newRow("short ISO") << "2027-1-1" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void storeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, writtenBack);
        const Holidays::Parsed parsed = Holidays::parseStoreText(text);
        // Stops the row if the outcome is not the expected one, so the entry is dereferenced below
        // only when there is one.
        QCOMPARE(bool(parsed.entry), ok);
        if (ok)
            QCOMPARE(Holidays::storeText(*parsed.entry), writtenBack);
        else
            QVERIFY(parsed.problem.any());
    }

    // The store's days off: every key read, gaps and all; a bad entry dropped and named; a save
    // of a shorter list empties the keys after it.
    void theStoreKeepsTheDaysOff()
    {
        MemorySettingsStore store;
        const QString section = Holidays::storeSection();
        store.set(section, QStringLiteral("holiday1"), QStringLiteral("2026-12-31 วันสิ้นปี"));
        // Keys are matched without regard to case. There is no holiday2, so reading must not stop
        // at the first missing number; holiday1000 tests the same over a far larger gap.
        store.set(section, QStringLiteral("HOLIDAY3"), QStringLiteral("2027-03-20/2027-05-15 ปิดภาคเรียน"));
        // A date in the Thai order is no store text, so this entry becomes the one fault while the
        // other three are still read.
        store.set(section, QStringLiteral("holiday4"), QStringLiteral("31/12/2569"));
        store.set(section, QStringLiteral("holiday1000"), QStringLiteral("2027-01-01"));
        const StoredHolidays read = readStoredHolidays(store);
        QCOMPARE(read.holidays.size(), 3);
        QVERIFY(read.holidays.isDayOff(d(2027, 1, 1)));
        QCOMPARE(read.faults.size(), 1);
        QCOMPARE(read.faults.first().key, QStringLiteral("holiday4"));

        const Holidays shorter = Holidays::fromEntries({ { d(2027, 6, 1), d(2027, 6, 1), QStringLiteral("วันครู") } });
        // The store is passed along because the entries to save depend on what it already holds:
        // holiday1 gets the new day, and the old keys holiday3, holiday4 and holiday1000 have to
        // be emptied.
        const QList<SettingsStore::Entry> entries = holidayEntries(shorter, store);
        QVERIFY(store.save(entries));
        const StoredHolidays after = readStoredHolidays(store);
        // An old key left filled would show up here as an extra day off, or, for holiday4, as a
        // fault in the next check.
        QCOMPARE(after.holidays.entries(), shorter.entries());
        QVERIFY(after.faults.isEmpty());
        QCOMPARE(store.get(section, QStringLiteral("holiday1")), QStringLiteral("2027-06-01 วันครู"));
    }

    // The file as a person edits it: the section in any case, keys out of order and with gaps,
    // one key twice (the later line wins), keys that are no entries of the list left alone.
    void aHandEditedFileIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only Holiday7 and holiday2 count as entries. The leading zero makes holiday02 a
        // different key, note has no number, and the holiday3 line belongs to another section.
        f.write("[Time]\nh1=8\n[holidays]\nHoliday7=2027-01-01 ปีใหม่\nholiday2=2026-12-31\nnote=keep me\n"
                "holiday02=2027-02-02\nholiday2=2026-12-30\n[Other]\nholiday3=2027-03-03\n");
        // Closing writes out the buffered text before the store opens the same path.
        f.close();
        IniSettingsStore store(path);
        // Keys come back in the order of their first appearance and in their own spelling;
        // holiday2 stands twice in the file but is listed once. The section is found although the
        // file writes it in lower case.
        QCOMPARE(store.keys(QStringLiteral("Holidays")),
                 (QStringList { QStringLiteral("Holiday7"), QStringLiteral("holiday2"), QStringLiteral("note"), QStringLiteral("holiday02") }));
        const StoredHolidays read = readStoredHolidays(store);
        // The second holiday2 line replaces the first, so the day is 30 December and not the 31st.
        // No entry for 2 February 2027 appears, because holiday02 is not read as one.
        QCOMPARE(read.holidays.entries(), (QList<DayOff> { { d(2026, 12, 30), d(2026, 12, 30), QString() },
                                                           { d(2027, 1, 1), d(2027, 1, 1), QStringLiteral("ปีใหม่") } }));
        QVERIFY(read.faults.isEmpty());
        QVERIFY(store.keys(QStringLiteral("nothing here")).isEmpty());
    }

    // All-day events become days off; the rest is left, each with its reason.
    void aSchoolCalendarIsImported_data()
    {
        // One calendar in three encodings of its line ends and start, with the same result
        // expected from each. The CRLF rows also test that a folded summary is joined when the
        // break is two bytes long.
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray lf(kCalendar);
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QTest::newRow("LF") << lf;
        QTest::newRow("CRLF") << crlf;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + crlf;
    }
    void aSchoolCalendarIsImported()
    {
        QFETCH(QByteArray, bytes);
        const CalendarImport result = importCalendar(bytes, kToday);
        QVERIFY(result.ok());
        QCOMPARE(result.taken, expectedFromCalendar());
        // The order is that of the events in the file. The yearly event is not listed although
        // some of its years were not taken, since it gave at least one day off.
        QCOMPARE(leftOf(result), (QStringList {
                                     QStringLiteral("ประชุมผู้ปกครอง: มีเวลาเริ่มและเลิก ไม่ใช่วันหยุดทั้งวัน"),
                                     QStringLiteral("วันพ่อ: ผ่านไปแล้ว"),
                                     QStringLiteral("กีฬาสี: ถูกยกเลิก"),
                                 }));
    }

    void whatIsNoCalendarIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorHas");
        QTest::newRow("empty") << QByteArray() << "ไม่ใช่ปฏิทิน";
        QTest::newRow("a text file") << QByteArray("hello\nworld\n") << "ไม่ใช่ปฏิทิน";
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. It counts 4 bytes, a space and the 15 characters of BEGIN:VCALENDAR, 20 in
        // all.
        QTest::newRow("binary") << QByteArray("\x00\x01\xFF\xFE BEGIN:VCALENDAR", 20) << "ไม่ใช่ปฏิทิน";
        QTest::newRow("an event without its calendar") << QByteArray("BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270101\nEND:VEVENT\n")
                                                       << "ไม่ใช่ปฏิทิน";
        // One byte over the limit. The content is no calendar either, yet the size must be the
        // reason given.
        QTest::newRow("too large") << QByteArray(CalendarImport::kMaxBytes + 1, 'A') << "ใหญ่เกินไป";
    }
    void whatIsNoCalendarIsRefusedWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorHas);
        const CalendarImport result = importCalendar(bytes, kToday);
        QVERIFY(!result.ok());
        const QString error = Texts::calendarRefusal(result.refusal);
        QVERIFY2(error.contains(errorHas), qPrintable(error));
        QVERIFY(result.taken.isEmpty());
    }

    // A calendar of several megabytes (years of days, each an event) is read whole. Under the
    // address sanitizer the calendar parser's many small reallocations take minutes for that:
    // there a tenth of it shows the same.
    void aLargeCalendarIsRead()
    {
        QByteArray bytes("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//TH\r\n");
        const QDate start(2027, 1, 1);
#ifdef ORVANA_UNDER_ADDRESS_SANITIZER
        const int events = 2'000;
#else
        const int events = 20'000;
#endif
        for (int i = 0; i < events; ++i) {
            // The days repeat after 3,000, so 20,000 events use each day six or seven times, under
            // a different UID each time. They reach into 2035: the two-year limit seen with the
            // yearly event does not drop single events.
            const QDate day = start.addDays(i % 3000);
            bytes += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "@t\r\nDTSTART;VALUE=DATE:"
                + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\nSUMMARY:วันหยุดราชการ ครั้งที่ "
                + QByteArray::number(i) + " ของปฏิทินที่ยาวมาก\r\nEND:VEVENT\r\n";
        }
        bytes += "END:VCALENDAR\r\n";
        // Guards the test itself: it proves that the events average over 150 bytes, so that 20,000
        // of them really make more than 3 MB.
        QVERIFY(bytes.size() > events * 150);
        const CalendarImport result = importCalendar(bytes, kToday);
        QVERIFY(result.ok());
        // The import keeps one entry per event, even for the same day; merging is left to
        // fromEntries.
        QCOMPARE(result.taken.size(), events);
        // Consecutive days stay separate entries, so 3,000 remain, or 2,000 in the shorter run.
        // That is above kMaxEntries: fromEntries does not cut the list, and Holidays::problem is
        // what reports the excess.
        QCOMPARE(Holidays::fromEntries(result.taken).size(), std::min(events, 3000)); // the same days, merged
    }

    // What is exported reads back as the same days off.
    void theListIsExportedAndReadBack()
    {
        const QList<DayOff> list = expectedFromCalendar();
        // The time is passed in as a fixed UTC value, so the export in this test doesn't need the
        // machine's clock.
        const QByteArray ics = exportCalendar(list, QDateTime(kToday, QTime(9, 0), QTimeZone::utc()));
        QVERIFY(ics.contains("DTSTART;VALUE=DATE:20270320"));
        QVERIFY(ics.contains("DTEND;VALUE=DATE:20270516")); // the day after the last, as the format says
        // The same kToday is used again, as a later date could turn some of the exported days into
        // past ones and leave them out.
        const CalendarImport back = importCalendar(ics, kToday);
        QVERIFY(back.ok());
        QCOMPARE(back.taken, list);
        QVERIFY(back.left.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(HolidaysTest)
#include "tst_holidays.moc"
