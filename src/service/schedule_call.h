#pragma once

#include "core/holidays/holidays.h"
#include "service/bell_bus.h"

#include <QString>
#include <QtGlobal>

namespace orvana {

class Schedule;

// A save of the whole schedule as a caller hands it over the bus, checked before it goes near
// the core. Only a malformed call is refused (what no editor could send): 24 rows, an hour or a
// minute that is not an entry of its list (or empty: the list shows nothing), days that are no
// days, a text longer than its field allows or with control characters in it, a day off that is
// no date. Everything else is the save's to clean up, as the editor's save does.
struct ScheduleCall {
    quint64 revision = 0;
    bus::PeriodRows periods;
    bus::ShutdownRow shutdown;
    Holidays holidays;
};

// The longest texts a call may carry. The editor takes two typed characters in a count or a
// length but keeps a stored text whole, however long, and hands it back unchanged: a count or
// length may be as long as this. A day off's name as its window takes it; a port's path.
constexpr int kMaxFieldText = 16;
constexpr int kMaxDayOffName = 200;
constexpr int kMaxPortPath = 255;

// Empty when the call is well formed, else why not (English, for the caller's error).
QString malformedSave(const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown, const bus::DayOffRows& holidays);
// The days off of a well-formed call.
Holidays holidaysOf(const bus::DayOffRows& rows);
// The same for a port: "" (serial port 1) or an absolute path under /dev.
QString malformedPort(const QString& path);

// The schedule as the service holds it (saved values only), as the bus carries it.
bus::PeriodRows periodRowsOf(const Schedule& schedule);
bus::ShutdownRow shutdownRowOf(const Schedule& schedule);
bus::DayOffRows dayOffRowsOf(const Holidays& holidays);
// Puts a call's rows into the schedule's editor rows (not saved, not shown on the board).
void putIntoSchedule(Schedule& schedule, const bus::PeriodRows& periods, const bus::ShutdownRow& shutdown,
                     const Holidays& holidays);

// The schedule's revision as callers see it: a digest of what is saved, so that it survives a
// restart of the service and two saves of the same schedule have the same revision.
quint64 scheduleRevision(const Schedule& schedule);

} // namespace orvana
