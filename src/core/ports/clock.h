#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace orvana {

// The program's one source of time. Wall time is what the clock label shows and what bell
// times are compared with; monotonic time is what timer deadlines are measured in, so that a
// step of the wall clock never stretches or shrinks an interval.
class Clock {
public:
    virtual ~Clock() = default;
    // Current local date and time.
    virtual QDateTime now() const = 0;
    // Nanoseconds since the epoch on the wall clock (UTC), as finely as the machine tells.
    virtual qint64 wallNs() const = 0;
    // Nanoseconds on a clock that never steps. It may stand still while the machine sleeps.
    virtual qint64 monotonicNs() const = 0;
    // Nanoseconds on a clock that never steps and counts on while the machine sleeps.
    virtual qint64 bootNs() const = 0;
};

} // namespace orvana
