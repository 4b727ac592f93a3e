#pragma once

// What the program's small windows beside the main window (the days off, today's bells) share:
// the schedule editor's dark green with yellow writing, the light red of a value refused or a
// record unread (which reads on the green), and how such a window is set up.

#include <QColor>

class QString;
class QWidget;

namespace orvana {

inline const QColor kDarkGreen(0x00, 0x40, 0x00);
inline const QColor kYellow(0xFF, 0xFF, 0x00);
inline const QColor kProblem(0xFF, 0xA0, 0xA0);

// A window of its own (a dialog of its parent) named `name`, with `title` for its title and for
// screen readers, the program's icon and control font, yellow on dark green; closing it never
// ends the program.
void setUpSmallWindow(QWidget& window, const QString& name, const QString& title);

} // namespace orvana
