#pragma once

#include "core/ports/clock_sync.h"

namespace orvana::test {

// The machine's word on its clock, as a test sets it; counts how often it was asked.
class RecordingClockSync final : public ClockSync {
public:
    State state() override
    {
        ++reads;
        return current;
    }
    State current = State::Synchronised;
    int reads = 0;
};

} // namespace orvana::test
