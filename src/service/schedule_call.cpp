/*
 * Checks a schedule that arrives as bus rows, converts it to and from the core's Schedule, and
 * derives a revision number from it. malformedSave() comes first: holidaysOf() and
 * putIntoSchedule() check nothing themselves and rely on rows that passed it. In the other
 * direction periodRowsOf(), shutdownRowOf() and dayOffRowsOf() read the Schedule into rows, and
 * scheduleRevision() hashes those same rows, so the revision covers exactly the fields the rows
 * carry.
 */
#include "service/schedule_call.h"
#include "texts/thai_date.h"

#include "core/schedule/period_table.h"
#include "core/schedule/schedule.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

namespace orvana {

namespace {

// The line and paragraph separators U+2028 and U+2029 are tested by their own categories, since
// Unicode does not class them as control characters although they break a line. Tabs and newlines
// fall under Other_Control.
bool hasControl(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return true;
    return false;
}

// An entry of the list, or nothing picked.
bool pickable(const QStringList& entries, const QString& text)
{
    return text.isEmpty() || entries.contains(text);
}

// The length counts UTF-16 units: 16 pass, 17 are refused. Whether the text is a number is not
// looked at, and an empty text passes. An empty result means no problem.
QString fieldProblem(const QString& what, int n, const QString& text)
{
    if (text.size() > kMaxFieldText)
        return QStringLiteral("%1 %2 is longer than %3 characters").arg(what).arg(n).arg(kMaxFieldText);
    if (hasControl(text))
        return QStringLiteral("%1 %2 holds a control character").arg(what).arg(n);
    return {};
}

} // namespace

// Stops at the first problem and names it, with rows counted from 1. The order matters: the number
// of rows is settled before they are indexed, and each date is parsed before the days off are
// judged together.
QString malformedSave(const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown, const bus::DayOffRows& holidays)
{
    // Built at the first call and kept, so later saves do not make the lists again.
    static const QStringList hours = hourEntries();
    static const QStringList minutes = minuteEntries();
    static const QStringList shutdownMinutes = shutdownMinuteEntries();
    // The loop below reads periods[0] to periods[kPeriods - 1] without a further check, so a
    // shorter list must not get past here.
    if (periods.size() != kPeriods)
        return QStringLiteral("%1 period rows, not %2").arg(periods.size()).arg(kPeriods);
    for (int p = 1; p <= kPeriods; ++p) {
        const bus::PeriodRow& row = periods[p - 1];
        if (!pickable(hours, row.hour))
            return QStringLiteral("the hour of period %1 is not an entry of its list").arg(p);
        if (!pickable(minutes, row.minute))
            return QStringLiteral("the minute of period %1 is not an entry of its list").arg(p);
        if (const QString problem = fieldProblem(QStringLiteral("the count of period"), p, row.count); !problem.isEmpty())
            return problem;
        if (const QString problem = fieldProblem(QStringLiteral("the length of period"), p, row.length); !problem.isEmpty())
            return problem;
        // One bit for each day of the week: 0x01 to 0x7F name at least one day, 0 names none, and
        // 0x80 and above set a bit that belongs to no day.
        if (row.days == 0 || row.days > 0x7F)
            return QStringLiteral("the days of period %1 are no days").arg(p);
    }
    if (!pickable(hours, shutdown.hour))
        return QStringLiteral("the shutdown hour is not an entry of its list");
    if (!pickable(shutdownMinutes, shutdown.minute))
        return QStringLiteral("the shutdown minute is not an entry of its list");
    if (shutdown.days == 0 || shutdown.days > 0x7F)
        return QStringLiteral("the shutdown's days are no days");
    // Checked before the loop, so an overlong list is refused without parsing its dates.
    if (holidays.size() > Holidays::kMaxEntries)
        return QStringLiteral("more than %1 days off").arg(Holidays::kMaxEntries);
    QList<DayOff> entries;
    for (qsizetype i = 0; i < holidays.size(); ++i) {
        const bus::DayOffRow& row = holidays[i];
        const QDate first = QDate::fromString(row.first, Qt::ISODate);
        const QDate last = QDate::fromString(row.last, Qt::ISODate);
        // The length is tested as well because Qt's ISO parser also takes a date with a time
        // behind it: "2025-03-01T08:00" gives a valid date but has 16 characters, not 10.
        if (!first.isValid() || !last.isValid() || row.first.size() != 10 || row.last.size() != 10)
            return QStringLiteral("day off %1: not an ISO date (YYYY-MM-DD)").arg(i + 1);
        if (row.name.size() > kMaxDayOffName)
            return QStringLiteral("day off %1: a name longer than %2 characters").arg(i + 1).arg(kMaxDayOffName);
        if (hasControl(row.name))
            return QStringLiteral("day off %1: a control character in its name").arg(i + 1);
        entries.append({ first, last, row.name });
    }
    // Rules that concern the entries as days off, not as text, are left to Holidays; it gets only
    // valid dates, because the loop has returned on any other.
    if (const HolidayProblem problem = Holidays::problem(entries); problem.any())
        return QStringLiteral("the days off: ") + Texts::holidayProblem(problem);
    return {};
}

// Expects rows that malformedSave() has accepted: a text that is no date would become an invalid
// QDate here without any report.
Holidays holidaysOf(const bus::DayOffRows& rows)
{
    QList<DayOff> entries;
    for (const bus::DayOffRow& row : rows)
        entries.append({ QDate::fromString(row.first, Qt::ISODate), QDate::fromString(row.last, Qt::ISODate), row.name });
    return Holidays::fromEntries(entries);
}

QString malformedPort(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (path.size() > kMaxPortPath)
        return QStringLiteral("a port path longer than %1 characters").arg(kMaxPortPath);
    // Judges the text alone and does not ask whether the device exists. "/dev/../etc/x" fails on
    // the "/../" in it and "/dev/.." on its end, while two dots inside a name, as in "/dev/a..b",
    // are allowed.
    if (hasControl(path) || !path.startsWith(QStringLiteral("/dev/")) || path.contains(QStringLiteral("/../"))
        || path.endsWith(QStringLiteral("/..")))
        return QStringLiteral("a port is a device under /dev/");
    return {};
}

// Periods count from 1 and rows from 0: period p lands in rows[p - 1], which is where
// putIntoSchedule() and malformedSave() look for it.
bus::PeriodRows periodRowsOf(const Schedule& schedule)
{
    bus::PeriodRows rows;
    for (int p = 1; p <= kPeriods; ++p) {
        const Schedule::Row& r = schedule.row(p);
        rows.append({ r.hour, r.minute, r.count, r.length, r.days.bits() });
    }
    return rows;
}

bus::ShutdownRow shutdownRowOf(const Schedule& schedule)
{
    const Schedule::Row& r = schedule.row(kShutdownSlot);
    return { r.hour, r.minute, schedule.shutdownSwitch(), r.days.bits() };
}

// Writes the dates in the same ISO form that holidaysOf() parses, so the rows can be turned back
// into the same days.
bus::DayOffRows dayOffRowsOf(const Holidays& holidays)
{
    bus::DayOffRows rows;
    for (const DayOff& e : holidays.entries())
        rows.append({ e.first.toString(Qt::ISODate), e.last.toString(Qt::ISODate), e.name });
    return rows;
}

void putIntoSchedule(Schedule& schedule, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                     const Holidays& holidays)
{
    // The second bound guards the index when fewer rows are given; the periods beyond them keep
    // what they had.
    for (int p = 1; p <= kPeriods && p <= periods.size(); ++p) {
        const bus::PeriodRow& row = periods[p - 1];
        schedule.setHour(p, row.hour);
        schedule.setMinute(p, row.minute);
        schedule.setCount(p, row.count);
        schedule.setLength(p, row.length);
        schedule.setDays(p, Days::fromBits(row.days));
    }
    // Switched off, the shutdown time shows "no", as the editor's switch leaves it.
    schedule.setShutdownSwitch(shutdown.on);
    schedule.setHour(kShutdownSlot, shutdown.on ? shutdown.hour : noText());
    schedule.setMinute(kShutdownSlot, shutdown.on ? shutdown.minute : noText());
    // The days are set whether the shutdown is on or off, so switching it off loses the time but
    // not the days.
    schedule.setDays(kShutdownSlot, Days::fromBits(shutdown.days));
    schedule.setHolidays(holidays);
}

// The order and the types of the fields written here are part of the result: a change to either
// gives the same schedule another revision.
quint64 scheduleRevision(const Schedule& schedule)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream puts its length before each text, so "1" followed by "23" and "12" followed by
    // "3" give different bytes.
    for (const bus::PeriodRow& r : periodRowsOf(schedule))
        out << r.hour << r.minute << r.count << r.length << r.days;
    const bus::ShutdownRow s = shutdownRowOf(schedule);
    out << s.hour << s.minute << s.on << s.days;
    for (const bus::DayOffRow& d : dayOffRowsOf(schedule.holidays()))
        out << d.first << d.last << d.name;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    quint64 revision = 0;
    // Takes the first 8 bytes of the digest, highest first: bytes 01 02 03 ... give 0x010203....
    // The cast to quint8 matters where char is signed, since a byte such as 0xFF would otherwise
    // widen to -1 and set all the higher bits.
    for (int i = 0; i < 8; ++i)
        revision = (revision << 8) | quint8(digest[i]);
    return revision;
}

} // namespace orvana
