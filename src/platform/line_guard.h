#pragma once

namespace orvana {

// Last-resort protection against a bell that never stops. The open serial port's handle is
// registered here; if the process ends in any way that skips the normal switch-off (exit()
// from deep inside a library, a crash), its RTS and DTR lines are cleared and the port closed.
namespace LineGuard {
void setOpenHandle(int fd); // -1: no port open
// Installs the at-exit hook and the handlers of fatal signals. Call once, early in main().
void install();
// Clears the lines of the registered port and closes it (async-signal-safe).
void dropLines();
}

// Runs `quit` on the event loop when SIGTERM, SIGINT or SIGHUP arrives, so the program ends
// the normal way (and switches the bell off) when it is asked to stop.
void quitOnTerminationSignals(void (*quit)());

} // namespace orvana
