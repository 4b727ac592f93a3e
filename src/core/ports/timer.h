#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace orvana {

class Clock;
class Timer;

// Arms and disarms timers on some notion of time: the real event loop, or virtual time in tests.
//
// A driver and its timers belong to one thread: every timer is enabled, disabled and fired on
// the thread whose event loop (or test) drives it. The program has one driver per thread (the
// window's panel slides, and the bell's clock, ring and countdown), so a driver's state is
// never shared between threads.
class TimerDriver {
public:
    TimerDriver() = default;
    TimerDriver(const TimerDriver&) = delete;
    TimerDriver& operator=(const TimerDriver&) = delete;
    virtual ~TimerDriver() = default;
    virtual const Clock& clock() const = 0;
    // Make `timer` fire once at the monotonic instant `deadlineNs` (replacing an earlier arming).
    virtual void arm(Timer* timer, qint64 deadlineNs) = 0;
    virtual void disarm(Timer* timer) = 0;
    // Shortest gap between two ticks of a frame-paced timer, in milliseconds.
    virtual int framePeriodMs() const { return 16; }

private:
    friend class Timer;
    // The timer of this driver whose handler is running, if any, and the instant its tick was
    // due: a timer enabled from that handler takes its phase from it.
    const Timer* m_handlerTimer = nullptr;
    qint64 m_handlerDueNs = 0;
};

// An interval timer of a window, with the semantics the handlers rely on:
//  - enabling a timer that is already running does not restart its interval;
//  - disabling and enabling again starts a fresh interval;
//  - a handler may enable or disable any timer, its own included.
//
// How the ticks are placed in time depends on the pacing:
//  - Periodic: due at whole intervals after the moment it was enabled, measured from that
//    moment, so no drift builds up however long it runs; missed ticks are not made up. When
//    it is enabled from another timer's handler, that moment is the instant the other tick
//    was due, not the (slightly later) moment its handler got to run; for a WallAligned tick,
//    the wall clock's boundary itself: a ring timer started by the clock's tick falls on the
//    clock's whole seconds.
//  - Frame: one tick per interval, but no closer together than the driver's frame period
//    (animations keep their tick counts; only their speed is set by the frame rate).
//  - WallAligned: due a little after each whole multiple of the interval on the wall clock,
//    re-aligned at every tick, so a step of the clock never leaves it out of phase.
class Timer : public QObject {
    Q_OBJECT
public:
    enum class Pacing { Periodic, Frame, WallAligned };

    // How long after a wall-clock boundary a WallAligned timer is due.
    static constexpr qint64 kAlignmentLagNs = 200'000; // 0.2 ms

    Timer(TimerDriver& driver, QString name, int intervalMs, Pacing pacing);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    int interval() const { return m_intervalMs; }
    Pacing pacing() const { return m_pacing; }
    const QString& name() const { return m_name; }

    // Called by the driver when the armed deadline has come. A handler may also call it for
    // another timer whose tick is due within a hair (see isDueWithin): the tick runs now and
    // the next one keeps its phase.
    void fire();
    // Enabled, with its next tick due no later than `ns` from now.
    bool isDueWithin(qint64 ns) const;

    // The next deadline after a tick at monotonic `nowNs` (exposed for the drivers' tests).
    qint64 nextDeadline(qint64 nowNs) const;

signals:
    // A tick is about to run: for whoever watches the timer's ticks without owning them.
    void aboutToTick();
    // The tick: what the owner connects its handler to.
    void timeout();

private:
    qint64 firstDeadline(qint64 nowNs) const;
    qint64 wallAlignedDeadline(qint64 nowNs) const;
    qint64 wallBoundaryOfTick(qint64 nowNs) const;

    TimerDriver& m_driver;
    QString m_name;
    int m_intervalMs;
    Pacing m_pacing;
    bool m_enabled = false;
    qint64 m_deadlineNs = 0; // deadline the timer is armed for
};

} // namespace orvana
