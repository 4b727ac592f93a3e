/*
 * Converts dates between QDate and Thai text in Buddhist Era years, and puts the problems of days
 * off and calendar files into Thai words. Reading runs in a fixed order: the text is normalised,
 * matched against a numeric and then a named pattern, and its year is checked before the calendar
 * is. A failure comes back as a HolidayProblem holding the figures as typed, which the message
 * functions then word. The month table serves both directions, and nothing is kept between calls.
 */
#include "texts/thai_date.h"

#include <QRegularExpression>

#include <array>

namespace orvana {

namespace {

struct MonthName {
    const char16_t* shortName;
    const char16_t* fullName;
};
// January comes first, so an entry's index is its month less one. The short names must stay
// distinct once their dots are gone, since monthOf takes the first that matches.
constexpr std::array<MonthName, 12> kMonths { {
    { u"ม.ค.", u"มกราคม" },
    { u"ก.พ.", u"กุมภาพันธ์" },
    { u"มี.ค.", u"มีนาคม" },
    { u"เม.ย.", u"เมษายน" },
    { u"พ.ค.", u"พฤษภาคม" },
    { u"มิ.ย.", u"มิถุนายน" },
    { u"ก.ค.", u"กรกฎาคม" },
    { u"ส.ค.", u"สิงหาคม" },
    { u"ก.ย.", u"กันยายน" },
    { u"ต.ค.", u"ตุลาคม" },
    { u"พ.ย.", u"พฤศจิกายน" },
    { u"ธ.ค.", u"ธันวาคม" },
} };

// Takes its own copy of the text, so the caller's string keeps its dots and spaces.
QString withoutDots(QString text)
{
    return text.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
}

// The month (1 to 12) of a Thai month name, short or full, with or without its dots.
int monthOf(const QString& name)
{
    const QString bare = withoutDots(name);
    for (int m = 0; m < 12; ++m) {
        // The table's short names carry dots and so are stripped as well; the full names have
        // none. "ธ.ค.", "ธ ค" and "ธันวาคม" all give 12.
        if (bare == withoutDots(QString::fromUtf16(kMonths[size_t(m)].shortName))
            || bare == QString::fromUtf16(kMonths[size_t(m)].fullName))
            return m + 1;
    }
    // Zero is no month; parse turns it into Unreadable.
    return 0;
}

// Thai digits (๐ to ๙) as their ASCII digits; blanks of every kind as one space.
QString plain(const QString& text)
{
    // The patterns in parse match ASCII digits only, so this has to run first: "๑๗  ธ.ค. ๒๕๖๙"
    // becomes "17 ธ.ค. 2569".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x0E50 && c.unicode() <= 0x0E59)
            out.append(QChar(u'0' + (c.unicode() - 0x0E50)));
        else
            out.append(c);
    }
    return out.simplified();
}

} // namespace

// ---------------------------------------------------------------- dates

QString ThaiDate::format(const QDate& date)
{
    // An invalid date has month 0, which would index the table before its start.
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(QString::fromUtf16(kMonths[size_t(date.month() - 1)].shortName))
        .arg(date.year() + BuddhistEra::kOffset);
}

ThaiDate::Parsed ThaiDate::parse(const QString& text)
{
    using Kind = HolidayProblem::Kind;
    const QString t = plain(text);
    int day = 0, month = 0, year = 0;
    // The two separators need not be alike, and "พ.ศ." may stand before the year.
    const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})\\s*[/.-]\\s*(\\d{1,2})\\s*[/.-]\\s*(?:พ\\.?\\s*ศ\\.?\\s*)?(\\d{1,4})$"));
    // The month is matched lazily, so that an era mark after it is left to the optional group: "17
    // ธ.ค. พ.ศ. 2569" gives the month "ธ.ค.", where a greedy match would take "พ.ศ." into it.
    const QRegularExpression named(QStringLiteral("^(\\d{1,2})\\s*([^\\d\\s][^\\d]*?)\\s*(?:พ\\.?\\s*ศ\\.?\\s*)?(\\d{1,4})$"));
    if (const QRegularExpressionMatch m = numeric.match(t); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else if (const QRegularExpressionMatch n = named.match(t); n.hasMatch()) {
        day = n.captured(1).toInt();
        month = monthOf(n.captured(2));
        year = n.captured(3).toInt();
        if (month == 0)
            return { std::nullopt, { .kind = Kind::Unreadable } };
    } else {
        return { std::nullopt, { .kind = Kind::Unreadable } };
    }
    // A shortened year such as 69 is called unreadable here, before yearProblem can judge it as a
    // year of some era.
    if (year < 1000)
        return { std::nullopt, { .kind = Kind::Unreadable } };
    // The year is still the one typed. Checked first, it is also what gets reported when the day
    // is wrong too.
    if (const HolidayProblem problem = Holidays::yearProblem(year); problem.any())
        return { std::nullopt, problem };
    // The calendar check needs the Gregorian year, because leap years follow it: 29/2/2567 is 29
    // February 2024 and exists, 29/2/2568 falls in 2025 and does not.
    const QDate date(year - BuddhistEra::kOffset, month, day);
    if (!date.isValid() || month < 1 || month > 12)
        return { std::nullopt, { .kind = Kind::NoSuchDate, .day = day, .month = month, .year = year } };
    return { date, {} };
}

