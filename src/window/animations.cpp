// The window and its two panels move in small fixed steps, one per timer tick. The state
// variables are the only record of where things stand; a step always starts from them.
#include "window/form1.h"

namespace orvana {

// ---------------------------------------------------------------- the whole window

void Form1::StartPopUp()
{
    // A fold-away cut short here never gets to start the clock again. If it was folding away
    // with the clock stopped and no ring cycle is left to wait for (period 1's cycle has
    // ended), start the clock now. Not when period 1's own match, which has just stopped the
    // clock, cuts short a fold-away that began with the clock running.
    if (Timer9->isEnabled() && m_foldAwayFoundClockStopped && !Timer1->isEnabled() && !Timer2->isEnabled())
        Timer1->setEnabled(true);
    Timer9->setEnabled(false);
    Timer18->setEnabled(false);
    Timer8->setEnabled(true);
}

void Form1::StartFoldAway()
{
    // The buttons are on their way out of sight: a hold on them ends here, not when the
    // window is gone. A press during the fold-away itself ends when the window is hidden.
    endHeldPresses();
    Timer8->setEnabled(false);
    Timer19->setEnabled(false);
    m_foldAwayFoundClockStopped = !Timer1->isEnabled();
    Timer9->setEnabled(true);
}

void Form1::popUpGrowthTick()
{
    show();
    Timer19->setEnabled(true);
    WindowHeight = qint16(WindowHeight + 100);
    applyWindowHeight(WindowHeight);
    if (WindowHeight >= 6165) {
        Timer8->setEnabled(false);
        applyWindowHeight(6165);
        WindowHeight = 6165;
    }
}

void Form1::popUpRiseTick()
{
    WindowTop = qint16(WindowTop - 100);
    applyWindowTop(WindowTop);
    if (WindowTop <= 1200) {
        applyWindowTop(1200);
        Timer19->setEnabled(false);
        WindowTop = 1200;
    }
}

void Form1::foldAwayShrinkTick()
{
    Timer18->setEnabled(true);
    WindowHeight = qint16(WindowHeight - 100);
    applyWindowHeight(WindowHeight); // a negative height is not applied
    if (WindowHeight <= 0) {
        WindowHeight = 0;
        Timer9->setEnabled(false);
        Label20->setText(QStringLiteral("0"));
        hide();
        Timer1->setEnabled(true);
    }
}

void Form1::foldAwaySinkTick()
{
    WindowTop = qint16(WindowTop + 100);
    applyWindowTop(WindowTop);
    if (WindowTop >= 7500) {
        applyWindowTop(7500);
        Timer18->setEnabled(false);
        WindowTop = 7500;
    }
}

// ---------------------------------------------------------------- the schedule editor

void Form1::openEditor()
{
    Timer7->setEnabled(false);
    Timer6->setEnabled(true);
}

void Form1::closeEditor()
{
    Timer6->setEnabled(false);
    Timer7->setEnabled(true);
}

void Form1::editorSlideInTick()
{
    EditorPanelTop = qint16(EditorPanelTop + 1);
    applyEditorTop(EditorPanelTop);
    Frame2->show();
    if (EditorPanelTop >= 5) { // the design compares with 4.5
        Timer6->setEnabled(false);
        EditorPanelTop = 4; // 4.5 rounded half to even; the panel stays at 5
    }
}

void Form1::editorSlideOutTick()
{
    EditorPanelTop = qint16(EditorPanelTop - 1);
    applyEditorTop(EditorPanelTop);
    Frame2->show();
    if (EditorPanelTop <= -95) {
        Timer7->setEnabled(false);
        Frame2->hide();
        EditorPanelTop = -95;
    }
}

// ---------------------------------------------------------------- the device panel

void Form1::openDevicePanel()
{
    Timer14->setEnabled(false);
    Timer13->setEnabled(true);
}

void Form1::closeDevicePanel()
{
    Command11->endPress(); // the line test slides out of reach
    Timer13->setEnabled(false);
    Timer14->setEnabled(true);
}

void Form1::deviceSlideInTick()
{
    DevicePanelTop = qint16(DevicePanelTop + 1);
    applyDeviceTop(DevicePanelTop);
    if (DevicePanelTop >= 2) {
        Timer13->setEnabled(false);
        DevicePanelTop = 2;
    }
}

void Form1::deviceSlideOutTick()
{
    DevicePanelTop = qint16(DevicePanelTop - 1);
    applyDeviceTop(DevicePanelTop);
    if (DevicePanelTop <= -100) {
        Timer14->setEnabled(false);
        DevicePanelTop = -100;
    }
}

} // namespace orvana
