#pragma once

#include "record/record.h"

#include <QString>

namespace orvana {

// One line on standard error, whole, under the service's name, with its priority in front as
// sd-daemon(3) describes ("<3>orvanad: ..."): systemd's journal takes the line with that
// priority, and `journalctl -p warning` shows the faults alone. Any thread may write.
void serviceLog(record::Priority priority, const QString& text);

} // namespace orvana
