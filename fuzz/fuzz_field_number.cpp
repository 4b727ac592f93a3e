// Any text as a count or length: the number read must agree with an independent reading of the
// leading number, rounded half to even, and never escape 16 bits.
#include "core/schedule/field_number.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qint16> value = orvana::fieldNumber(text);

    // Reference: strip blanks, take sign/digits/point/digits, evaluate exactly as a long double
    // where it is small enough to be exact.
    const orvana::LeadingNumber n = orvana::leadingNumber(text);
    if (n.integerDigits.size() <= 7 && n.fractionDigits.size() <= 7) {
        const long double magnitude = std::stold(std::string("0") + n.integerDigits.toStdString() + "."
                                                 + n.fractionDigits.toStdString() + "0");
        const long double exact = n.negative ? -magnitude : magnitude;
        long double rounded = std::nearbyint(exact); // default rounding: half to even
        if (rounded == 0)
            rounded = 0; // no negative zero
        const bool fits = rounded >= -32768 && rounded <= 32767;
        if (fits != value.has_value())
            std::abort();
        if (fits && *value != qint16(rounded))
            std::abort();
    }
    if (n.isZero() && (!value || *value != 0))
        std::abort();
    return 0;
}
