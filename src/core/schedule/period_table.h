#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <array>

namespace orvana {

constexpr int kPeriods = 24;       // periods 1 .. 24
constexpr int kShutdownSlot = 25;  // index of the shutdown time

// Store sections: hours and minutes are written under "Time" and read under "TIME" (the same
// section, since names match without regard to case).
namespace Section {
inline QString timeWrite() { return QStringLiteral("Time"); }
inline QString timeRead() { return QStringLiteral("TIME"); }
inline QString number() { return QStringLiteral("Number"); }
inline QString sond() { return QStringLiteral("sond"); }
// The days of the week each time comes on: written and read under "Days", beside the others.
inline QString days() { return QStringLiteral("Days"); }
}

// Store keys of index n (1 .. 25; there is no length key for 25). A days key is written only
// where its time does not come every day, or where the store already holds it: a store that
// never chose days keeps exactly the keys and bytes it had.
namespace Key {
inline QString hour(int n) { return QStringLiteral("h%1").arg(n); }
inline QString minute(int n) { return QStringLiteral("m%1").arg(n); }
inline QString count(int n) { return QStringLiteral("number%1").arg(n); }
inline QString length(int n) { return QStringLiteral("sond%1").arg(n); }
inline QString days(int n) { return QStringLiteral("days%1").arg(n); }
}

// Control names of one row of the schedule (the design's names).
struct PeriodNames {
    int period;
    const char* hourSelector;   // Combo1 ..
    const char* minuteSelector; // Combo25 ..
    const char* countField;     // Text13 ..
    const char* lengthField;    // Text14 ..
    const char* boardSlot;      // Label3 ..
};

// Rows 1 .. 24 (index 0 is period 1).
const std::array<PeriodNames, kPeriods>& periodNames();
inline const PeriodNames& periodNames(int period) { return periodNames()[size_t(period - 1)]; }

// The entries of the selectors.
QStringList hourEntries();           // "0" .. "23", "no"
QStringList minuteEntries();         // "00" .. "59"
QStringList shutdownMinuteEntries(); // "00" .. "59", "no"

// The text of "not in use" on the board.
inline QString notInUseText() { return QStringLiteral(" ไม่ใช้งาน "); }
inline QString noText() { return QStringLiteral("no"); }

// What a pick-only list shows when `text` is put into it: that entry, or nothing.
inline QString pickedEntry(const QStringList& entries, const QString& text)
{
    return entries.contains(text) ? text : QString();
}

// Whether a period is in use, by the text its hour selector shows: neither "no" nor nothing.
inline bool hourInUse(const QString& shownHour)
{
    return !(shownHour == noText() || shownHour.isEmpty());
}

// A time of day as compared everywhere: hour without leading zero, two-digit minute and
// second, colons between, whatever the locale ("8:05:00", "0:00:00", "13:30:07").
QString timeText(const QTime& time);

// A board slot's text: hour, ":", minute, ":", "00", joined as they are.
inline QString slotText(const QString& hour, const QString& minute)
{
    return hour + QLatin1Char(':') + minute + QStringLiteral(":00");
}

// The schedule written on the very first start.
struct DefaultPeriod {
    QString hour, minute, count, length;
};
DefaultPeriod defaultPeriod(int period); // 1 .. 24
// h25, m25, number25 of the default schedule.
inline QString defaultShutdownHour() { return noText(); }
inline QString defaultShutdownMinute() { return noText(); }
inline QString defaultShutdownSwitch() { return QStringLiteral("0"); }

} // namespace orvana
