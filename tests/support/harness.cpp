#include "harness.h"

#include "ui/wiring.h"

namespace orvana::test {

Harness::Harness(const QDateTime& start, const QTimeZone& zone)
    : CoreHarness(start, zone)
    , platform { timers, messages, tray, *this }
{
}

Harness::~Harness() = default;

bool Harness::start()
{
    trayWindow = std::make_unique<TrayWindow>(platform);
    if (!trayWindow->Load())
        return false;
    startBell(*trayWindow, core);
    return true;
}

PictureButton* Harness::holdButtonInReach(bool emergency)
{
    MainWindow& f = form();
    if (emergency)
        return f.emergencyButton;
    f.openDevicePanel();
    advanceMs(3000);
    return f.lineTestButton;
}

MainWindow& Harness::startShown()
{
    start();
    // The pop-up takes 63 frames; let it finish.
    advanceMs(2000);
    return form();
}

} // namespace orvana::test
