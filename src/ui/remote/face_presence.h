#pragma once

#include "core/bell/bell_state.h"
#include "core/ports/timer.h"

#include <QObject>

#include <memory>

namespace orvana {

class TimerDriver;

// Where a window that shows the bell service stands, and its pop-up and fold-away, one step a
// frame on the window's own timers. The service says when a bell time or the shutdown time
// pops its window up and when a ring's end folds it away; this face follows, and also hides or
// ends on its own, which concerns no other face and not the service. The steps are the ones the
// bell controller takes for the desktop program's window (the same sizes, places and pace), and
// it says them in the same values, so that the window draws both alike.
class FacePresence : public QObject {
    Q_OBJECT
public:
    explicit FacePresence(TimerDriver& timers, QObject* parent = nullptr);
    ~FacePresence() override;

    WindowPresence presence() const;

    // The window grows and rises into sight from where it stands.
    void popUp();
    // The window shrinks and sinks out of sight from where it stands.
    void foldAway();
    // Hide and exit fold away from where the design puts the window for them; exit then ends
    // the window (programEndWanted) once it has shrunk to nothing.
    void hideToTray();
    void exitProgram();

signals:
    void presenceChanged(const orvana::WindowPresence& presence);
    void programEndWanted();

private:
    void say();
    void growTick();
    void riseTick();
    void shrinkTick();
    void sinkTick();
    void exitWatchTick();

    std::unique_ptr<Timer> m_grow;
    std::unique_ptr<Timer> m_rise;
    std::unique_ptr<Timer> m_shrink;
    std::unique_ptr<Timer> m_sink;
    std::unique_ptr<Timer> m_exitWatch;
    // In the design's units (twips), 16-bit as the controller keeps them.
    qint16 m_top;
    qint16 m_height = 0;
    WindowPresence::Phase m_phase = WindowPresence::Phase::Hidden;
    int m_step = 0;
};

} // namespace orvana
