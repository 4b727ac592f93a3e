#pragma once

#include "core/holidays/holidays.h"
#include "core/ports/settings_store.h"

#include <QList>
#include <QString>

namespace orvana {

// The days off as the store keeps them (section "Holidays", keys "holiday1" to "holiday1000",
// each one entry; see Holidays::storeText). A store without them has no days off.
struct StoredHolidays {
    Holidays holidays;
    // Entries that could not be read: dropped, each with its key, its value and why.
    struct Fault {
        QString key;
        QString value;
        HolidayProblem problem;
        bool operator==(const Fault&) const = default;
    };
    QList<Fault> faults;
};

// Reads only.
StoredHolidays readStoredHolidays(SettingsStore& store);

// What a save writes for `holidays`: one key each from "holiday1" on, and an empty value for
// each key after them that the store holds, so that no entry of an earlier list survives.
QList<SettingsStore::Entry> holidayEntries(const Holidays& holidays, SettingsStore& store);

} // namespace orvana
