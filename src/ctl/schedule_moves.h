#pragma once

#include "ctl/user_store.h"

#include "core/holidays/holidays.h"
#include "core/ports/settings_store.h"
#include "service/bell_bus.h"
#include "service/schedule_store.h"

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

// A store kept in memory, for a schedule that arrives over the bus (service/schedule_store.h).
using bus::MemoryStore;
using bus::putIntoStore;

} // namespace orvana::ctl
