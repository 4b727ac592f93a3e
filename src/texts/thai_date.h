#pragma once

#include "core/holidays/holidays.h"
#include "core/holidays/ical_calendar.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orvana {

// Dates as Thai users read and write them: the year of the Buddhist Era and the months' short
// Thai names, "17 ธ.ค. 2569". Qt's Thai locale prints and reads Gregorian years, so the
// conversion is done here.
namespace ThaiDate {
QString format(const QDate& date); // "17 ธ.ค. 2569"; empty for an invalid date

struct Parsed {
    std::optional<QDate> date;
    HolidayProblem problem; // why not (none when `date` is set): Unreadable, a year's, NoSuchDate
};
// Reads "17 ธ.ค. 2569", "17 ธันวาคม 2569", "17/12/2569" or "17-12-2569" (day, month, BE year),
// in Thai or ASCII digits. A year below 2400 is refused as one of the Common Era; years outside
// the Buddhist Era's allowed ones and dates that do not exist (30 February) are refused.
Parsed parse(const QString& text);
} // namespace ThaiDate

namespace Texts {
// What is wrong with a date, a day off or a list of them (empty for none).
QString holidayProblem(const HolidayProblem& problem);
// The same for an entry of the store, with its value: "วันหยุด "…" อ่านไม่ได้".
QString storedHolidayProblem(const QString& value, const HolidayProblem& problem);
// Why a calendar file was refused whole (empty for none), and why one of its events was left out.
QString calendarRefusal(CalendarImport::Refusal refusal);
QString leftOut(CalendarImport::Left::Why why);
} // namespace Texts

} // namespace orvana
