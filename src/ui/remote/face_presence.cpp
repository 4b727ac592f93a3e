/*
 * Animates a window's pop-up and fold-away as a height and a top edge that frame timers move in
 * fixed steps, announcing the new state after each step. A pop-up or a fold starts only its height
 * timer, whose first tick starts the matching timer for the top, so position trails size. Starting
 * one direction stops both timers of the other. Exit adds a watch that asks for the program's end
 * once the height is 0.
 */
#include "ui/remote/face_presence.h"

#include "ui/twips.h"

namespace orvana {

namespace {
// A frame moves the window one step; hide and exit fold away from where the design puts the
// window for them (as the bell controller does for the desktop program's window).
constexpr qint16 kStep = 100;
constexpr qint16 kFoldFromHeight = 5895;
constexpr qint16 kFoldFromTop = 1245;
} // namespace

FacePresence::FacePresence(TimerDriver& timers, QObject* parent) : QObject(parent), m_top(kHiddenTopTwips)
{
    using P = Timer::Pacing;
    m_grow = std::make_unique<Timer>(timers, QStringLiteral("FaceGrow"), 1, P::Frame);
    m_rise = std::make_unique<Timer>(timers, QStringLiteral("FaceRise"), 1, P::Frame);
    m_shrink = std::make_unique<Timer>(timers, QStringLiteral("FaceShrink"), 1, P::Frame);
    m_sink = std::make_unique<Timer>(timers, QStringLiteral("FaceSink"), 1, P::Frame);
    m_exitWatch = std::make_unique<Timer>(timers, QStringLiteral("FaceExitWatch"), 1, P::Frame);
    connect(m_grow.get(), &Timer::timeout, this, &FacePresence::growTick);
    connect(m_rise.get(), &Timer::timeout, this, &FacePresence::riseTick);
    connect(m_shrink.get(), &Timer::timeout, this, &FacePresence::shrinkTick);
    connect(m_sink.get(), &Timer::timeout, this, &FacePresence::sinkTick);
    connect(m_exitWatch.get(), &Timer::timeout, this, &FacePresence::exitWatchTick);
}

FacePresence::~FacePresence() = default;

WindowPresence FacePresence::presence() const
{
    WindowPresence presence;
    presence.phase = m_phase;
    presence.unfolded = double(m_height) / kFullHeightTwips;
    // The top value falls as the window rises, so the distance is taken from the hidden place: 0
    // there, 1 at the shown place.
    presence.raised = double(kHiddenTopTwips - m_top) / (kHiddenTopTwips - kShownTopTwips);
    presence.step = m_step;
    return presence;
}

void FacePresence::say()
{
    emit presenceChanged(presence());
}

void FacePresence::popUp()
{
    if (m_exitWatch->isEnabled())
        return; // on its way out: the user has said so
    m_shrink->setEnabled(false);
    m_sink->setEnabled(false);
    m_grow->setEnabled(true);
    m_phase = WindowPresence::Phase::Rising;
    m_step = 0;
    say();
}

void FacePresence::foldAway()
{
    m_grow->setEnabled(false);
    m_rise->setEnabled(false);
    m_shrink->setEnabled(true);
    m_phase = WindowPresence::Phase::Sinking;
    m_step = 0;
    say();
}

void FacePresence::hideToTray()
{
    // Both are set before foldAway(), whose say() already reports them.
    m_top = kFoldFromTop;
    m_height = kFoldFromHeight;
    foldAway();
}

void FacePresence::exitProgram()
{
    m_top = kFoldFromTop;
    m_height = kFoldFromHeight;
    foldAway();
    // The height has just been set to 5895, so the watch cannot find 0 before the fold has run,
    // even if the window was already hidden.
    m_exitWatch->setEnabled(true);
}

void FacePresence::growTick()
{
    m_rise->setEnabled(true);
    m_height = qint16(m_height + kStep);
    if (m_height >= kFullHeightTwips) {
        m_grow->setEnabled(false);
        m_height = kFullHeightTwips;
    }
    // Ticks of both timers count here, so the step can advance twice in a frame.
    ++m_step;
    if (!m_grow->isEnabled() && !m_rise->isEnabled())
        m_phase = WindowPresence::Phase::Shown;
    say();
}

void FacePresence::riseTick()
{
    m_top = qint16(m_top - kStep);
    if (m_top <= kShownTopTwips) {
        m_rise->setEnabled(false);
        m_top = kShownTopTwips;
    }
    ++m_step;
    // Reaching the top while the window still grows leaves the phase at Rising.
    if (!m_grow->isEnabled() && !m_rise->isEnabled())
        m_phase = WindowPresence::Phase::Shown;
    say();
}

void FacePresence::shrinkTick()
{
    m_sink->setEnabled(true);
    m_height = qint16(m_height - kStep);
    ++m_step;
    // From 5895, the 58th tick leaves 95 and the 59th gives -5, which becomes 0. The phase turns
    // Hidden here even if the sink timer still has steps to go.
    if (m_height <= 0) {
        m_height = 0;
        m_shrink->setEnabled(false);
        m_phase = WindowPresence::Phase::Hidden;
    }
    say();
}

void FacePresence::sinkTick()
{
    m_top = qint16(m_top + kStep);
    if (m_top >= kHiddenTopTwips) {
        m_sink->setEnabled(false);
        m_top = kHiddenTopTwips;
    }
    ++m_step;
    say();
}

void FacePresence::exitWatchTick()
{
    if (m_height > 0)
        return;
    // Stopped before the signal so that it is emitted once per exit.
    m_exitWatch->setEnabled(false);
    emit programEndWanted();
}

} // namespace orvana
