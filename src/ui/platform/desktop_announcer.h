#pragma once

#include <QString>

namespace orvana {

// Tells the user of an event outside the window: one line on standard error and, where the
// desktop has a notification service, one notification. It never waits for the desktop: the
// notification is sent without waiting for its answer. Call it on the main thread.
void announceToDesktop(const QString& title, const QString& text);

} // namespace orvana
