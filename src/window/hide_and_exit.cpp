// Hiding into the notification area, and leaving the program.
#include "platform/message_box.h"
#include "window/form1.h"

namespace orvana {

void Form1::hideToTray()
{
    WindowTop = 1245;
    WindowHeight = 5895;
    StartFoldAway();
    // Asked again on every hide: a missing icon comes back, a present one stays single.
    if (requestTrayIcon)
        requestTrayIcon();
}

void Form1::exitProgram()
{
    // Bell times keep ringing while the question is open.
    if (!m_platform.messages.askYesNo(Texts::exitTitle(), Texts::exitQuestion()))
        return;
    WindowTop = 1245;
    WindowHeight = 5895;
    StartFoldAway();
    Timer17->setEnabled(true);
    if (removeTrayIcon)
        removeTrayIcon();
}

void Form1::exitWatchTick()
{
    if (WindowHeight > 0)
        return;
    Timer17->setEnabled(false);
    // The program may be ending in the middle of a ring: the bell stops with it.
    m_bellLine.LineOff();
    m_platform.endProgram();
}

} // namespace orvana
