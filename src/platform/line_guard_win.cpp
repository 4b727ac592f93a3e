#include "platform/line_guard.h"

namespace orvana {

// Windows closes the port's handle when the process ends, which drops DTR and RTS.
void LineGuard::setOpenHandle(int) {}
void LineGuard::install() {}
void LineGuard::dropLines() {}
void quitOnTerminationSignals(void (*)()) {}

} // namespace orvana
