#pragma once

#include "core/holidays/holidays.h"
#include "core/schedule/days.h"
#include "core/schedule/period_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <array>
#include <optional>

namespace orvana {

// The ring cycle one second starts. However many periods share the second, it is one cycle:
// the clock matches them in period order and each match overwrites the count and length of
// the one before, so the cycle takes those of the last.
struct BellsAt {
    QList<int> periods;      // whose bell time the second is, in period order; empty: no bell
    int period = 0;          // whose count and length the cycle takes (the last of them)
    qint16 count = 0;        // as the ring cycle takes them (ringNumber)
    qint16 length = 0;
    bool holdsClock = false; // period 1 is among them: the clock stands until the cycle has folded away

    bool any() const { return !periods.isEmpty(); }
    // Whether the cycle switches the bell on for a second or more. A count or length below 1
    // pops the window up and rings nothing (a length of 0 switches the line on and off within
    // one tick); the save switches such a period off.
    bool rings() const { return count >= 1 && length >= 1; }
    // Seconds from the bell time to the ring tick that ends the cycle: count × (length + 1),
    // or 1 for a cycle that rings nothing (it ends at its first tick).
    qint64 cycleSeconds() const;
};

// A bell to come: the second it comes in and the ring cycle it starts.
struct NextBell {
    QDateTime at;  // that second, in the time zone of the instant asked about
    QString time;  // its clock text ("8:00:00")
    BellsAt bells;
};

// A count or length text as the ring cycle takes it: its leading number rounded half to even
// (FieldNumber), or -1 when that does not fit 16 bits, which the cycle refuses to ring.
qint16 ringNumber(const QString& text);

// The time of day whose clock text (TimeText) is `text`, if there is one: "8:00:00" is 8:00:00;
// "08:00:00", "9::00", "no:no:00" and " ไม่ใช้งาน " are no clock texts and never come.
std::optional<QTime> clockTimeOf(const QString& text);

// The schedule as the clock uses it at one moment, and the questions it answers. The one place
// where a bell time meets the clock: the clock tick, the catch-up of late bells and every face
// (a window, orvanactl) ask here.
//
// The rule: a period's bell comes in the second whose clock text equals its board text,
// character for character, on the days of the week it was given; the shutdown time likewise,
// with the text built from its hour and minute. A second belongs to the day of its own date:
// a bell at 23:59:59 and one at 0:00:00 come on the days each of them was given. The count and
// length are the texts the clock would read at that moment (the editor's, saved or not, while
// the program runs).
//
// Built from the live schedule (Schedule::bellTimes) or from the store alone
// (readStoredSchedule). A value: cheap to copy, safe to hand to another thread.
class BellTimes {
public:
    struct Period {
        QString boardText; // the period's firing key: "8:00:00", or " ไม่ใช้งาน " when not in use
        QString count;
        QString length;
        Days days;         // the days its bell comes on (the board's, as saved)
    };

    BellTimes(); // nothing in use, no shutdown time
    BellTimes(const std::array<Period, kPeriods>& periods, const QString& shutdownTime,
              Days shutdownDays = Days::everyDay());

    const Period& period(int p) const { return m_periods[size_t(p - 1)]; }
    // The shutdown time as compared: hour ":" minute ":00" ("no:no:00" when switched off).
    const QString& shutdownTime() const { return m_shutdownTime; }
    Days shutdownDays() const { return m_shutdownDays; }
    // The days off: on them no bell time rings (late or not); the shutdown keeps its own days.
    const Holidays& holidays() const { return m_holidays; }
    void setHolidays(const Holidays& holidays) { m_holidays = holidays; }
    bool isDayOff(const QDate& date) const { return m_holidays.isDayOff(date); }

    // ---- one second, by its clock text (timeText of the second's local time) and the day of
    //      the week of its local date (QDate::dayOfWeek: 1 Monday ... 7 Sunday)
    // The ring cycle this second starts (none when no board text of a period given that day
    // equals the clock text).
    BellsAt bellsAt(const QString& clockText, int dayOfWeek) const;
    // The same on a date: none on a day off.
    BellsAt bellsOn(const QString& clockText, const QDate& date) const
    {
        return isDayOff(date) ? BellsAt {} : bellsAt(clockText, date.dayOfWeek());
    }
    BellsAt bellsAt(const QDateTime& second) const { return bellsOn(timeText(second.time()), second.date()); }
    bool isShutdownTime(const QString& clockText, int dayOfWeek) const
    {
        return clockText == m_shutdownTime && m_shutdownDays.contains(dayOfWeek);
    }

    // ---- the days ahead
    // The first bell that rings after the whole second of `after` (a later second, never that
    // one), in the time zone of `after`: the first second whose clock text starts a cycle that
    // rings (BellsAt::rings), and which the clock sees. The clock does not see the seconds in
    // which period 1's cycle holds it (from its bell time to the end of its cycle): a bell or
    // shutdown time there never comes. For that the question looks back a day, as if the
    // clock had run through it. Days off are passed over. None when no bell can ring (none in
    // use, or none of them a clock text, or none with a count and length that ring), looking
    // eight days ahead (so that each day of the week comes at least once, even across a change
    // of the zone's offset), and on over days off for up to two years.
    std::optional<NextBell> nextBell(const QDateTime& after) const;
    // The first shutdown time after the whole second of `after` that the clock sees; none when
    // the shutdown time is no clock text (switched off, or "no" in its hour or minute).
    std::optional<QDateTime> nextShutdown(const QDateTime& after) const;

private:
    std::array<Period, kPeriods> m_periods;
    QString m_shutdownTime;
    Days m_shutdownDays;
    Holidays m_holidays;
};

} // namespace orvana
