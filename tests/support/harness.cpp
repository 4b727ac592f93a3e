#include "harness.h"

#include "record/today_bells.h"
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
    // Answered at once; the list takes each answer on its own turn, as it takes the record
    // thread's in the program.
    trayWindow->mainWindow()->setTodayBells(std::make_unique<record::TodayBells>(
        [this](const QDateTime& since, bool, const record::TodayBells::Done& done) {
            ++recordFetches;
            if (!recordProblem.isEmpty()) {
                done({ {}, recordProblem });
                return;
            }
            record::Fetched fetched;
            for (const record::Entry& e : std::as_const(recorded))
                if (e.at >= since)
                    fetched.entries.append(e);
            done(fetched);
        },
        clock));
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
