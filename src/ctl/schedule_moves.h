#pragma once

#include "ctl/user_store.h"

#include "core/holidays/holidays.h"
#include "core/ports/settings_store.h"
#include "service/bell_bus.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvana::ctl {

// A schedule on its way from one store to another (a user's, the service's, a file), in the
// rows the program's editor would hold for it.
struct MovedSchedule {
    bus::PeriodRows periods;
    bus::ShutdownRow shutdown;
    Holidays holidays;
    QString port; // the bell port the store names ("" for serial port 1)
    // Why it may not be moved, one line each: a store that cannot be read, holds no schedule,
    // or holds values the program never writes (a hand edit): taken over, they would ring
    // otherwise than the person who wrote them meant. Empty: it may.
    QStringList refusals;
};

// Reads `store` (never writes it) and says what the save would not carry. Counts and lengths
// that cannot ring are not refused: the save switches their periods off, and says so.
MovedSchedule readMovable(SettingsStore& store, const StoreDamage& damage);

struct MoveOutcome {
    bool saved = false;
    QStringList notices; // what the save said (periods switched off; why it was refused)
    StoreStatus status;
};

// Saves the schedule into `target` with the program's own save (its clean-up, one durable step,
// read back), and `extra` entries in the same step.
MoveOutcome saveMoved(SettingsStore& target, const MovedSchedule& schedule, const QList<SettingsStore::Entry>& extra = {});

// A store kept in memory, for a schedule that arrives over the bus: it can be read with the same
// readers as a file.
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

private:
    QList<Entry> m_entries;
    QString m_location;
};

// The same schedule as a store would hold it.
void putIntoStore(MemoryStore& store, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                  const bus::DayOffRows& holidays);

} // namespace orvana::ctl
