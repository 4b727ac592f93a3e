/*
 * Reduces a field to the shortest text of its leading number.
 */
#include "core/schedule/normalise_field.h"

#include "core/schedule/field_number.h"

namespace orvana {

QString normaliseField(const QString& text)
{
    return leadingNumber(text).toText();
}

} // namespace orvana
