#pragma once

#include "core/ports/settings_store.h"
#include "core/schedule/bell_times.h"
#include "core/schedule/field_number.h"
#include "core/schedule/period_table.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace orvana {

// How the first start is recorded: this key, or any of the schedule's own keys, in the store.
inline QString firstStartSection() { return QStringLiteral("Orvana"); }
inline QString firstStartKey() { return QStringLiteral("FirstStart"); }
// Whether the store records a start: the program's first start writes the default schedule
// only where it does not. Reads only.
bool startRecorded(SettingsStore& store);

// A stored value the program cannot use as it stands (a hand edit, or a damaged store): each
// is a value the program itself never writes, and says what the program makes of it.
struct StoredFault {
    enum class Kind {
        Hour,           // h1 .. h24 neither empty, "no" nor "0" .. "23": the period is not in use
        Minute,         // m1 .. m24 of a period in use not "00" .. "59": its bell never rings
        Count,          // number1 .. number24 of a period in use cannot ring (see `number`)
        Length,         // sond1 .. sond24 of a period in use cannot ring (see `number`)
        ShutdownSwitch, // number25 neither empty, "0" nor "1": the shutdown is off
        ShutdownHour,   // h25, with the shutdown on, neither "no" nor "0" .. "23": no shutdown time
        ShutdownMinute, // m25, with the shutdown on, neither "no" nor "00" .. "59": no shutdown time
        Days,           // days1 .. days25 neither empty nor days (Days::fromStoreText): every day
    };
    Kind kind;
    int slot;        // the period (1 .. 24), or kShutdownSlot
    QString section; // as the program writes it: "Time", "Number", "sond", "Days"
    QString key;
    QString value;   // as stored
    std::optional<CannotRingNumber> number; // for a count or length: why it cannot ring
};

// The schedule as the program would hold it once started, read from the store alone and
// writing nothing to it: for a reader with no running program (orvanactl). The same rules as
// the program's start: where no start is recorded, the default schedule its first
// start would write; each period's board text from the stored hour and minute, in use by the
// hour its selector would show; the shutdown time following its switch.
struct StoredSchedule {
    // Each period's texts as stored (the default schedule's when no start is recorded); index
    // kShutdownSlot - 1 holds h25, m25, number25 (its switch) and days25, and no length. `days`
    // is the days the time comes on: those stored, or every day (none stored, or no days).
    struct Row {
        QString hour;
        QString minute;
        QString count;
        QString length;
        QString daysText;
        orvana::Days days;
    };

    StoreStatus read;          // not ok: the store cannot be read, and nothing below rings
    bool startPending = false; // no start recorded: what follows is the default schedule
    std::array<Row, kShutdownSlot> rows;
    std::array<bool, kPeriods> inUse {};
    bool shutdownSwitch = false;
    BellTimes times;           // what the clock would compare and hand on
    QList<StoredFault> faults; // in key order: hours, minutes, counts, lengths, the shutdown, days

    const Row& row(int n) const { return rows[size_t(n - 1)]; }
    bool isInUse(int period) const { return inUse[size_t(period - 1)]; }
};

// Reads the stored schedule with `get` and `contains` only.
StoredSchedule readStoredSchedule(SettingsStore& store);

} // namespace orvana
