/*
 * Turns iCalendar text into days off and days off back into iCalendar text, with libical doing the
 * parsing and writing. On import, the bytes pass a few cheap checks, then each calendar found is
 * read event by event; a repeating event is unrolled into start dates, and each start becomes a
 * range of whole days. An event that yields no range is listed with one reason instead. Both
 * directions convert between the exclusive end date of the format and the inclusive last day used
 * here, and both first switch off libical's aborting.
 */
#include "core/holidays/ical_calendar.h"

#include <libical/ical.h>

#include <QSet>

#include <memory>
#include <mutex>

namespace orvana {

namespace {

// Occurrences of one repeating event looked at, at most: a rule that never reaches the years
// ahead (or repeats every second) ends there.
constexpr int kMaxOccurrences = 20'000;
// A single day off longer than this is no holiday but a mistake in the calendar.
constexpr int kMaxDaysLong = 366;

// Freeing a component frees its children too, so only the root is held this way; events and
// properties reached through it are borrowed pointers.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// libical aborts on its own errors unless told not to; a calendar from outside must never end
// the program.
void neverAbort()
{
    // The setting belongs to the whole library, not to one parse, so setting it once is enough,
    // and call_once keeps simultaneous first calls apart.
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// Drops the time of day and the zone. A null time has zero for year, month and day, which gives an
// invalid QDate.
QDate dateOf(const icaltimetype& t)
{
    return QDate(t.year, t.month, t.day);
}

// The is_date mark makes libical treat and write the value as a plain date without a time.
icaltimetype icalDate(const QDate& d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    t.is_date = 1;
    return t;
}

// In the Common Era this is 2000 to 2100, both included.
bool inYears(const QDate& d)
{
    const int be = d.year() + BuddhistEra::kOffset;
    return be >= BuddhistEra::kFirstYear && be <= BuddhistEra::kLastYear;
}

// Reads the events of one calendar.
void readEvents(icalcomponent* calendar, const QDate& today, CalendarImport& result)
{
    // Limits only repeating events; a single event further ahead is still taken if its years are
    // allowed.
    const QDate until = today.addYears(CalendarImport::kYearsAhead);
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const char* rawSummary = icalcomponent_get_summary(event);
        const QString summary = rawSummary ? QString::fromUtf8(rawSummary).simplified() : QString();
        const auto leave = [&](CalendarImport::Left::Why why) { result.left.append({ summary, why }); };
        using Why = CalendarImport::Left::Why;

        // The checks run in a fixed order and the first that fails names the reason, so a
        // cancelled event without a start is reported as cancelled.
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
            leave(Why::Cancelled);
            continue;
        }
        const icaltimetype start = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start) || !dateOf(start).isValid()) {
            leave(Why::NoStart);
            continue;
        }
        if (!start.is_date) {
            leave(Why::HasTimeOfDay);
            continue;
        }
        const QDate first = dateOf(start);
        // An all-day event ends before its end date (RFC 5545); without one it is a single day.
        qint64 days = 1;
        const icaltimetype end = icalcomponent_get_dtend(event);
        // From 20 March to an end date of 23 March is 3 days: the 20th, 21st and 22nd. An end
        // equal to the start gives 0, which is raised to 1.
        if (!icaltime_is_null_time(end) && dateOf(end).isValid())
            days = std::max<qint64>(1, first.daysTo(dateOf(end)));
        // Needs its own test, because the raising to 1 above has already hidden a negative length.
        if (!icaltime_is_null_time(end) && dateOf(end).isValid() && dateOf(end) < first) {
            leave(Why::EndsBeforeStart);
            continue;
        }
        if (days > kMaxDaysLong) {
            leave(Why::LongerThanAYear);
            continue;
        }

