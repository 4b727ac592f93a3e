/*
 * Keeps settings in one sorted map and imitates a store that can fail. Section and key are joined
 * into a single lower-case id, which each lookup and write goes through. The failure flags are
 * read on every call, so a test can switch them between two operations.
 */
#include "memory_settings_store.h"

namespace orvana {

QString MemorySettingsStore::id(const QString& section, const QString& key)
{
    // The separator keeps pairs apart: "ab" with "c" and "a" with "bc" get different ids.
    return section.toLower() + QLatin1Char('\x1f') + key.toLower();
}

QString MemorySettingsStore::get(const QString& section, const QString& key)
{
    log.append({ QStringLiteral("get"), section, key, {} });
    if (failReads)
        return QString();
    return m_values.value(id(section, key));
}

bool MemorySettingsStore::contains(const QString& section, const QString& key)
{
    return !failReads && m_values.contains(id(section, key));
}

QStringList MemorySettingsStore::keys(const QString& section)
{
    QStringList out;
    if (failReads)
        return out;
    const QString prefix = section.toLower() + QLatin1Char('\x1f');
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (it.key().startsWith(prefix))
            out.append(it.key().mid(prefix.size()));
    }
    // Names come back in lower case and sorted, not as they were written.
    return out;
}

bool MemorySettingsStore::save(const QList<Entry>& entries)
{
    for (const Entry& e : entries)
        log.append({ QStringLiteral("save"), e.section, e.key, e.value });
    // Log and batch are recorded before the failure check, so refused saves count too.
    batches.append(entries.size());
    if (failWrites) {
        m_saveStatus = { writeProblem, QStringLiteral("test") };
        return false;
    }
    m_saveStatus = {};
    // Reached only by a save that succeeds, so a failed one leaves the request pending. The copy
    // is taken before the new entries go in.
    if (std::exchange(m_copyWanted, false)) {
        damagedCopy = path + QStringLiteral(".damaged-%1").arg(++copiesKept);
        copiedValues = m_values;
    }
    for (const Entry& e : entries)
        m_values.insert(id(e.section, e.key), e.value);
    return true;
}

void MemorySettingsStore::keepCopyBeforeNextSave()
{
    if (!failReads)
        m_copyWanted = true;
}

void MemorySettingsStore::set(const QString& section, const QString& key, const QString& value)
{
    m_values.insert(id(section, key), value);
}

void MemorySettingsStore::remove(const QString& section, const QString& key)
{
    m_values.remove(id(section, key));
}

} // namespace orvana
