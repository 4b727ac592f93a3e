#include "platform/system_clock.h"

#include <chrono>

#if defined(Q_OS_LINUX)
#include <ctime>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace orvana {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::wallNs() const
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 SystemClock::monotonicNs() const
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 SystemClock::bootNs() const
{
#if defined(Q_OS_LINUX)
    // CLOCK_MONOTONIC (the steady clock) stops during a suspend; CLOCK_BOOTTIME does not.
    timespec ts {};
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    return monotonicNs();
#elif defined(Q_OS_WIN)
    // The tick count goes on through sleep and hibernation.
    return qint64(::GetTickCount64()) * 1'000'000;
#else
    return monotonicNs();
#endif
}

} // namespace orvana
