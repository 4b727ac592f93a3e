#pragma once

#include <QString>

namespace orvana {

// A count or length text replaced by the shortest decimal text of its leading number, without
// rounding: "05" -> "5", "5x" -> "5", " 7" -> "7", "2." -> "2", ".5" -> "0.5", "x" -> "0".
QString normaliseField(const QString& text);

} // namespace orvana