// ---------------------------------------------------------------- what is wrong, in Thai

QString Texts::holidayProblem(const HolidayProblem& problem)
{
    using Kind = HolidayProblem::Kind;
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::Unreadable:
        return QStringLiteral("อ่านวันที่ไม่ได้ ให้พิมพ์เช่น 17 ธ.ค. 2569 หรือ 17/12/2569 (ปีพุทธศักราช)");
    case Kind::GregorianYear:
        // The second number is the typed year moved to the Buddhist Era: 2026 suggests 2569.
        return QStringLiteral("ปี %1 ดูเหมือนเป็นปีคริสต์ศักราช ให้ใช้ปีพุทธศักราช เช่น %2")
            .arg(problem.year)
            .arg(problem.year + BuddhistEra::kOffset);
    case Kind::YearOutOfRange:
        return QStringLiteral("ปี พ.ศ. %1 อยู่นอกช่วงที่ใช้ได้ (พ.ศ. %2 ถึง %3)")
            .arg(problem.year)
            .arg(BuddhistEra::kFirstYear)
            .arg(BuddhistEra::kLastYear);
    case Kind::NoSuchDate:
        return QStringLiteral("ไม่มีวันที่ %1 เดือน %2 ปี %3 ในปฏิทิน").arg(problem.day).arg(problem.month).arg(problem.year);
    case Kind::EndsBeforeStart:
        return QStringLiteral("วันสุดท้าย (%1) มาก่อนวันแรก (%2)").arg(ThaiDate::format(problem.last), ThaiDate::format(problem.first));
    case Kind::TooMany:
        return QStringLiteral("วันหยุดมีได้ไม่เกิน %L1 รายการ").arg(Holidays::kMaxEntries);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks switches can point out a kind without a text.
    return {};
}

QString Texts::storedHolidayProblem(const QString& value, const HolidayProblem& problem)
{
    using Kind = HolidayProblem::Kind;
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::Unreadable:
        return QStringLiteral("วันหยุด \"%1\" อ่านไม่ได้").arg(value);
    case Kind::NoSuchDate:
        return QStringLiteral("วันหยุด \"%1\" มีวันที่ที่ไม่มีในปฏิทิน").arg(value);
    default:
        // Both arguments go in with one call, so a "%2" inside the stored value stays as it is and
        // does not get replaced by the message.
        return QStringLiteral("วันหยุด \"%1\": %2").arg(value, holidayProblem(problem));
    }
}

QString Texts::calendarRefusal(CalendarImport::Refusal refusal)
{
    switch (refusal) {
    case CalendarImport::Refusal::None:
        return {};
    case CalendarImport::Refusal::TooLarge:
        // Whole megabytes, rounded down by the integer division; %L1 writes the number in the
        // default locale's style.
        return QStringLiteral("ไฟล์ปฏิทินใหญ่เกินไป (เกิน %L1 MB) ไม่ได้นำเข้าสิ่งใด").arg(CalendarImport::kMaxBytes / (1024 * 1024));
    case CalendarImport::Refusal::NotACalendar:
        return QStringLiteral("ไฟล์นี้ไม่ใช่ปฏิทิน iCalendar (.ics) ไม่ได้นำเข้าสิ่งใด");
    }
    return {};
}

QString Texts::leftOut(CalendarImport::Left::Why why)
{
    using Why = CalendarImport::Left::Why;
    switch (why) {
    case Why::Cancelled: return QStringLiteral("ถูกยกเลิก");
    case Why::NoStart: return QStringLiteral("ไม่มีวันเริ่ม");
    case Why::HasTimeOfDay: return QStringLiteral("มีเวลาเริ่มและเลิก ไม่ใช่วันหยุดทั้งวัน");
    case Why::EndsBeforeStart: return QStringLiteral("วันสิ้นสุดมาก่อนวันเริ่ม");
    case Why::LongerThanAYear: return QStringLiteral("ยาวเกินหนึ่งปี");
    case Why::RepeatUnreadable: return QStringLiteral("อ่านการซ้ำของวันหยุดไม่ได้");
    case Why::OutsideYears:
        return QStringLiteral("อยู่นอกช่วงปี พ.ศ. %1 ถึง %2").arg(BuddhistEra::kFirstYear).arg(BuddhistEra::kLastYear);
    case Why::Over: return QStringLiteral("ผ่านไปแล้ว");
    }
    return {};
}

} // namespace orvana
