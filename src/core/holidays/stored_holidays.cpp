#include "core/holidays/stored_holidays.h"

#include <algorithm>

namespace orvana {

StoredHolidays readStoredHolidays(SettingsStore& store)
{
    StoredHolidays result;
    QList<DayOff> entries;
    const QString section = Holidays::storeSection();
    // Every key of the section, in the order of their numbers, not only up to the first gap:
    // a hand edit may leave one out.
    QList<std::pair<int, QString>> numbered;
    for (const QString& key : store.keys(section)) {
        bool ok = false;
        const int n = key.startsWith(QStringLiteral("holiday"), Qt::CaseInsensitive) ? key.mid(7).toInt(&ok) : 0;
        if (ok && n >= 1 && n <= Holidays::kMaxEntries && key.mid(7) == QString::number(n))
            numbered.append({ n, key });
    }
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [n, key] : std::as_const(numbered)) {
        const QString value = store.get(section, key);
        if (value.trimmed().isEmpty())
            continue;
        const Holidays::Parsed parsed = Holidays::parseStoreText(value);
        if (parsed.entry)
            entries.append(*parsed.entry);
        else
            result.faults.append({ key, value, parsed.problem });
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
    // Every other key of the section that holds an entry is emptied (spelled as it stands).
    for (const QString& key : store.keys(section)) {
        bool taken = false;
        for (const SettingsStore::Entry& e : std::as_const(entries))
            taken = taken || e.key.compare(key, Qt::CaseInsensitive) == 0;
        if (!taken && !store.get(section, key).isEmpty())
            entries.append({ section, key, QString() });
    }
    return entries;
}

} // namespace orvana
