/*
 * Listens to the core's signals and keeps the latest value of each kind in wire form, ready to be
 * put into the state map. Each handler stores its value first and then runs the `changed`
 * callback, so whoever reads the state from there already finds the new value. A later signal
 * overwrites an earlier one of its kind; running counts let a reader notice events that were
 * overwritten in between. insertInto() copies out what is held and changes nothing.
 */
#include "service/face_news.h"

#include "core/bell/bell_controller.h"

namespace orvana {

FaceNews::FaceNews(BellController& core, std::function<void()> changed, QObject* parent)
    : QObject(parent), m_changed(std::move(changed))
{
    using C = BellController;
    using bus::CountdownWire;
    connect(&core, &C::clockChanged, this, [this](const QString& time) {
        m_clock = time;
        m_changed();
    });
    connect(&core, &C::shutdownTimeChanged, this, [this](const QString& time) {
        m_shutdownTime = time;
        m_changed();
    });
    connect(&core, &C::presenceChanged, this, [this](const WindowPresence& presence) {
        using Phase = WindowPresence::Phase;
        // A later step of the phase already held is dropped. For example, Rising at step 0 is
        // taken, and Rising at steps 1 and 2 return here without a callback.
        if (presence.phase == Phase(m_presence.phase) && presence.step != 0)
            return;
        m_presence.phase = uchar(presence.phase);
        // Counted only at step 0, so a phase first seen midway is stored without counting as a new
        // pop-up; the fold-away below works alike.
        if (presence.step == 0 && presence.phase == Phase::Rising)
            ++m_presence.popUps;
        if (presence.step == 0 && presence.phase == Phase::Sinking)
            ++m_presence.foldAways;
        m_changed();
    });
    // Start and tick carry the same kind of state, so one handler serves both signals.
    const auto ring = [this](const RingCycleState& cycle) {
        m_ring = bus::ringWire(cycle);
        m_changed();
    };
    connect(&core, &C::ringCycleStarted, this, ring);
    connect(&core, &C::ringCycleTicked, this, ring);
    connect(&core, &C::lineSwitched, this, [this](const LineSwitch& change) {
        m_lineSwitch = bus::lineSwitchWire(change);
        m_changed();
    });
    connect(&core, &C::countdownStarted, this, [this](const CountdownState& countdown) {
        m_countdown = bus::countdownWire(CountdownWire::Started, countdown);
        m_changed();
    });
    connect(&core, &C::countdownTicked, this, [this](const CountdownState& countdown) {
        m_countdown = bus::countdownWire(CountdownWire::Ticked, countdown);
        m_changed();
    });
    // This signal brings no countdown with it, so the state is read from the core as it stands at
    // that moment.
    connect(&core, &C::countdownCancelled, this, [this, &core] {
        m_countdown = bus::countdownWire(CountdownWire::Cancelled, core.countdown());
        m_changed();
    });
    connect(&core, &C::shutdownStarted, this, [this](bool askedNow) {
        // The right-hand side is worked out before the assignment, so a count of 2 becomes 3
        // together with the new flag.
        m_started = { m_started.count + 1, askedNow };
        m_changed();
    });
    connect(&core, &C::shutdownFailed, this, [this](const CommandOutcome& outcome, bool over) {
        m_outcome = bus::shutdownOutcomeWire(m_outcome.count + 1, outcome, over);
        m_changed();
    });
    connect(&core, &C::unseenSecondsFound, this, [this](const UnseenSeconds& found) {
        m_unseen = bus::unseenWire(m_unseen.count + 1, found);
        m_changed();
    });
    connect(&core, &C::lineFaultChanged, this, [this](const LineFault& fault) {
        m_fault = bus::lineFaultWire(fault);
        m_changed();
    });
}

// All the keys are written each time, including those whose signal has not come yet, which carry
// their initial values. The structures go in as their own types, which readWire() accepts directly
// within the process.
void FaceNews::insertInto(QVariantMap& state) const
{
    using namespace bus;
    state.insert(FaceKey::clock(), m_clock);
    state.insert(FaceKey::shutdownTime(), m_shutdownTime);
    state.insert(FaceKey::presence(), QVariant::fromValue(m_presence));
    state.insert(FaceKey::ringCycle(), QVariant::fromValue(m_ring));
    state.insert(FaceKey::lineSwitch(), QVariant::fromValue(m_lineSwitch));
    state.insert(FaceKey::countdownSaid(), QVariant::fromValue(m_countdown));
    state.insert(FaceKey::shutdownStarted(), QVariant::fromValue(m_started));
    state.insert(FaceKey::shutdownOutcome(), QVariant::fromValue(m_outcome));
    state.insert(FaceKey::unseen(), QVariant::fromValue(m_unseen));
    state.insert(FaceKey::lineFault(), QVariant::fromValue(m_fault));
}

} // namespace orvana
