#pragma once

#include "core/holidays/stored_holidays.h"
#include "core/ports/settings_store.h"
#include "core/schedule/field_number.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace orvana {

// Whether the bell rings by the schedule, as a start, a save or a cancel leaves it.
enum class ScheduleState {
    Rings,        // the board holds a bell time in use
    NothingInUse, // the store was read, and no bell time is in use
    CannotBeRead, // the store cannot be read: nothing rings until it is read again
};

// What a start, a save or a cancel found wrong with the store, or did about it, for the user to
// be told. Each part is a value; a part that holds nothing did not happen. A face tells the
// parts in the order they are declared here (several can come together: a store read back with
// a days value that is no days, a damaged copy kept and periods switched off, say).
struct ScheduleReport {
    // Where the store is, as the user would look for it (a file's path).
    QString location;
    // A save the store refused, and why: nothing of it was stored, the editor keeps the edits
    // for a second try, and the board what it held. Told alone.
    StoreStatus notSaved;
    // With a refused save: the board still holds a bell time in use (the last save rings on).
    bool bellStillRings = false;
    // The store exists but cannot be read, and why: nothing rings, and it is not replaced.
    StoreStatus notRead;
    // The first start could not store the default schedule, and why: it waits in the editor,
    // unsaved, and nothing rings.
    StoreStatus defaultNotSaved;

    // A days value in the store that is no list of days: that time comes every day until its
    // days are chosen and saved.
    struct DaysNotRead {
        int slot = 0; // the period, or kShutdownSlot for the shutdown time
        QString key;
        QString stored; // as the store holds it
        bool operator==(const DaysNotRead&) const = default;
    };
    QList<DaysNotRead> daysNotRead;
    // Days off in the store that could not be read: not counted as days off, and left out by
    // the next save.
    QList<StoredHolidays::Fault> holidaysDropped;
    // Where a damaged store was copied aside before this save replaced it; empty without a copy.
    QString damagedCopy;

    // A count or length that cannot ring, as typed, and why.
    struct CannotRing {
        QString typed;
        CannotRingNumber why = CannotRingNumber::NoNumber;
        bool operator==(const CannotRing&) const = default;
    };
    // A period in use that the save switched off, because its count or its length (or both)
    // cannot ring.
    struct SwitchedOff {
        int period = 0;
        std::optional<CannotRing> count;
        std::optional<CannotRing> length;
        bool operator==(const SwitchedOff&) const = default;
    };
    QList<SwitchedOff> switchedOff; // in the order of the periods

    // Nothing to tell: what was told before of a fault no longer holds.
    bool isEmpty() const { return !isFault() && damagedCopy.isEmpty() && switchedOff.isEmpty(); }
    // Something is wrong that lasts until the store or the schedule is mended (a copy kept and
    // periods switched off are done, and are told once).
    bool isFault() const
    {
        return !notSaved.ok() || !notRead.ok() || !defaultNotSaved.ok() || !daysNotRead.isEmpty()
            || !holidaysDropped.isEmpty();
    }

    bool operator==(const ScheduleReport&) const = default;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::ScheduleState)
Q_DECLARE_METATYPE(orvana::ScheduleReport)