        QList<QDate> starts;
        bool pastOnly = false, outOfYears = false;
        icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        if (!rule) {
            starts.append(first);
        } else {
            const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
            std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(recurrence, start));
            if (!it) {
                leave(Why::RepeatUnreadable);
                continue;
            }
            // Without a count, start near today rather than walking from a first date long ago.
            if (recurrence.count == 0 && first < today.addDays(-days))
                icalrecur_iterator_set_start(it.get(), icalDate(today.addDays(-days)));
            QSet<QDate> excluded;
            for (icalproperty* ex = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); ex;
                 ex = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
                excluded.insert(dateOf(icalproperty_get_exdate(ex)));
            QDate previous;
            for (int n = 0; n < kMaxOccurrences; ++n) {
                const icaltimetype next = icalrecur_iterator_next(it.get());
                if (icaltime_is_null_time(next))
                    break;
                const QDate d = dateOf(next);
                // Occurrences come in rising order, so nothing after this one can fall within the
                // limit.
                if (!d.isValid() || d > until)
                    break;
                // A rule that repeats within a day gives the same date several times in a row; one
                // is enough. Skipped dates still use up the occurrence limit.
                if (d == previous || excluded.contains(d))
                    continue;
                previous = d;
                starts.append(d);
            }
            if (starts.isEmpty())
                pastOnly = true;
        }

        qsizetype takenBefore = result.taken.size();
        for (const QDate& s : std::as_const(starts)) {
            // Inclusive last day: 3 days from the 20th end on the 22nd.
            const QDate last = s.addDays(days - 1);
            // Compares the last day, not the first, so a run that ends today is still taken.
            if (last < today) {
                pastOnly = true;
                continue;
            }
            if (!inYears(s) || !inYears(last)) {
                outOfYears = true;
                continue;
            }
            result.taken.append({ s, last, summary });
        }
        // One occurrence taken is enough to keep the event off the list of those left out. If none
        // was, being outside the years outranks being over.
        if (result.taken.size() == takenBefore) {
            if (outOfYears)
                leave(Why::OutsideYears);
            else if (pastOnly)
                leave(Why::Over);
        }
    }
}

} // namespace

CalendarImport importCalendar(const QByteArray& bytes, const QDate& today)
{
    CalendarImport result;
    // Tested before the copy is changed or parsed, so oversized input costs next to nothing.
    if (bytes.size() > CalendarImport::kMaxBytes) {
        result.refusal = CalendarImport::Refusal::TooLarge;
        return result;
    }
    QByteArray text = bytes;
    // A UTF-8 byte order mark would otherwise stand in front of the first BEGIN line.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text.truncate(nul); // the parser reads up to the first NUL anyway
    if (!text.contains("BEGIN:VCALENDAR")) {
        result.refusal = CalendarImport::Refusal::NotACalendar;
        return result;
    }

    neverAbort();
    const Component root(icalparser_parse_string(text.constData()));
    if (!root) {
        result.refusal = CalendarImport::Refusal::NotACalendar;
        return result;
    }
    bool anyCalendar = false;
    // A single calendar comes back as the root itself; several come back as children of a wrapper
    // component, so both shapes are handled.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        anyCalendar = true;
        readEvents(root.get(), today, result);
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
            anyCalendar = true;
            readEvents(c, today, result);
        }
    }
    if (!anyCalendar) {
        result.refusal = CalendarImport::Refusal::NotACalendar;
        result.taken.clear();
        result.left.clear();
    }
    return result;
}

// Properties added to a component, and events added to the calendar, pass into their parent's
// ownership, so freeing the calendar at the end frees them all.
QByteArray exportCalendar(const QList<DayOff>& entries, const QDateTime& now)
{
    neverAbort();
    const Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Orvana//Holidays//TH"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype stamp = icaltime_from_timet_with_zone(time_t(now.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    for (const DayOff& e : entries) {
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        // Built from the dates alone, so exporting the same run again gives the same identifier,
        // even after its name has changed.
        const QByteArray uid = (e.first.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
                                + e.last.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("@orvana"))
                                   .toUtf8();
        icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(icalDate(e.first)));
        // The end date is exclusive, so a run of 20 to 22 March is written as ending on the 23rd;
        // the import takes that day off again.
        icalcomponent_add_property(event, icalproperty_new_dtend(icalDate(e.last.addDays(1))));
        if (!e.name.isEmpty())
            icalcomponent_add_property(event, icalproperty_new_summary(e.name.toUtf8().constData()));
        // Marks the day as not taking up time, so calendar programs do not show its owner as busy.
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(calendar.get(), event);
    }
    // The _r variant hands the buffer to the caller: it is copied into the QByteArray first and
    // then given back to libical's own free function.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

} // namespace orvana
