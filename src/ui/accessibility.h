#pragma once

namespace orvana {

// What a screen reader is told about the windows' own controls (QAccessible's factory for them;
// Qt's own interfaces serve every standard control):
//  - the main window is a window named by its title;
//  - the panels (the bell board, the editor, the device panel) are panes with Thai names;
//  - every picture button (PictureButton) and every picture that works as a button (the save and
//    cancel pictures) is a push button with a Press action. Press on a button that works while
//    held (the emergency bell, the line test) holds it for PictureButton::kAccessiblePressMs, and
//    a Press meanwhile starts that time again; on any other, it clicks. A control out of the
//    keyboard's reach (see MainWindow::updateReach) refuses Press, and one that a panel covers says
//    it is off screen.
// Installed once, before the first window is made; more calls do nothing.
void installAccessibility();

} // namespace orvana
