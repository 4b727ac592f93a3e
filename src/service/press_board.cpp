/*
 * Turns the list of held presses into a single hold on the line. Each change to the list is
 * followed by apply(), which compares "any press left" with m_applied and makes an edge when they
 * differ; clear() instead resets everything itself. An edge that comes too soon waits for
 * m_edgeGap, which calls apply() again. m_expiry follows the press that runs out first, so
 * armExpiry() has to run whenever the list or an expiry time changes.
 */
#include "service/press_board.h"

#include "core/bell/bell_controller.h"
#include "service/held_line.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace orvana {

namespace {
// Monotonic milliseconds, untouched by changes to the wall clock. apply() subtracts the line's
// lastEdgeMs() from it, so both must count from the same start.
qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}
} // namespace

PressBoard::PressBoard(BellController& core, HeldLine& line, int lifetimeMs, QObject* parent)
    : QObject(parent), m_core(core), m_line(line), m_lifetimeMs(lifetimeMs)
{
    m_expiry.setSingleShot(true);
    m_expiry.setTimerType(Qt::PreciseTimer);
    connect(&m_expiry, &QTimer::timeout, this, &PressBoard::expire);
    m_edgeGap.setSingleShot(true);
    m_edgeGap.setTimerType(Qt::PreciseTimer);
    connect(&m_edgeGap, &QTimer::timeout, this, &PressBoard::apply);
}

std::optional<quint32> PressBoard::press(const QString& owner, Kind kind)
{
    const auto own = std::count_if(m_presses.cbegin(), m_presses.cend(), [&](const Press& p) { return p.owner == owner; });
    if (m_presses.size() >= kMaxPresses || own >= kMaxPressesPerCaller)
        return std::nullopt;
    const quint32 id = m_nextId++;
    // After 4294967295 the counter wraps to 0 and is moved on to 1, so no press gets the id 0.
    if (m_nextId == 0)
        m_nextId = 1;
    m_presses.append({ id, owner, kind, nowMs() + m_lifetimeMs });
    armExpiry();
    apply();
    emit changed();
    return id;
}

bool PressBoard::renew(const QString& owner, quint32 id)
{
    for (Press& p : m_presses) {
        if (p.id == id && p.owner == owner) {
            p.expiresMs = nowMs() + m_lifetimeMs;
            armExpiry();
            return true;
        }
    }
    return false;
}

bool PressBoard::release(const QString& owner, quint32 id)
{
    const auto removed = m_presses.removeIf([&](const Press& p) { return p.id == id && p.owner == owner; });
    if (removed == 0)
        return false;
    armExpiry();
    apply();
    emit changed();
    return true;
}

void PressBoard::ownerGone(const QString& owner)
{
    if (m_presses.removeIf([&](const Press& p) { return p.owner == owner; }) == 0)
        return;
    armExpiry();
    apply();
    emit changed();
}

// Tells the core nothing and emits no changed(). Both timers stop, so no delayed apply() follows.
void PressBoard::clear()
{
    m_presses.clear();
    m_expiry.stop();
    m_edgeGap.stop();
    m_line.setHeld(false);
    m_applied = false;
}

void PressBoard::expire()
{
    const qint64 now = nowMs();
    if (m_presses.removeIf([&](const Press& p) { return p.expiresMs <= now; }) > 0) {
        apply();
        emit changed();
    }
    // Also needed when nothing was removed: the timer is single-shot, and one that fired a little
    // early would leave the presses without an end.
    armExpiry();
}

void PressBoard::armExpiry()
{
    if (m_presses.isEmpty()) {
        m_expiry.stop();
        return;
    }
    qint64 first = m_presses.first().expiresMs;
    for (const Press& p : m_presses)
        first = qMin(first, p.expiresMs);
    // With expiries at 13000 and 12400 and the time at 12000 it fires in 400 ms; an expiry already
    // past gives 0, the next turn of the event loop.
    m_expiry.start(int(qBound<qint64>(0, first - nowMs(), qint64(m_lifetimeMs))));
}

// The line follows the presses: on while any lives, handed back to the core when the last ends.
void PressBoard::apply()
{
    const bool wanted = !m_presses.isEmpty();
    if (wanted == m_applied) {
        // A press released while its edge was still waiting ends up here, and the waiting edge is
        // dropped.
        m_edgeGap.stop();
        return;
    }
    const qint64 sinceEdge = nowMs() - m_line.lastEdgeMs();
    if (m_line.lastEdgeMs() != 0 && sinceEdge < kEdgeGapMs) {
        // A last edge at 5000 and a call at 5030 leave 70 ms to wait. A timer already running is
        // not restarted, so repeated calls cannot push the edge back.
        if (!m_edgeGap.isActive())
            m_edgeGap.start(int(kEdgeGapMs - sinceEdge));
        return;
    }
    m_applied = wanted;
    if (wanted) {
        const bool emergency = std::any_of(m_presses.cbegin(), m_presses.cend(),
                                           [](const Press& p) { return p.kind == Kind::Emergency; });
        // Fixed at the first edge, so that the release below matches the down call made here. An
        // emergency press that joins a running test does not change it, because apply() then
        // returns early.
        m_appliedKind = emergency ? Kind::Emergency : Kind::Test;
        m_line.setHeld(true);
        if (emergency)
            m_core.emergencyBellDown();
        else
            m_core.lineTestDown();
        return;
    }
    m_line.setHeld(false);
    // In the middle of a ring the ring holds the line: it ends it itself.
    if (m_core.ringCycle().phase == RingCycleState::Phase::Ringing)
        return;
    if (m_appliedKind == Kind::Emergency)
        m_core.emergencyBellUp();
    else
        m_core.lineTestUp();
}

} // namespace orvana
