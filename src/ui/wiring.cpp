/*
 * Joins the windows to the bell controller with Qt signals and slots, then sets the controller
 * going. What the controller and its schedule report goes to the main window, the tray window or a
 * WindowFace; what the user does goes back to the controller or straight to the schedule. All
 * connections are made before the first call into the controller, so what loading reports already
 * has its receivers.
 */
#include "ui/wiring.h"

#include "core/bell/bell_controller.h"
#include "ui/main_window.h"
#include "ui/tray_window.h"
#include "ui/window_face.h"

namespace orvana {

// Call it once per pair of windows and controller: a second call would add another face and a
// second set of connections, and each press or edit would then be delivered twice. The tray must
// already have its main window, which is used here unchecked.
void startBell(TrayWindow& tray, BellController& core, bool popUp)
{
    MainWindow* window = tray.mainWindow();
    Schedule* schedule = &core.schedule();

    // What the bell controller says, shown.
    auto* face = new WindowFace(tray, &tray);
    // The face is a child of the tray window and is deleted with it, so no pointer to it is kept.
    face->follow(core);
    // With the window as context object, the lambda runs on the window's thread even when the
    // controller emits from another, and the connection goes when the window does, so the captured
    // pointer is not used after that.
    QObject::connect(&core, &BellController::programEndWanted, window, [window] { window->platform().session.endProgram(); });
    QObject::connect(schedule, &Schedule::rowShown, window, &MainWindow::showRow);
    QObject::connect(schedule, &Schedule::shutdownSwitchShown, window, &MainWindow::showShutdownSwitch);
    QObject::connect(schedule, &Schedule::boardSlotShown, window, &MainWindow::showBoardSlot);
    QObject::connect(schedule, &Schedule::daysShown, window, &MainWindow::showDays);
    QObject::connect(schedule, &Schedule::boardDaysShown, window, &MainWindow::showBoardDays);
    QObject::connect(&core, &BellController::lineFaultChanged, window, &MainWindow::showLineFault);
    QObject::connect(&core, &BellController::lineFaultChanged, &tray, &TrayWindow::showLineFault);
    QObject::connect(&core, &BellController::portChoiceNotSaved, window, &MainWindow::showPortNotSaved);
    QObject::connect(&core, &BellController::clockSyncChanged, window, &MainWindow::showClockSync);
    QObject::connect(&core, &BellController::clockSyncChanged, &tray, &TrayWindow::showClockSync);
    QObject::connect(schedule, &Schedule::storeReported, window, &MainWindow::showStoreReport);
    QObject::connect(schedule, &Schedule::holidaysShown, window, &MainWindow::keepHolidays);
    QObject::connect(schedule, &Schedule::scheduleStateReported, window, &MainWindow::showScheduleState);

    // What the user does, handed over.
    QObject::connect(window, &MainWindow::saveRequested, &core, &BellController::SaveSchedule);
    QObject::connect(window, &MainWindow::cancelRequested, &core, &BellController::CancelEdit);
    // Press and release go to the same receiver, so even when queued they arrive in the order they
    // were made.
    QObject::connect(window, &MainWindow::emergencyBellPressed, &core, &BellController::emergencyBellDown);
    QObject::connect(window, &MainWindow::emergencyBellReleased, &core, &BellController::emergencyBellUp);
    QObject::connect(window, &MainWindow::lineTestPressed, &core, &BellController::lineTestDown);
    QObject::connect(window, &MainWindow::lineTestReleased, &core, &BellController::lineTestUp);
    QObject::connect(window, &MainWindow::shutDownNowRequested, &core, &BellController::shutDownNow);
    QObject::connect(window, &MainWindow::cancelShutdownRequested, &core, &BellController::cancelShutdown);
    QObject::connect(window, &MainWindow::hideRequested, &core, &BellController::hideToTray);
    QObject::connect(window, &MainWindow::exitConfirmed, &core, &BellController::exitProgram);
    // Edits bypass the controller, while save and cancel go through it. If both receivers share a
    // thread, an edit made before a save is also handled before it.
    QObject::connect(window, &MainWindow::hourEdited, schedule, &Schedule::setHour);
    QObject::connect(window, &MainWindow::minuteEdited, schedule, &Schedule::setMinute);
    QObject::connect(window, &MainWindow::countEdited, schedule, &Schedule::setCount);
    QObject::connect(window, &MainWindow::lengthEdited, schedule, &Schedule::setLength);
    QObject::connect(window, &MainWindow::shutdownSwitchEdited, schedule, &Schedule::setShutdownSwitch);
    QObject::connect(window, &MainWindow::holidaysAccepted, schedule, &Schedule::setHolidays);
    QObject::connect(window, &MainWindow::daysEdited, schedule, &Schedule::setDays);
    QObject::connect(window, &MainWindow::portChosen, &core, &BellController::choosePort);
    QObject::connect(window, &MainWindow::portListWanted, &core, &BellController::listPorts);
    QObject::connect(&tray, &TrayWindow::popUpRequested, &core, &BellController::StartPopUp);

    // On the same thread this runs Load before going on; otherwise it only posts the call, and
    // Load may still be pending when this function returns.
    QMetaObject::invokeMethod(&core, &BellController::Load);
    if (!popUp)
        return;
    // Issued after Load to the same object, so the schedule is loaded before the pop-up starts,
    // whether the calls are direct or queued.
    QMetaObject::invokeMethod(&core, &BellController::StartPopUp);
    // Shown at height 0; the pop-up grows it.
    window->show();
}

} // namespace orvana
