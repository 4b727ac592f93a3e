/*
 * Clears the port's lines at exit() or on a fatal signal, directly through dropLines().
 * Termination signals instead send a byte through a socket pair, and the notifier at its other end
 * calls quit from the event loop. The handlers reach their data through file-scope globals.
 */
#include "platform/line_guard.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace orvana {

namespace {
std::atomic<int> g_fd { -1 };
int g_signalPipe[2] = { -1, -1 };
void (*g_quit)() = nullptr;

void onFatalSignal(int sig)
{
    LineGuard::dropLines();
    // SA_RESETHAND restored the default action: end the way the signal meant to.
    ::raise(sig);
}

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

void LineGuard::setOpenHandle(int fd)
{
    g_fd.store(fd);
}

void LineGuard::dropLines()
{
    // The exchange gives the descriptor to one caller: with 7 registered, the first call gets 7
    // and a second gets -1, so it is not closed twice.
    const int fd = g_fd.exchange(-1);
    if (fd < 0)
        return;
    int bits = TIOCM_RTS | TIOCM_DTR;
    ::ioctl(fd, TIOCMBIC, &bits);
    ::close(fd);
}

void LineGuard::install()
{
    std::atexit([] { dropLines(); });
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int sig : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        ::sigaction(sig, &action, nullptr);
}

void quitOnTerminationSignals(void (*quit)())
{
    g_quit = quit;
    // Made before the handlers that write to it; if it fails, the signals keep their earlier
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        // Takes the byte out, or the notifier would fire again for the same signal.
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
        if (g_quit)
            g_quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(sig, &action, nullptr);
}

} // namespace orvana
