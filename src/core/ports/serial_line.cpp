/*
 * Maps each port failure to a fixed, untranslated word through a single switch, keeping no state.
 */
#include "core/ports/serial_line.h"

namespace orvana {

QString portFailureName(PortFailure kind)
{
    switch (kind) {
    case PortFailure::None:
        return QStringLiteral("none");
    case PortFailure::Missing:
        return QStringLiteral("missing");
    case PortFailure::Busy:
        return QStringLiteral("busy");
    case PortFailure::NotAllowed:
        return QStringLiteral("not_allowed");
    case PortFailure::ControlLinesRefused:
        return QStringLiteral("control_lines_refused");
    }
    // Reached only by a value outside the enumerators, since every case returns; it then reads
    // like no failure.
    return QStringLiteral("none");
}

} // namespace orvana
