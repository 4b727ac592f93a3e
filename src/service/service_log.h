#pragma once

#include <QString>

namespace orvana {

// One line on standard error, whole, under the service's name (systemd's journal takes it). Any
// thread may write.
void serviceLog(const QString& text);

} // namespace orvana
