#pragma once

#include <QFont>
#include <QString>

namespace orvana {

// A font of the design. Where the machine lacks the designed face, a Thai face of about the
// same visual size stands in for it (the designed Thai display faces draw small for their
// point size, so their stand-ins are set a little smaller).
QFont designFont(const QString& family, double points, bool bold = false);

// "MS Sans Serif" 8.25, the font of every control that names none.
QFont defaultControlFont();

} // namespace orvana
