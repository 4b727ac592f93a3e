#pragma once

#include "platform/system_clock.h"
#include "core/ports/timer.h"

#include <memory>

namespace orvana {

// Delivers timer ticks from the Qt event loop of the user-interface thread, at the monotonic
// deadlines the timers ask for. On Linux each timer is a timerfd with an absolute deadline, so
// ticks come within a fraction of a millisecond of their instant; elsewhere a precise QTimer.
class RealTimerDriver final : public TimerDriver {
public:
    RealTimerDriver();
    ~RealTimerDriver() override;

    const Clock& clock() const override { return m_clock; }
    void arm(Timer* timer, qint64 deadlineNs) override;
    void disarm(Timer* timer) override;

    struct Impl;

private:
    SystemClock m_clock;
    std::unique_ptr<Impl> d;
};

} // namespace orvana
