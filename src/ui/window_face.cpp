/*
 * Turns the bell controller's signals into what the main window and the tray window show. After
 * follow() has connected them, a signal's state reaches a slot here, is worded by Texts where it
 * needs words, and is handed to a window. Little is remembered between signals: which countdown
 * run was last seen, whether a shutdown failure is on show, and the last presence phase. Those
 * three decide whether a later tick may replace the failure text and when the window is hidden.
 */
#include "ui/window_face.h"

#include "core/bell/bell_controller.h"
#include "texts/texts.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"
#include "ui/twips.h"

#include <QtMath>

namespace orvana {

WindowFace::WindowFace(TrayWindow& tray, QObject* parent) : QObject(parent), m_tray(tray) {}

// Looked up afresh at each use and dereferenced unchecked, so the tray must have a main window
// before a slot that uses it runs.
MainWindow& WindowFace::window()
{
    return *m_tray.mainWindow();
}

// Call once per controller: a second call would connect the signals again and run each slot twice
// per signal.
void WindowFace::follow(BellController& core)
{
    using C = BellController;
    connect(&core, &C::clockChanged, this, &WindowFace::showClock);
    connect(&core, &C::shutdownTimeChanged, this, &WindowFace::showShutdownTime);
    connect(&core, &C::ringCycleTicked, this, &WindowFace::showRingCycle);
    connect(&core, &C::lineSwitched, this, &WindowFace::showLineSwitch);
    connect(&core, &C::countdownStarted, this, &WindowFace::showCountdownStart);
    connect(&core, &C::countdownTicked, this, &WindowFace::showCountdownTick);
    connect(&core, &C::countdownCancelled, this, &WindowFace::hideCountdown);
    connect(&core, &C::shutdownStarted, this, &WindowFace::showShutdownStart);
    connect(&core, &C::shutdownFailed, this, &WindowFace::showShutdownFailure);
    connect(&core, &C::unseenSecondsFound, this, &WindowFace::showUnseenSeconds);
    connect(&core, &C::presenceChanged, this, &WindowFace::showPresence);
    connect(&core, &C::nextBellChanged, this, &WindowFace::showNextBell);
    connect(&core, &C::portsListed, this, &WindowFace::showPorts);
}

// ---------------------------------------------------------------- texts

QString WindowFace::portDescription(const PortInspector::Port& port, bool isSerialPort1)
{
    return Texts::portDescription(port, isSerialPort1);
}

// ---------------------------------------------------------------- the clock and the ring

void WindowFace::showClock(const QString& time)
{
    window().showClock(time, Texts::clockTip(time));
}

void WindowFace::showShutdownTime(const QString& time)
{
    window().showShutdownTime(time);
}

void WindowFace::showRingCycle(const RingCycleState& cycle)
{
    window().showRingSecond(QString::number(cycle.tick));
    window().showRingsDone(QString::number(cycle.done));
    // The record of a scheduled ring is refreshed here, at the end of its cycle; showLineSwitch
    // leaves the schedule out for that reason.
    if (cycle.phase == RingCycleState::Phase::Ended)
        window().todayMayHaveChanged();
}

// Shared by scheduled and emergency rings. When the bell did not ring, the text still appears,
// saying so, but the faces stay hidden.
void WindowFace::showRingStart(bool rang)
{
    window().showRingText(rang ? Texts::ringing() : Texts::notRung());
    window().setRingTextVisible(true);
    window().setRingFacesVisible(rang);
}

void WindowFace::showLineSwitch(const LineSwitch& change)
{
    switch (change.source) {
    case RingSource::Schedule:
        if (change.on) {
            showRingStart(change.rang());
        } else {
            // The text is blanked but left visible, whereas the emergency bell's end below puts
            // the ringing text back and hides it.
            window().showRingText(QStringLiteral(" "));
            window().setRingFacesVisible(false);
        }
        break;
    case RingSource::EmergencyBell:
        if (change.on) {
            showRingStart(change.rang());
        } else {
            window().showRingText(Texts::ringing());
            window().setRingTextVisible(false);
            window().setRingFacesVisible(false);
        }
        break;
    case RingSource::LineTest:
        break; // the line test rings without the indicator
    }
    if (!change.on && change.source != RingSource::Schedule)
        window().todayMayHaveChanged(); // a press is recorded when it ends
}

// ---------------------------------------------------------------- the shutdown

void WindowFace::showCountdownStart(const CountdownState& countdown)
{
    if (countdown.run != m_countdownRun) {
        // A countdown of its own: what became of an earlier one's command is no longer shown.
        m_countdownRun = countdown.run;
        m_shutdownFailureShown = false;
    }
}

void WindowFace::showCountdownTick(const CountdownState& countdown)
{
    // Ticks pass through the run check too, so the first tick of a new run clears an old failure
    // even if no start came before it.
    showCountdownStart(countdown);
    // While a failure of this run is on show, ticks leave its text alone but still keep the
    // buttons visible.
    if (!m_shutdownFailureShown)
        window().showCountdown(Texts::countdown(countdown.seconds));
    window().setShutdownButtonsVisible(true);
}

void WindowFace::hideCountdown()
{
    m_shutdownFailureShown = false;
    window().hideCountdown();
    window().setShutdownButtonsVisible(false);
}

void WindowFace::showShutdownStart(bool askedNow)
{
    // When not asked now, the buttons stay as they are.
    if (askedNow)
        window().setShutdownButtonsVisible(false);
}

void WindowFace::showShutdownFailure(const CommandOutcome& outcome, bool countdownOver)
{
    m_shutdownFailureShown = true;
    window().showShutdownFailure(Texts::shutdownFailed(outcome), outcome.errorText);
    // With the countdown still running the buttons stay, and later ticks keep them visible.
    if (countdownOver)
        window().setShutdownButtonsVisible(false);
}

// ---------------------------------------------------------------- notices, the next bell, ports

void WindowFace::showUnseenSeconds(const UnseenSeconds& found)
{
    window().showNotice(Texts::unseenNotice(found));
    window().todayMayHaveChanged(); // the bells missed are recorded
}

void WindowFace::showNextBell(const NextBellInfo& next)
{
    m_tray.showNextBell(Texts::nextBellText(next));
}

void WindowFace::showPorts(const QList<PortInspector::Port>& ports, const QString& chosen)
{
    QStringList paths;
    QStringList descriptions;
    // The two lists run in parallel, a path and its description at the same index; only the first
    // port is described as serial port 1.
    for (qsizetype i = 0; i < ports.size(); ++i) {
        paths << ports.at(i).path;
        descriptions << portDescription(ports.at(i), i == 0);
    }
    window().showPorts(paths, descriptions, chosen);
}

// ---------------------------------------------------------------- where the window stands

// The window's geometry follows each frame's step. A pop-up or fold-away that has only begun has
// moved nothing yet; the fold-away's start ends a held press (not the window's hiding).
void WindowFace::showPresence(const WindowPresence& presence)
{
    using Phase = WindowPresence::Phase;
    // Returning here also skips the show, hide and geometry calls below; the phase is still stored
    // for the next frame's comparison.
    if (presence.step == 0) {
        if (presence.phase == Phase::Sinking)
            window().endHeldPresses();
        m_phase = presence.phase;
        return;
    }
    if (presence.phase == Phase::Rising || presence.phase == Phase::Shown)
        window().show();
    // `raised` runs from 0 at the hidden top to 1 at the shown top: 0.25 puts the window a quarter
    // of the way between them.
    const int top = kHiddenTopTwips - qRound(presence.raised * (kHiddenTopTwips - kShownTopTwips));
    if (presence.phase == Phase::Hidden) {
        // Out of sight the window keeps the last height it showed; only its place goes on down.
        window().applyWindowTop(top);
    } else {
        window().applyWindowPlace(top, qRound(presence.unfolded * kFullHeightTwips));
    }
    // True only on the first moving frame after another phase, so the count is reset and the
    // window hidden once. It relies on m_phase being updated last.
    if (presence.phase == Phase::Hidden && m_phase != Phase::Hidden) {
        window().showRingsDone(QStringLiteral("0"));
        window().hide();
    }
    m_phase = presence.phase;
}

} // namespace orvana
