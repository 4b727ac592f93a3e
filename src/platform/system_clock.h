/*
 * Supplies local date and time, plus wall, monotonic and since-boot readings in nanoseconds.
 */
#pragma once

#include "core/ports/clock.h"

namespace orvana {

// The machine's clock.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 wallNs() const override;
    qint64 monotonicNs() const override;
    qint64 bootNs() const override;
};

} // namespace orvana
