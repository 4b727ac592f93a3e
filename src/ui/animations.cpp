// The two panels slide in small fixed steps, one a frame. The state variables are the only
// record of where a panel stands; a step always starts from them. (The whole window's pop-up
// and fold-away are counted by the bell controller, which the clock depends on.) Every change
// of a panel's place also changes what the keyboard reaches (updateReach, ui/reach.cpp).
#include "ui/main_window.h"

namespace orvana {

// ---------------------------------------------------------------- the schedule editor

void MainWindow::openEditor()
{
    Timer7->setEnabled(false);
    Timer6->setEnabled(true);
    updateReach();
}

void MainWindow::closeEditor()
{
    Timer6->setEnabled(false);
    Timer7->setEnabled(true);
    updateReach();
}

void MainWindow::editorSlideInTick()
{
    EditorPanelTop = qint16(EditorPanelTop + 1);
    applyEditorTop(EditorPanelTop);
    editorFrame->show();
    if (EditorPanelTop >= 5) { // the design compares with 4.5
        Timer6->setEnabled(false);
        EditorPanelTop = 4; // 4.5 rounded half to even; the panel stays at 5
    }
    updateReach();
}

void MainWindow::editorSlideOutTick()
{
    EditorPanelTop = qint16(EditorPanelTop - 1);
    applyEditorTop(EditorPanelTop);
    editorFrame->show();
    if (EditorPanelTop <= -95) {
        Timer7->setEnabled(false);
        EditorPanelTop = -95;
        // The focus leaves the editor before it is hidden (back to the gear, see updateReach).
        updateReach();
        editorFrame->hide();
    }
}

// ---------------------------------------------------------------- the device panel

void MainWindow::openDevicePanel()
{
    emit portListWanted(); // an adapter plugged in since shows up
    Timer14->setEnabled(false);
    Timer13->setEnabled(true);
    updateReach();
}

void MainWindow::closeDevicePanel()
{
    lineTestButton->endPress(); // the line test slides out of reach
    Timer13->setEnabled(false);
    Timer14->setEnabled(true);
    updateReach();
}

void MainWindow::deviceSlideInTick()
{
    DevicePanelTop = qint16(DevicePanelTop + 1);
    applyDeviceTop(DevicePanelTop);
    if (DevicePanelTop >= 2) {
        Timer13->setEnabled(false);
        DevicePanelTop = 2;
    }
    updateReach();
}

void MainWindow::deviceSlideOutTick()
{
    DevicePanelTop = qint16(DevicePanelTop - 1);
    applyDeviceTop(DevicePanelTop);
    if (DevicePanelTop <= -100) {
        Timer14->setEnabled(false);
        DevicePanelTop = -100;
    }
    updateReach(); // hidden once it is away
}

} // namespace orvana
