/*
 * Keeps virtual time and the queue of armed timers that moves it. Advancing steps through the
 * queue by deadline, moves the clock to each delivery and fires the timer there, so handlers read
 * the time at which they run. Two maps, by deadline and by timer, hold the same entries and must
 * change together.
 */
#include "virtual_time.h"

namespace orvana {

VirtualClock::VirtualClock(const QDateTime& start, const QTimeZone& zone)
    : m_zone(zone), m_utc(zone == QTimeZone::utc())
{
    // A local start is reread as wall time in `zone`, so the machine's own zone has no say.
    QDateTime inZone = start;
    if (start.timeSpec() == Qt::LocalTime)
        inZone = QDateTime(start.date(), start.time(), zone);
    m_monoNs = 1'000'000'000'000LL; // an arbitrary origin, far from zero
    m_wallOffsetNs = inZone.toMSecsSinceEpoch() * 1'000'000 - m_monoNs;
}

QDateTime VirtualClock::now() const
{
    const qint64 ms = wallNs() / 1'000'000;
    if (m_utc) // the common case in tests, and much cheaper than a zone's rules
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(ms, m_zone);
}

void VirtualTimerDriver::arm(Timer* timer, qint64 deadlineNs)
{
    disarm(timer);
    ++m_sequence;
    // With last-armed-first, sequences 1 and 2 become -1 and -2, so at equal deadlines the second
    // sorts first.
    const auto key = std::make_pair(deadlineNs, m_lastArmedFirst ? -m_sequence : m_sequence);
    m_queue.emplace(key, timer);
    m_keys.emplace(timer, key);
}

void VirtualTimerDriver::disarm(Timer* timer)
{
    const auto it = m_keys.find(timer);
    if (it == m_keys.end())
        return;
    m_queue.erase(it->second);
    m_keys.erase(it);
}

bool VirtualTimerDriver::isArmed(const Timer* timer) const
{
    return m_keys.count(timer) != 0;
}

qint64 VirtualTimerDriver::nextDeadline() const
{
    return m_queue.empty() ? -1 : m_queue.begin()->first.first;
}

bool VirtualTimerDriver::step()
{
    if (m_queue.empty())
        return false;
    const auto it = m_queue.begin();
    Timer* timer = it->second;
    const qint64 deliveredAt = it->first.first + m_latencyNs;
    if (deliveredAt > m_clock.monotonicNs())
        m_clock.setMonotonicNs(deliveredAt);
    // Unqueued before firing, so the handler may arm the same timer again.
    m_keys.erase(timer);
    m_queue.erase(it);
    ++m_fired;
    timer->fire();
    return true;
}

void VirtualTimerDriver::advanceNs(qint64 ns)
{
    const qint64 target = m_clock.monotonicNs() + ns;
    // The queue is read afresh on each pass, so a tick armed by a handler still runs if it falls
    // within the span.
    while (!m_queue.empty() && m_queue.begin()->first.first + m_latencyNs <= target)
        step();
    if (m_clock.monotonicNs() < target) // a handler may have moved time on past the target
        m_clock.setMonotonicNs(target);
}

void VirtualTimerDriver::suspendMs(qint64 ms)
{
    const qint64 wakeNs = m_clock.monotonicNs() + ms * 1'000'000;
    // The clock jumps first, so handlers already see the waking time.
    m_clock.setMonotonicNs(wakeNs);
    // A timer re-arms after the current instant when it fires, so each due timer fires once.
    while (!m_queue.empty() && m_queue.begin()->first.first <= wakeNs)
        step();
}

void VirtualTimerDriver::advanceToLocal(const QDateTime& local)
{
    const QDateTime target = local.timeSpec() == Qt::LocalTime
        ? QDateTime(local.date(), local.time(), m_clock.zone())
        : local;
    // A target already past gives a negative difference and leaves time alone.
    const qint64 deltaNs = target.toMSecsSinceEpoch() * 1'000'000 - m_clock.wallNs();
    if (deltaNs > 0)
        advanceNs(deltaNs);
}

} // namespace orvana
