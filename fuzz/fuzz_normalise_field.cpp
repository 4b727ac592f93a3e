// Any text through the editor's clean-up: the result is a plain decimal, cleaning it again
// changes nothing, and it keeps the number the original began with.
#include "core/schedule/field_number.h"
#include "core/schedule/normalise_field.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString clean = orvana::normaliseField(text);
    static const QRegularExpression plain(QStringLiteral("^(0|-?[1-9][0-9]*(\\.[0-9]*[1-9])?|-?0\\.[0-9]*[1-9])$"));
    if (!plain.match(clean).hasMatch())
        std::abort();
    if (orvana::normaliseField(clean) != clean)
        std::abort();
    if (orvana::fieldNumber(clean) != orvana::fieldNumber(text))
        std::abort();
    return 0;
}
