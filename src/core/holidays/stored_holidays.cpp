#include "core/holidays/stored_holidays.h"

namespace orvana {

StoredHolidays readStoredHolidays(SettingsStore& store)
{
    StoredHolidays result;
    QList<DayOff> entries;
    const QString section = Holidays::storeSection();
    // Every key is looked at, not only up to the first gap: a hand edit may leave one out.
    for (int n = 1; n <= Holidays::kMaxEntries; ++n) {
        const QString key = Holidays::storeKey(n);
        const QString value = store.get(section, key);
        if (value.trimmed().isEmpty())
            continue;
        const Holidays::Parsed parsed = Holidays::parseStoreText(value);
        if (parsed.entry)
            entries.append(*parsed.entry);
        else
            result.faults.append({ key, value, parsed.error });
    }
    result.holidays = Holidays::fromEntries(entries);
    return result;
}

QList<SettingsStore::Entry> holidayEntries(const Holidays& holidays, SettingsStore& store)
{
    QList<SettingsStore::Entry> entries;
    const QString section = Holidays::storeSection();
    int n = 1;
    for (const DayOff& e : holidays.entries())
        entries.append({ section, Holidays::storeKey(n++), Holidays::storeText(e) });
    for (; n <= Holidays::kMaxEntries; ++n) {
        const QString key = Holidays::storeKey(n);
        if (store.contains(section, key) && !store.get(section, key).isEmpty())
            entries.append({ section, key, QString() });
    }
    return entries;
}

} // namespace orvana
