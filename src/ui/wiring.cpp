#include "ui/wiring.h"

#include "core/bell/bell_controller.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/window_face.h"

namespace orvana {

void startBell(Form2& tray, BellController& core)
{
    Form1* window = tray.form1();
    Schedule* schedule = &core.schedule();

    // What the bell controller says, shown.
    auto* face = new WindowFace(tray, &tray);
    face->follow(core);
    QObject::connect(&core, &BellController::programEndWanted, window, [window] { window->platform().session.endProgram(); });
    QObject::connect(schedule, &Schedule::rowShown, window, &Form1::showRow);
    QObject::connect(schedule, &Schedule::shutdownSwitchShown, window, &Form1::showShutdownSwitch);
    QObject::connect(schedule, &Schedule::boardSlotShown, window, &Form1::showBoardSlot);
    QObject::connect(schedule, &Schedule::daysShown, window, &Form1::showDays);
    QObject::connect(schedule, &Schedule::boardDaysShown, window, &Form1::showBoardDays);
    QObject::connect(&core, &BellController::lineFaultChanged, window, &Form1::showLineFault);
    QObject::connect(&core, &BellController::lineFaultChanged, &tray, &Form2::showLineFault);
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
