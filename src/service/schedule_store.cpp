/*
 * Keeps settings as a plain list of entries in memory and writes a schedule's bus rows into it
 * under the keys of a stored schedule. save() only appends, so one key can occur several times;
 * get() makes the latest entry count by searching from the end. Section and key names match
 * without regard to case, and the readers must all go through sameName() to agree on that.
 */
#include "service/schedule_store.h"

#include "core/holidays/holidays.h"
#include "core/schedule/days.h"
#include "core/schedule/period_table.h"
#include "core/schedule/stored_schedule.h"

namespace orvana::bus {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// With "7" saved first and "8" later under the same key, the backward search meets "8" first. A
// missing key gives an empty text, as does an entry with an empty value; contains() tells the two
// apart.
QString MemoryStore::get(const QString& section, const QString& key)
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (sameName(it->section, section) && sameName(it->key, key))
            return it->value;
    return {};
}

bool MemoryStore::contains(const QString& section, const QString& key)
{
    for (const Entry& e : m_entries)
        if (sameName(e.section, section) && sameName(e.key, key))
            return true;
    return false;
}

// A key saved repeatedly is listed once, in its first spelling and at its first place.
QStringList MemoryStore::keys(const QString& section)
{
    QStringList out;
    for (const Entry& e : m_entries)
        if (sameName(e.section, section) && !out.contains(e.key, Qt::CaseInsensitive))
            out << e.key;
    return out;
}

bool MemoryStore::save(const QList<Entry>& entries)
{
    m_entries += entries;
    return true;
}

// Does not clear the store. After a save with three days off, one with a single day off leaves the
// entries of the second and third in place, so a store that is used again needs clear() first.
void putIntoStore(MemoryStore& store, const PeriodRows& periods, const ShutdownRow& shutdown,
                  const DayOffRows& holidays)
{
    QList<SettingsStore::Entry> entries;
    entries.append({ firstStartSection(), firstStartKey(), QStringLiteral("the bell service") });
    for (int n = 1; n <= kPeriods && n <= periods.size(); ++n) {
        const PeriodRow& row = periods[n - 1];
        entries.append({ Section::timeWrite(), Key::hour(n), row.hour });
        entries.append({ Section::timeWrite(), Key::minute(n), row.minute });
        entries.append({ Section::number(), Key::count(n), row.count });
        entries.append({ Section::sond(), Key::length(n), row.length });
        entries.append({ Section::days(), Key::days(n), Days::fromBits(row.days).storeText() });
    }
    // The shutdown's time is stored as it came, even when it is switched off; putIntoSchedule()
    // blanks it in that case.
    entries.append({ Section::timeWrite(), Key::hour(kShutdownSlot), shutdown.hour });
    entries.append({ Section::timeWrite(), Key::minute(kShutdownSlot), shutdown.minute });
    // The shutdown has no count of rings, so its count entry carries the switch: "1" for on, "0"
    // for off.
    entries.append({ Section::number(), Key::count(kShutdownSlot), shutdown.on ? QStringLiteral("1") : QStringLiteral("0") });
    entries.append({ Section::days(), Key::days(kShutdownSlot), Days::fromBits(shutdown.days).storeText() });
    for (qsizetype i = 0; i < holidays.size(); ++i) {
        const DayOffRow& row = holidays[i];
        const DayOff entry { QDate::fromString(row.first, Qt::ISODate), QDate::fromString(row.last, Qt::ISODate), row.name };
        entries.append({ Holidays::storeSection(), Holidays::storeKey(int(i + 1)), Holidays::storeText(entry) });
    }
    store.save(entries);
}

} // namespace orvana::bus
