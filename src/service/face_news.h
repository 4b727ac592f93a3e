#pragma once

#include "service/face_state.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace orvana {

class BellController;

// What the core has said last that the faces show (face_state.h lists the keys), kept as said:
// the clock, the ring cycle, the line's last switch, the countdown and the shutdown's commands,
// the bells found late or missed, the line's fault, and where the window would stand. A frame
// of the pop-up or the fold-away is not news: only the start of a phase is. Lives on the bell's
// thread beside the state view, which puts these keys into the state.
class FaceNews : public QObject {
    Q_OBJECT
public:
    // `changed` runs after each change (the view works the state out again later).
    FaceNews(BellController& core, std::function<void()> changed, QObject* parent = nullptr);

    void insertInto(QVariantMap& state) const;

private:
    std::function<void()> m_changed;
    QString m_clock;
    QString m_shutdownTime;
    bus::PresenceWire m_presence;
    bus::RingWire m_ring;
    bus::LineSwitchWire m_lineSwitch;
    bus::CountdownWire m_countdown;
    bus::ShutdownStartWire m_started;
    bus::ShutdownOutcomeWire m_outcome;
    bus::UnseenWire m_unseen;
    bus::LineFaultWire m_fault;
};

} // namespace orvana
