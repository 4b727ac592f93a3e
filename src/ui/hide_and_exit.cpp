// Hiding into the notification area, and leaving the program.
#include "ui/platform/message_box.h"
#include "ui/main_window.h"

namespace orvana {

void MainWindow::hideToTray()
{
    emit hideRequested();
    // Asked again on every hide: a missing icon comes back, a present one stays single.
    emit trayIconWanted();
}

void MainWindow::exitProgram()
{
    // Bell times keep ringing while the question is open.
    if (!m_platform.messages.askYesNo(Texts::exitTitle(), Texts::exitQuestion()))
        return;
    emit exitConfirmed();
    emit trayIconRemovalWanted();
}

} // namespace orvana
