/*
 * Works out, from a settings store alone, the schedule that the clock would go by. The read status
 * comes first, since an unreadable store ends the work there. Then startRecorded decides whether
 * the rows are filled with the default schedule or with the stored texts. From those rows come the
 * board periods, the list of values that cannot be used, and the shutdown time, and the bell times
 * are built last out of these and the days off. The rows keep the texts as they were stored;
 * corrections go only into what is derived from them.
 */
#include "core/schedule/stored_schedule.h"

#include "core/holidays/stored_holidays.h"

namespace orvana {

// One key is enough, so a store that holds nothing but a days value already counts as started and
// gets no default schedule. The length key is asked for only up to kPeriods, because the shutdown
// slot has none.
bool startRecorded(SettingsStore& store)
{
    if (store.contains(firstStartSection(), firstStartKey()))
        return true;
    for (int n = 1; n <= kShutdownSlot; ++n) {
        if (store.contains(Section::timeRead(), Key::hour(n)) || store.contains(Section::timeRead(), Key::minute(n))
            || store.contains(Section::number(), Key::count(n))
            || (n <= kPeriods && store.contains(Section::sond(), Key::length(n)))
            || store.contains(Section::days(), Key::days(n)))
            return true;
    }
    return false;
}

StoredSchedule readStoredSchedule(SettingsStore& store)
{
    StoredSchedule s;
    s.read = store.readStatus();
    // Leaves startPending false and the rows, faults and times at their initial values, so a
    // caller must look at `read` before it makes anything of the rest.
    if (!s.read.ok())
        return s; // the program rings nothing from a store it cannot read, and neither is anything told here

    s.startPending = !startRecorded(store);
    if (s.startPending) {
        for (int p = 1; p <= kPeriods; ++p) {
            const DefaultPeriod d = defaultPeriod(p);
            s.rows[size_t(p - 1)] = { d.hour, d.minute, d.count, d.length, {}, Days::everyDay() };
        }
        // The third value is the count, which for this slot is the shutdown switch.
        s.rows[kShutdownSlot - 1] = { defaultShutdownHour(), defaultShutdownMinute(), defaultShutdownSwitch(), {}, {},
                                      Days::everyDay() };
    } else {
        for (int n = 1; n <= kShutdownSlot; ++n)
            s.rows[size_t(n - 1)].hour = store.get(Section::timeRead(), Key::hour(n));
        for (int n = 1; n <= kShutdownSlot; ++n)
            s.rows[size_t(n - 1)].minute = store.get(Section::timeRead(), Key::minute(n));
        for (int n = 1; n <= kShutdownSlot; ++n)
            s.rows[size_t(n - 1)].count = store.get(Section::number(), Key::count(n));
        for (int p = 1; p <= kPeriods; ++p)
            s.rows[size_t(p - 1)].length = store.get(Section::sond(), Key::length(p));
    }
    // Days are read whether or not a start is recorded: the first start writes none, and
    // leaves any it finds.
    for (int n = 1; n <= kShutdownSlot; ++n) {
        StoredSchedule::Row& row = s.rows[size_t(n - 1)];
        // The text is kept beside the parsed days because value_or hides a failed parse; the check
        // near the end needs the text to report it.
        row.daysText = store.get(Section::days(), Key::days(n));
        row.days = Days::fromStoreText(row.daysText).value_or(Days::everyDay());
    }

    static const QStringList hours = hourEntries();
    static const QStringList minutes = minuteEntries();
    static const QStringList shutdownMinutes = shutdownMinuteEntries();
    // Faults are kept in the order of the calls, so the order of the loops below is the order
    // promised for the list.
    const auto fault = [&](StoredFault::Kind kind, int slot, const QString& section, const QString& key,
                           const QString& value, std::optional<CannotRingNumber> number = std::nullopt) {
        s.faults.append({ kind, slot, section, key, value, number });
    };

    // The board, as the start renders it: the text from the stored hour and minute,
    // in use by the hour its selector shows.
    std::array<BellTimes::Period, kPeriods> periods;
    for (int p = 1; p <= kPeriods; ++p) {
        const StoredSchedule::Row& row = s.row(p);
        // An hour of "24" is none of the entries, so the period is not in use: it gets the
        // not-in-use text and is reported for its hour, while its minute, count and length go
        // unchecked.
        const bool inUse = hourInUse(pickedEntry(hours, row.hour));
        s.inUse[size_t(p - 1)] = inUse;
        // The stored texts go onto the board unpicked: hour "8" with minute "5" stays in use with
        // that minute, and the minute is reported below because the entries have two digits.
        periods[size_t(p - 1)] = { inUse ? slotText(row.hour, row.minute) : notInUseText(), row.count, row.length,
                                   row.days };
    }

    // What the program cannot use, in key order.
    for (int p = 1; p <= kPeriods; ++p) {
        const QString& hour = s.row(p).hour;
        // Hours are read through timeRead but reported under timeWrite, the section the program
        // writes them to. An empty hour is no fault.
        if (!hour.isEmpty() && !hours.contains(hour))
            fault(StoredFault::Kind::Hour, p, Section::timeWrite(), Key::hour(p), hour);
    }
    for (int p = 1; p <= kPeriods; ++p) {
        if (s.isInUse(p) && !minutes.contains(s.row(p).minute))
            fault(StoredFault::Kind::Minute, p, Section::timeWrite(), Key::minute(p), s.row(p).minute);
    }
    for (int p = 1; p <= kPeriods; ++p) {
        if (!s.isInUse(p))
            continue;
        if (const std::optional<CannotRingNumber> why = cannotRingNumber(s.row(p).count))
            fault(StoredFault::Kind::Count, p, Section::number(), Key::count(p), s.row(p).count, why);
    }
    for (int p = 1; p <= kPeriods; ++p) {
        if (!s.isInUse(p))
            continue;
        if (const std::optional<CannotRingNumber> why = cannotRingNumber(s.row(p).length))
            fault(StoredFault::Kind::Length, p, Section::sond(), Key::length(p), s.row(p).length, why);
    }

    // The shutdown: "1" switches it on, anything else leaves it off, and off its time is "no".
    const StoredSchedule::Row& shutdown = s.row(kShutdownSlot);
    s.shutdownSwitch = shutdown.count == QStringLiteral("1");
    // "0" and an empty value are ordinary ways of being off; a value such as "yes" is off too, but
    // reported.
    if (!shutdown.count.isEmpty() && !s.shutdownSwitch && shutdown.count != QStringLiteral("0"))
        fault(StoredFault::Kind::ShutdownSwitch, kShutdownSlot, Section::number(), Key::count(kShutdownSlot),
              shutdown.count);
    QString shutdownTime = slotText(noText(), noText());
    if (s.shutdownSwitch) {
        if (!hours.contains(shutdown.hour))
            fault(StoredFault::Kind::ShutdownHour, kShutdownSlot, Section::timeWrite(), Key::hour(kShutdownSlot),
                  shutdown.hour);
        if (!shutdownMinutes.contains(shutdown.minute))
            fault(StoredFault::Kind::ShutdownMinute, kShutdownSlot, Section::timeWrite(), Key::minute(kShutdownSlot),
                  shutdown.minute);
        // Unlike a period's text, the shutdown time is made of picked entries, as the editor's row
        // would hold it.
        shutdownTime = slotText(pickedEntry(hours, shutdown.hour), pickedEntry(shutdownMinutes, shutdown.minute));
    }
    for (int n = 1; n <= kShutdownSlot; ++n) {
        const QString& text = s.row(n).daysText;
        if (!Days::fromStoreText(text))
            fault(StoredFault::Kind::Days, n, Section::days(), Key::days(n), text);
    }

    s.times = BellTimes(periods, shutdownTime, shutdown.days);
    // Only the days off are taken from this read; entries that are no day off have no kind in
    // StoredFault.
    s.times.setHolidays(readStoredHolidays(store).holidays);
    return s;
}

} // namespace orvana
