#include "ui/wiring.h"

#include "core/bell/bell_controller.h"
#include "ui/form1.h"
#include "ui/form2.h"

namespace orvana {

void startBell(Form2& tray, BellController& core)
{
    Form1* window = tray.form1();
    Schedule* schedule = &core.schedule();

    // What the bell controller says, shown.
    QObject::connect(&core, &BellController::clockShown, window, &Form1::showClock);
    QObject::connect(&core, &BellController::ringSecondShown, window, &Form1::showRingSecond);
    QObject::connect(&core, &BellController::ringsDoneShown, window, &Form1::showRingsDone);
    QObject::connect(&core, &BellController::ringTextShown, window, &Form1::showRingText);
    QObject::connect(&core, &BellController::ringTextVisible, window, &Form1::setRingTextVisible);
    QObject::connect(&core, &BellController::ringFacesVisible, window, &Form1::setRingFacesVisible);
    QObject::connect(&core, &BellController::shutdownTimeShown, window, &Form1::showShutdownTime);
    QObject::connect(&core, &BellController::countdownShown, window, &Form1::showCountdown);
    QObject::connect(&core, &BellController::countdownHidden, window, &Form1::hideCountdown);
    QObject::connect(&core, &BellController::shutdownFailureShown, window, &Form1::showShutdownFailure);
    QObject::connect(&core, &BellController::noticeShown, window, &Form1::showNotice);
    QObject::connect(&core, &BellController::shutdownButtonsVisible, window, &Form1::setShutdownButtonsVisible);
    QObject::connect(&core, &BellController::windowHeightApplied, window, &Form1::applyWindowHeight);
    QObject::connect(&core, &BellController::windowTopApplied, window, &Form1::applyWindowTop);
    QObject::connect(&core, &BellController::windowShowWanted, window, &QWidget::show);
    QObject::connect(&core, &BellController::windowHideWanted, window, &QWidget::hide);
    QObject::connect(&core, &BellController::foldAwayStarted, window, &Form1::endHeldPresses);
    QObject::connect(&core, &BellController::programEndWanted, window, [window] { window->platform().session.endProgram(); });
    QObject::connect(schedule, &Schedule::rowShown, window, &Form1::showRow);
    QObject::connect(schedule, &Schedule::shutdownSwitchShown, window, &Form1::showShutdownSwitch);
    QObject::connect(schedule, &Schedule::boardSlotShown, window, &Form1::showBoardSlot);
    QObject::connect(schedule, &Schedule::daysShown, window, &Form1::showDays);
    QObject::connect(schedule, &Schedule::boardDaysShown, window, &Form1::showBoardDays);
    QObject::connect(&core, &BellController::nextBellShown, &tray, &Form2::showNextBell);
    QObject::connect(&core, &BellController::lineFaultChanged, window, &Form1::showLineFault);
    QObject::connect(&core, &BellController::lineFaultChanged, &tray, &Form2::showLineFault);
    QObject::connect(&core, &BellController::portsListed, window, &Form1::showPorts);
    QObject::connect(&core, &BellController::portChoiceNotSaved, window, &Form1::showPortNotSaved);
    QObject::connect(&core, &BellController::clockSyncChanged, window, &Form1::showClockSync);
    QObject::connect(&core, &BellController::clockSyncChanged, &tray, &Form2::showClockSync);
    QObject::connect(schedule, &Schedule::storeReported, window, &Form1::showStoreReport);
    QObject::connect(schedule, &Schedule::holidaysShown, window, &Form1::keepHolidays);
    QObject::connect(schedule, &Schedule::scheduleStateReported, window, &Form1::showScheduleState);

    // What the user does, handed over.
    QObject::connect(window, &Form1::saveRequested, &core, &BellController::SaveSchedule);
    QObject::connect(window, &Form1::cancelRequested, &core, &BellController::CancelEdit);
    QObject::connect(window, &Form1::emergencyBellPressed, &core, &BellController::emergencyBellDown);
    QObject::connect(window, &Form1::emergencyBellReleased, &core, &BellController::emergencyBellUp);
    QObject::connect(window, &Form1::lineTestPressed, &core, &BellController::lineTestDown);
    QObject::connect(window, &Form1::lineTestReleased, &core, &BellController::lineTestUp);
    QObject::connect(window, &Form1::shutDownNowRequested, &core, &BellController::shutDownNow);
    QObject::connect(window, &Form1::cancelShutdownRequested, &core, &BellController::cancelShutdown);
    QObject::connect(window, &Form1::hideRequested, &core, &BellController::hideToTray);
    QObject::connect(window, &Form1::exitConfirmed, &core, &BellController::exitProgram);
    QObject::connect(window, &Form1::hourEdited, schedule, &Schedule::setHour);
    QObject::connect(window, &Form1::minuteEdited, schedule, &Schedule::setMinute);
    QObject::connect(window, &Form1::countEdited, schedule, &Schedule::setCount);
    QObject::connect(window, &Form1::lengthEdited, schedule, &Schedule::setLength);
    QObject::connect(window, &Form1::shutdownSwitchEdited, schedule, &Schedule::setShutdownSwitch);
    QObject::connect(window, &Form1::holidaysAccepted, schedule, &Schedule::setHolidays);
    QObject::connect(window, &Form1::daysEdited, schedule, &Schedule::setDays);
    QObject::connect(window, &Form1::portChosen, &core, &BellController::choosePort);
    QObject::connect(window, &Form1::portListWanted, &core, &BellController::listPorts);
    QObject::connect(&tray, &Form2::popUpRequested, &core, &BellController::StartPopUp);

    QMetaObject::invokeMethod(&core, &BellController::Load);
    QMetaObject::invokeMethod(&core, &BellController::StartPopUp);
    // Shown at height 0; the pop-up grows it.
    window->show();
}

} // namespace orvana
