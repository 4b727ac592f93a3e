#pragma once

#include <QMetaType>

namespace orvana {

// Whether the machine's clock is kept right by time synchronisation. A bell is only as right as
// the clock it reads, but many school computers have no network: a clock that is not
// synchronised is told to the user, and the bell rings on it all the same.
class ClockSync {
public:
    enum class State { Unknown, Synchronised, NotSynchronised };
    virtual ~ClockSync() = default;
    // Read now; cheap enough to ask every few seconds.
    virtual State state() = 0;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::ClockSync::State)
