#include "platform/real_timer_driver.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>
#include <ctime>
#include <unordered_map>

namespace orvana {

namespace {

// One timerfd per timer, watched by the event loop. CLOCK_MONOTONIC matches std::steady_clock
// on Linux, which SystemClock::monotonicNs() reads.
struct TimerSlot {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* fallback = nullptr; // used only if the kernel refuses a timerfd
    qint64 deadlineNs = 0;      // when the tick is due
    bool precise = false;       // woken early and held to the deadline
};

// Waking a sleeping thread takes the kernel (and more so a virtual machine) anywhere from tens
// of microseconds to about a millisecond. The ticks that switch the line (the ring cycle's, and
// the countdown's, which are paced alike) are woken this much early and wait out the rest on
// the processor, so that a ring starts and ends on its instant; it costs at most this long on
// the processor per tick, and only while a cycle or a countdown runs.
//
// The clock's ticks do not need it: a ring keeps the phase of the instant the clock's tick was
// due, not of the moment it ran, and a clock tick that runs a millisecond late still reads the
// same second. Left to sleep, an idle program costs next to no processor time. Animation frames
// do not need it either.
constexpr qint64 kEarlyWakeNs = 1'500'000;

qint64 monotonicNow()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void waitUntil(qint64 deadlineNs)
{
    while (monotonicNow() < deadlineNs) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace

struct RealTimerDriver::Impl {
    std::unordered_map<Timer*, TimerSlot> entries;

    TimerSlot& slotFor(Timer* timer)
    {
        auto it = entries.find(timer);
        if (it != entries.end())
            return it->second;
        TimerSlot slot;
        slot.fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (slot.fd >= 0) {
            slot.notifier = new QSocketNotifier(slot.fd, QSocketNotifier::Read);
            const int fd = slot.fd;
            QObject::connect(slot.notifier, &QSocketNotifier::activated, slot.notifier, [this, fd, timer] {
                quint64 expirations = 0;
                if (::read(fd, &expirations, sizeof expirations) != sizeof expirations)
                    return; // spurious wake-up or disarmed in between
                const TimerSlot& woken = entries.at(timer);
                if (woken.precise)
                    waitUntil(woken.deadlineNs);
                timer->fire();
            });
        } else {
            slot.fallback = new QTimer;
            slot.fallback->setSingleShot(true);
            slot.fallback->setTimerType(Qt::PreciseTimer);
            QObject::connect(slot.fallback, &QTimer::timeout, slot.fallback, [timer] { timer->fire(); });
        }
        return entries.emplace(timer, slot).first->second;
    }
};

RealTimerDriver::RealTimerDriver() : d(std::make_unique<Impl>())
{
    // No slack on our sleeps: the kernel may otherwise add 50 microseconds to each.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

RealTimerDriver::~RealTimerDriver()
{
    for (auto& [timer, slot] : d->entries) {
        delete slot.notifier;
        delete slot.fallback;
        if (slot.fd >= 0)
            ::close(slot.fd);
    }
}

void RealTimerDriver::arm(Timer* timer, qint64 deadlineNs)
{
    TimerSlot& slot = d->slotFor(timer);
    slot.deadlineNs = deadlineNs;
    slot.precise = timer->pacing() == Timer::Pacing::Periodic;
    if (slot.fd >= 0) {
        if (slot.precise)
            deadlineNs -= kEarlyWakeNs;
        itimerspec spec {};
        if (deadlineNs <= 0)
            deadlineNs = 1; // an all-zero value would disarm
        spec.it_value.tv_sec = deadlineNs / 1'000'000'000;
        spec.it_value.tv_nsec = deadlineNs % 1'000'000'000;
        // A tick that fired but was not yet read must not count for the new deadline.
        quint64 stale = 0;
        while (::read(slot.fd, &stale, sizeof stale) == sizeof stale) { }
        ::timerfd_settime(slot.fd, TFD_TIMER_ABSTIME, &spec, nullptr);
        return;
    }
    const qint64 delayNs = deadlineNs - m_clock.monotonicNs();
    slot.fallback->start(int(qMax<qint64>(0, (delayNs + 999'999) / 1'000'000)));
}

void RealTimerDriver::disarm(Timer* timer)
{
    const auto it = d->entries.find(timer);
    if (it == d->entries.end())
        return;
    TimerSlot& slot = it->second;
    if (slot.fd >= 0) {
        itimerspec off {};
        ::timerfd_settime(slot.fd, 0, &off, nullptr);
        quint64 stale = 0;
        while (::read(slot.fd, &stale, sizeof stale) == sizeof stale) { }
    } else {
        slot.fallback->stop();
    }
}

} // namespace orvana
