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
    form2 = std::make_unique<Form2>(platform);
    if (!form2->Load())
        return false;
    startBell(*form2, core);
    return true;
}

PictureButton* Harness::holdButtonInReach(bool emergency)
{
    Form1& f = form();
    if (emergency)
        return f.emergencyButton;
    f.openDevicePanel();
    advanceMs(3000);
    return f.lineTestButton;
}

Form1& Harness::startShown()
{
    start();
    // The pop-up takes 63 frames; let it finish.
    advanceMs(2000);
    return form();
}

} // namespace orvana::test
