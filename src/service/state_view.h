#pragma once

#include "core/bell/line_fault.h"
#include "core/ports/clock_sync.h"
#include "service/face_news.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orvana {

class BellController;
class HeldLine;
class LogindPowerOff;
class PressBoard;

// The whole state of the bell as callers of the service see it, made from what the core says
// (and the line and the presses), as one map of D-Bus values (a{sv}):
//
//   revision  t         the saved schedule's revision (a save names it)
//   periods   a(ssssy)  the 24 periods as saved: hour, minute, count, length, days
//   shutdown  (ssby)    the shutdown time as saved: hour, minute, switch, days
//   holidays  a(sss)    the days off as saved: first, last (ISO dates), name
//   port      s         the bell port in use
//   ports     as        the ports to choose from (the one in use among them)
//   port_descriptions as  what each of them is, in Thai
//   next_bell x         the next bell that rings, seconds since the epoch; -1: none
//   next_bell_text s    the same as the window's line says it, in Thai
//   line_on   b         the bell line is on (a ring or a press holds it)
//   ringing   b         a ring cycle runs
//   presses   u         presses held by callers
//   fault     s         none | missing | busy | not_allowed | control_lines_refused
//   fault_text s        what is wrong and what to do, in Thai; empty without a fault
//   countdown n         seconds before the shutdown while its countdown runs; -1 otherwise
//   shutdown_request s  none | asked | accepted | failed: the last request of this countdown to
//                       switch the computer off (logind's answer: accepted, the computer goes down)
//   shutdown_failure s  why the computer could not be switched off, in Thai; empty otherwise
//   shutdown_failure_reason s  the refusal as logind or the bus gave it (the D-Bus error's name
//                       and message); empty otherwise
//   notice    s         the last word of bells found late or missed, or of the store, in Thai
//   record_fault s      why the record of what rang cannot be written, in Thai; empty otherwise
//                       (at most kMaxFaceText characters)
//   clock_synchronised s  yes | no | unknown
//   and what the faces show besides (face_state.h): clock, shutdown_time, presence, ring_cycle,
//   line_switch, countdown_said, shutdown_started, shutdown_outcome, unseen, line_fault,
//   store_notice, schedule_state
//
// It lives on the bell's thread and works only after the core's handler that changed something
// has ended (never between a tick and its edge). What changed goes out as one map of the keys
// that changed (stateChanged), to the bus's thread. This is the one place that turns the core's
// signals into the service's state: when the core speaks in values of its own, only this file
// changes.
class StateView : public QObject {
    Q_OBJECT
public:
    StateView(BellController& core, HeldLine& line, PressBoard& presses, LogindPowerOff& powerOff,
              QObject* parent = nullptr);

    // The whole state now (worked out again).
    QVariantMap whole();
    // Work the state out again once the running handler has ended, and say what changed.
    void refreshLater();
    // The record's writer could not write (a text in Thai), or can again (empty).
    void setRecordFault(const QString& text);
    // The ports as the core listed them last.
    const QStringList& ports() const { return m_ports; }
    const QStringList& portDescriptions() const { return m_portDescriptions; }

signals:
    void stateChanged(const QVariantMap& changes);

private:
    void refresh();

    BellController& m_core;
    HeldLine& m_line;
    PressBoard& m_presses;
    QVariantMap m_last;
    bool m_refreshQueued = false;

    // What the core has said, kept as said.
    QString m_nextBellText;
    qint64 m_nextBell = -1;
    LineFault m_fault;
    QString m_shutdownRequest = QStringLiteral("none");
    QString m_shutdownFailure;
    QString m_shutdownFailureReason;
    QString m_notice;
    QString m_recordFault;
    bus::StoreNoticeWire m_storeNotice;
    QStringList m_ports;
    QStringList m_portDescriptions;
    ClockSync::State m_clockSync = ClockSync::State::Unknown;
    quint32 m_countdownRun = 0;
    FaceNews m_faceNews;
};

} // namespace orvana
