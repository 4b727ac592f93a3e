#include "core/ports/timer.h"

#include "core/ports/clock.h"

#include <algorithm>
#include <cstdlib>

namespace orvana {

namespace {
constexpr qint64 kNsPerMs = 1'000'000;
}

Timer::Timer(TimerDriver& driver, QString name, int intervalMs, Pacing pacing)
    : m_driver(driver), m_name(std::move(name)), m_intervalMs(std::max(1, intervalMs)), m_pacing(pacing)
{
}

Timer::~Timer()
{
    if (m_enabled)
        m_driver.disarm(this);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return; // a running timer keeps its interval
    m_enabled = enabled;
    if (enabled) {
        m_deadlineNs = firstDeadline(m_driver.clock().monotonicNs());
        m_driver.arm(this, m_deadlineNs);
    } else {
        m_driver.disarm(this);
    }
}

void Timer::fire()
{
    if (!m_enabled)
        return;
    // Arm the next tick before running the handler, so that a handler that disables the timer
    // (or disables and enables it) has the last word.
    const qint64 now = m_driver.clock().monotonicNs();
    const qint64 due = m_pacing == Pacing::WallAligned ? wallBoundaryOfTick(now) : std::min(m_deadlineNs, now);
    m_deadlineNs = nextDeadline(now);
    m_driver.arm(this, m_deadlineNs);
    // The handler's context is the driver's own, and so its thread's: a timer of another
    // driver, on another thread, never takes its phase from this tick.
    const Timer* const outerTimer = m_driver.m_handlerTimer;
    const qint64 outerDue = m_driver.m_handlerDueNs;
    m_driver.m_handlerTimer = this;
    m_driver.m_handlerDueNs = due;
    emit aboutToTick();
    emit timeout();
    m_driver.m_handlerTimer = outerTimer;
    m_driver.m_handlerDueNs = outerDue;
}

bool Timer::isDueWithin(qint64 ns) const
{
    return m_enabled && m_deadlineNs <= m_driver.clock().monotonicNs() + ns;
}

qint64 Timer::firstDeadline(qint64 nowNs) const
{
    switch (m_pacing) {
    case Pacing::Periodic: {
        const qint64 period = m_intervalMs * kNsPerMs;
        // From a handler that ran a little late, count from the instant its tick was due.
        const Timer* const handler = m_driver.m_handlerTimer;
        const qint64 handlerDue = m_driver.m_handlerDueNs;
        const bool fromDue = handler && handler != this && handlerDue <= nowNs && nowNs - handlerDue < period;
        return (fromDue ? handlerDue : nowNs) + period;
    }
    case Pacing::Frame:
        return nowNs + std::max(m_intervalMs, m_driver.framePeriodMs()) * kNsPerMs;
    case Pacing::WallAligned:
        return wallAlignedDeadline(nowNs);
    }
    return nowNs + m_intervalMs * kNsPerMs;
}

qint64 Timer::nextDeadline(qint64 nowNs) const
{
    switch (m_pacing) {
    case Pacing::Periodic: {
        const qint64 period = m_intervalMs * kNsPerMs;
        qint64 next = m_deadlineNs + period;
        if (next <= nowNs) // ticks were missed (suspend, a blocked thread): skip them, keep the phase
            next += ((nowNs - next) / period + 1) * period;
        return next;
    }
    case Pacing::Frame:
        return nowNs + std::max(m_intervalMs, m_driver.framePeriodMs()) * kNsPerMs;
    case Pacing::WallAligned:
        return wallAlignedDeadline(nowNs);
    }
    return nowNs + m_intervalMs * kNsPerMs;
}

qint64 Timer::wallBoundaryOfTick(qint64 nowNs) const
{
    // The tick is due a little after its boundary, so that it reads the new second; a timer it
    // starts counts from the boundary itself. That holds only for a tick that came for the
    // boundary it was armed for: after a step of the wall clock, or a tick that comes a whole
    // interval or more late (the thread stalled, the machine asleep), the boundary just passed
    // is not the one the tick was due at, and it counts from its deadline as any other would.
    const qint64 period = m_intervalMs * kNsPerMs;
    const Clock& clock = m_driver.clock();
    const qint64 wallNs = clock.wallNs();
    const qint64 monoNow = clock.monotonicNs();
    const qint64 boundary = monoNow - ((wallNs % period) + period) % period;
    const qint64 armedFor = m_deadlineNs - kAlignmentLagNs;
    if (std::abs(boundary - armedFor) < kAlignmentLagNs / 2 && boundary <= nowNs)
        return boundary;
    return std::min(m_deadlineNs, nowNs);
}

qint64 Timer::wallAlignedDeadline(qint64 nowNs) const
{
    // Read the wall clock and find the next boundary strictly after it; the monotonic deadline
    // is the same distance away. A tick that comes a hair early (the wall clock being slewed)
    // finds the boundary just ahead and simply ticks once more right after it.
    Q_UNUSED(nowNs);
    const qint64 period = m_intervalMs * kNsPerMs;
    const Clock& clock = m_driver.clock();
    const qint64 wallNs = clock.wallNs();
    const qint64 monoNow = clock.monotonicNs();
    const qint64 intoPeriod = ((wallNs % period) + period) % period;
    return monoNow + (period - intoPeriod) + kAlignmentLagNs;
}

} // namespace orvana
