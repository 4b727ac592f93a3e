#include "platform/real_timer_driver.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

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
};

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
            QObject::connect(slot.notifier, &QSocketNotifier::activated, slot.notifier, [fd, timer] {
                quint64 expirations = 0;
                if (::read(fd, &expirations, sizeof expirations) != sizeof expirations)
                    return; // spurious wake-up or disarmed in between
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

RealTimerDriver::RealTimerDriver() : d(std::make_unique<Impl>()) {}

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
    if (slot.fd >= 0) {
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
