#pragma once

#include "core/bell/bell_state.h"
#include "core/ports/port_inspector.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orvana {

class BellController;
class MainWindow;
class TrayWindow;

// What the main window and the tray window show of the bell: the bell controller's values
// turned into the window's captions, pictures, colours and geometry. It lives on the window's
// thread; the controller's signals reach it queued, in the order they were said.
class WindowFace : public QObject {
    Q_OBJECT
public:
    explicit WindowFace(TrayWindow& tray, QObject* parent = nullptr);

    // Connects the controller's signals to this face.
    void follow(BellController& core);

    // A port in the chooser's list (the first is serial port 1).
    static QString portDescription(const PortInspector::Port& port, bool isSerialPort1);

public slots:
    void showClock(const QString& time);
    void showShutdownTime(const QString& time);
    void showRingCycle(const orvana::RingCycleState& cycle);
    void showLineSwitch(const orvana::LineSwitch& change);
    void showCountdownStart(const orvana::CountdownState& countdown);
    void showCountdownTick(const orvana::CountdownState& countdown);
    void hideCountdown();
    void showShutdownStart(bool askedNow);
    void showShutdownFailure(const orvana::CommandOutcome& outcome, bool countdownOver);
    void showUnseenSeconds(const orvana::UnseenSeconds& found);
    void showPresence(const orvana::WindowPresence& presence);
    void showNextBell(const orvana::NextBellInfo& next);
    void showPorts(const QList<orvana::PortInspector::Port>& ports, const QString& chosen);

private:
    MainWindow& window();
    // The ring indicator at the start of a ring: its text and faces, or, for a ring that did not
    // switch the line, no ringing pictures (the user must not take it for a bell that rang).
    void showRingStart(bool rang);

    TrayWindow& m_tray;
    WindowPresence::Phase m_phase = WindowPresence::Phase::Hidden;
    quint32 m_countdownRun = 0;
    bool m_shutdownFailureShown = false; // the countdown's place shows a failure; ticks leave it
};

} // namespace orvana
