#include "platform/system_clock_sync.h"

namespace orvana {

// Windows keeps its own time service; whether it has reached a server is not asked here.
ClockSync::State SystemClockSync::state()
{
    return State::Unknown;
}

} // namespace orvana
