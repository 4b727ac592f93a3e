#pragma once

#include "core/ports/settings_store.h"

#include <QString>

namespace orvana::Texts {

// Texts the core hands to the window to show.
QString ringing();              // " ออดเริ่มทำงาน "
QString clockTipPrefix();       // "เวลาขณะนี้คือ "
QString countdown(int seconds); // "อีก N วินาทีจะปิดคอมพิวเตอร์"

// ---- what the user is told about the store and the save (one message may join several)

// Why the store could not be read or written, in a few words.
QString storeReason(const StoreStatus& status);
// A save the store refused. `bellStillRings`: the board still holds bell times.
QString scheduleNotSaved(const StoreStatus& status, const QString& location, bool bellStillRings);
// The first start could not write the default schedule.
QString defaultScheduleNotSaved(const StoreStatus& status, const QString& location);
// The store exists but cannot be read: nothing rings, and it is not replaced.
QString scheduleNotRead(const StoreStatus& status, const QString& location);
// A damaged store was copied aside before it was replaced.
QString damagedCopyKept(const QString& copyPath);
// Periods the save switched off because their count or length cannot ring: a heading, then
// one line for each period.
QString periodsSwitchedOff();
enum class CannotRing { NoNumber, BelowOne, TooLarge };
QString countCannotRing(const QString& typed, CannotRing why);
QString lengthCannotRing(const QString& typed, CannotRing why);
QString periodSwitchedOff(int period, const QString& reasons);

// ---- the line in the window that says no bell will ring
QString noBellTimeInUse();
QString scheduleCannotBeRead();

} // namespace orvana::Texts
