#pragma once

#include "core/ports/clock.h"
#include "core/ports/timer.h"

#include <QTimeZone>

#include <map>
#include <utility>

namespace orvana {

// A clock that only moves when told to. Wall time = monotonic time + an offset that a test may
// step (a clock set forward or back, a daylight-saving change is just the zone's rules). Boot
// time = monotonic time + the time the machine slept with its monotonic clock standing.
class VirtualClock final : public Clock {
public:
    // Starts at the given local date and time of `zone`.
    explicit VirtualClock(const QDateTime& start, const QTimeZone& zone = QTimeZone::systemTimeZone());

    QDateTime now() const override;
    qint64 wallNs() const override { return m_monoNs + m_wallOffsetNs; }
    qint64 monotonicNs() const override { return m_monoNs; }
    qint64 bootNs() const override { return m_monoNs + m_sleptNs; }

    // Moves the wall clock without time passing (a clock change).
    void stepWall(qint64 ms) { m_wallOffsetNs += ms * 1'000'000; }
    // The machine sleeps as Linux does: the monotonic clock stands still, the wall and boot
    // clocks move on; no timer is due any sooner for it.
    void sleepMs(qint64 ms)
    {
        m_wallOffsetNs += ms * 1'000'000;
        m_sleptNs += ms * 1'000'000;
    }
    void setMonotonicNs(qint64 ns) { m_monoNs = ns; }
    const QTimeZone& zone() const { return m_zone; }

private:
    QTimeZone m_zone;
    bool m_utc = false;
    qint64 m_monoNs = 0;
    qint64 m_wallOffsetNs = 0;
    qint64 m_sleptNs = 0;
};

// Fires timers in deadline order while a test advances virtual time. A simulated week of the
// program's timers runs in a fraction of a second.
class VirtualTimerDriver final : public TimerDriver {
public:
    explicit VirtualTimerDriver(VirtualClock& clock) : m_clock(clock) {}

    const Clock& clock() const override { return m_clock; }
    void arm(Timer* timer, qint64 deadlineNs) override;
    void disarm(Timer* timer) override;
    int framePeriodMs() const override { return m_framePeriodMs; }
    void setFramePeriodMs(int ms) { m_framePeriodMs = ms; }
    // How long after its deadline each tick is delivered (0 by default). A real machine never
    // runs a handler at its exact instant; with a latency, a timer enabled from a handler gets
    // a phase a little behind the timer that ran it, as it does on the real event loop.
    void setDeliveryLatencyNs(qint64 ns) { m_latencyNs = ns; }
    // Ticks due at the same instant fire in the order they were armed, or, with this set, the
    // last armed first: a real event loop promises neither.
    void setLastArmedFirst(bool on) { m_lastArmedFirst = on; }

    // Runs every tick due up to and including now + ms, in time order, then leaves the clock there.
    void advanceMs(qint64 ms) { advanceNs(ms * 1'000'000); }
    void advanceNs(qint64 ns);
    // Runs until the wall clock reads the given local time (today or a later day), exactly.
    void advanceToLocal(const QDateTime& local);
    // The program cannot run for `ms` (the process stopped or starved, or the machine asleep
    // where the monotonic clock runs on): every clock moves on and no timer runs meanwhile. On
    // waking, every timer that came due fires once, in deadline order (how a timer catches up
    // is its pacing's business). A Linux suspend, with the monotonic clock standing still, is
    // VirtualClock::sleepMs.
    void suspendMs(qint64 ms);
    // Fires the single next due timer; false when none is armed.
    bool step();
    // Monotonic deadline of the next tick, or -1.
    qint64 nextDeadline() const;
    bool isArmed(const Timer* timer) const;
    // Number of ticks fired so far, all timers together.
    qint64 ticksFired() const { return m_fired; }

    VirtualClock& virtualClock() { return m_clock; }

private:
    VirtualClock& m_clock;
    int m_framePeriodMs = 16;
    qint64 m_latencyNs = 0;
    bool m_lastArmedFirst = false;
    // (deadline, arming order) -> timer: equal deadlines fire in the order they were armed.
    std::map<std::pair<qint64, qint64>, Timer*> m_queue;
    std::map<const Timer*, std::pair<qint64, qint64>> m_keys;
    qint64 m_sequence = 0;
    qint64 m_fired = 0;
};

} // namespace orvana
