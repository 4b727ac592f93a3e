#pragma once

#include "core/ports/clock_sync.h"

namespace orvana {

// The operating system's own word on whether its clock is synchronised.
class SystemClockSync final : public ClockSync {
public:
    State state() override;
};

} // namespace orvana
