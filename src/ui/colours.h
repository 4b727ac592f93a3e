#pragma once

// The colours the windows share: the schedule editor's dark green with yellow writing, and the
// light red of a value refused or a record unread, which reads on the green.

#include <QColor>

namespace orvana {

inline const QColor kDarkGreen(0x00, 0x40, 0x00);
inline const QColor kYellow(0xFF, 0xFF, 0x00);
inline const QColor kProblem(0xFF, 0xA0, 0xA0);

} // namespace orvana
