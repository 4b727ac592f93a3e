#pragma once

#include "core/ports/settings_store.h"
#include "service/bell_bus.h"

#include <QList>
#include <QString>

namespace orvana::bus {

// A store kept in memory, for a schedule that arrives over the bus: it can be read with the same
// readers as a file, and a Schedule can be loaded from it (orvanactl's answers, a window that
// shows the service).
class MemoryStore final : public SettingsStore {
public:
    QString get(const QString& section, const QString& key) override;
    bool contains(const QString& section, const QString& key) override;
    QStringList keys(const QString& section) override;
    bool save(const QList<Entry>& entries) override;
    using SettingsStore::save;
    StoreStatus lastSaveStatus() const override { return {}; }
    StoreStatus readStatus() override { return {}; }
    QString location() const override { return m_location; }
    void setLocation(const QString& location) { m_location = location; }
    // Everything it holds forgotten.
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
    QString m_location;
};

// The same schedule as a store would hold it.
void putIntoStore(MemoryStore& store, const PeriodRows& periods, const ShutdownRow& shutdown, const DayOffRows& holidays);

} // namespace orvana::bus
