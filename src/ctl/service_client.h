#pragma once

#include "ctl/command_line.h"

#include <QDateTime>

namespace orvana::ctl {

// The commands answered by the bell service, on a machine in the service's mode: `status`,
// `schedule`, `next`, `holidays`, `export` and `import` (against its schedule), `ring` and `test`
// (a press held for N seconds and renewed while it lasts, so that a killed orvanactl leaves the
// bell off within 3 s), `cancel-shutdown`. Exit statuses as in say.h: 69 when the service is not
// running, 77 when the caller may not, 65 for input it refuses, 75 when the schedule changed in
// between.
int askService(const Request& request, const QDateTime& at);

// `status` on a machine in the desktop mode: the mode, and nothing asked of any bus.
int desktopStatus(bool json, const QString& modeFile);

} // namespace orvana::ctl
