#include "platform/system_clock_sync.h"

#include <sys/timex.h>

namespace orvana {

// The kernel's synchronisation state, read without changing anything (no mode bits set), judged
// as `timedatectl` judges "System clock synchronized": the kernel's estimate of its greatest error
// stays below 16 s while something (systemd-timesyncd, chrony, ntpd) keeps the clock right, and
// grows to 16 s when nothing has for a while. The STA_UNSYNC flag alone is not taken: some
// synchronisation programs leave it set so that the kernel does not write the hardware clock.
ClockSync::State SystemClockSync::state()
{
    struct timex reading {};
    if (::adjtimex(&reading) < 0)
        return State::Unknown;
    constexpr long kUnsynchronisedMaxErrorUs = 16'000'000;
    return reading.maxerror < kUnsynchronisedMaxErrorUs ? State::Synchronised : State::NotSynchronised;
}

} // namespace orvana
