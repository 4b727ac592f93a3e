#include "ui/platform/desktop_announcer.h"

#include <cstdio>

namespace orvana {

// Windows: standard error only; the tray icon's tip and the window carry the fault.
void announceToDesktop(const QString&, const QString& text)
{
    std::fprintf(stderr, "orvana: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace orvana
