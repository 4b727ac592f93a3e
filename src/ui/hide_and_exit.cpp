// Hiding into the notification area, and leaving the program.
#include "platform/message_box.h"
#include "ui/form1.h"

namespace orvana {

void Form1::hideToTray()
{
    emit hideRequested();
    // Asked again on every hide: a missing icon comes back, a present one stays single.
    emit trayIconWanted();
}

void Form1::exitProgram()
{
    // Bell times keep ringing while the question is open.
    if (!m_platform.messages.askYesNo(Texts::exitTitle(), Texts::exitQuestion()))
        return;
    emit exitConfirmed();
    emit trayIconRemovalWanted();
}

} // namespace orvana
