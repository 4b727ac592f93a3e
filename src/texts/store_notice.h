#pragma once

#include "core/schedule/schedule_report.h"

#include <QString>

// What every face that speaks to people (the window, the bell service's callers and journal)
// says of what the schedule reports: the core reports values, these are their Thai words. Qt
// Core only.
namespace orvana::Texts {

// ---- what the user is told about the store and the save

// Why the store could not be read or written, in a few words.
QString storeReason(const StoreStatus& status);

// A report of the schedule, as the notice the window shows in a box: each part of it a
// paragraph, in the report's order (a blank line between them); the empty text for an empty
// report (the notice of an earlier fault goes).
QString storeNotice(const ScheduleReport& report);

// The line in the window that says why no bell will ring; empty while the bell rings.
QString scheduleStateLine(ScheduleState state);

} // namespace orvana::Texts
