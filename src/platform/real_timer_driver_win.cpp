/*
 * Maps absolute monotonic deadlines onto QTimer delays. A timer's QTimer is created at its first
 * arm(), reused by later ones, merely stopped by disarm(), and deleted with the driver.
 */
#include "platform/real_timer_driver.h"

#include <QTimer>

#include <unordered_map>

namespace orvana {

// Windows: a precise single-shot QTimer per timer, re-armed at every tick.
struct RealTimerDriver::Impl {
    std::unordered_map<Timer*, QTimer*> timers;
};

RealTimerDriver::RealTimerDriver() : d(std::make_unique<Impl>()) {}

RealTimerDriver::~RealTimerDriver()
{
    for (auto& [timer, qtimer] : d->timers)
        delete qtimer;
}

void RealTimerDriver::arm(Timer* timer, qint64 deadlineNs)
{
    // A new timer gets a null entry here; the reference lets the assignment below fill it in the
    // map.
    QTimer*& qtimer = d->timers[timer];
    if (!qtimer) {
        qtimer = new QTimer;
        qtimer->setSingleShot(true);
        qtimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(qtimer, &QTimer::timeout, qtimer, [timer] { timer->fire(); });
    }
    // Rounded up to whole milliseconds: 1,200,000 ns becomes 2 ms. A deadline already past becomes
    // 0.
    const qint64 delayNs = deadlineNs - m_clock.monotonicNs();
    qtimer->start(int(qMax<qint64>(0, (delayNs + 999'999) / 1'000'000)));
}

void RealTimerDriver::disarm(Timer* timer)
{
    const auto it = d->timers.find(timer);
    if (it != d->timers.end())
        it->second->stop();
}

} // namespace orvana
