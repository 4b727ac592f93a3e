#pragma once

#include "core/holidays/holidays.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace orvana {

// School and public-holiday calendars as they are published: iCalendar files (.ics), read and
// written with libical.
struct CalendarImport {
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kYearsAhead = 2; // how far repeating days off are taken

    // The whole file refused: nothing taken.
    enum class Refusal : quint8 {
        None,
        TooLarge,     // over kMaxBytes
        NotACalendar, // no iCalendar data in it
    };
    Refusal refusal = Refusal::None;
    // The days off it gives: all-day events, a repeating one once for each time it comes up to
    // two years after `today`.
    QList<DayOff> taken;
    // What it left out, and why: events with a time of day, cancelled ones, those over before
    // `today`, those without a day.
    struct Left {
        enum class Why : quint8 {
            Cancelled,
            NoStart,
            HasTimeOfDay,      // not a whole day
            EndsBeforeStart,
            LongerThanAYear,
            RepeatUnreadable,  // its rule of repetition
            OutsideYears,      // outside BuddhistEra::kFirstYear to kLastYear
            Over,              // every time it comes is before `today`
        };
        QString summary;
        Why why = Why::Cancelled;
    };
    QList<Left> left;

    bool ok() const { return refusal == Refusal::None; }
};

// Reads an .ics file's bytes (a byte order mark, CRLF or LF line ends and folded lines are all
// fine). Never throws, never aborts, whatever the bytes.
CalendarImport importCalendar(const QByteArray& bytes, const QDate& today);

// The days off as an .ics file: one all-day event each, stamped `now`.
QByteArray exportCalendar(const QList<DayOff>& entries, const QDateTime& now);

} // namespace orvana
