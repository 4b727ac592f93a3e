/*
 * Reads the number a count or length text begins with and decides whether it can ring.
 * leadingNumber parses the text into digit strings, so nothing is lost to floating point.
 * fieldNumber rounds those digits to 16 bits, and cannotRingNumber combines the two to name a
 * reason.
 */
#include "core/schedule/field_number.h"

namespace orvana {

QString LeadingNumber::toText() const
{
    if (isZero())
        return QStringLiteral("0");
    QString text = negative ? QStringLiteral("-") : QString();
    text += integerDigits.isEmpty() ? QStringLiteral("0") : integerDigits;
    if (!fractionDigits.isEmpty())
        text += QLatin1Char('.') + fractionDigits;
    return text;
}

LeadingNumber leadingNumber(const QString& text)
{
    // Blanks go before parsing, so "1 2" reads as 12.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;

    LeadingNumber n;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        n.negative = s[i] == QLatin1Char('-');
        ++i;
    }
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    while (i < s.size() && isDigit(s[i]))
        n.integerDigits += s[i++];
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            n.fractionDigits += s[i++];
    }
    n.hasDigits = !n.integerDigits.isEmpty() || !n.fractionDigits.isEmpty();
    // Both trims matter to fieldNumber: "000005" passes its five-digit limit, and "2.50" counts as
    // exactly one half.
    while (n.integerDigits.startsWith(QLatin1Char('0')))
        n.integerDigits.remove(0, 1);
    while (n.fractionDigits.endsWith(QLatin1Char('0')))
        n.fractionDigits.chop(1);
    // "-0" ends up as plain zero; isZero holds only once the zeros are trimmed.
    if (n.isZero())
        n.negative = false;
    return n;
}

std::optional<qint16> fieldNumber(const QString& text)
{
    const LeadingNumber n = leadingNumber(text);
    // Six digits without a leading zero are at least 100000, so they cannot fit.
    if (n.integerDigits.size() > 5)
        return std::nullopt;
    qint32 magnitude = n.integerDigits.isEmpty() ? 0 : n.integerDigits.toInt();
    if (!n.fractionDigits.isEmpty()) {
        // Compare the fraction with one half, exactly.
        const QChar first = n.fractionDigits[0];
        const bool aboveHalf = first > QLatin1Char('5') || (first == QLatin1Char('5') && n.fractionDigits.size() > 1);
        const bool exactlyHalf = first == QLatin1Char('5') && n.fractionDigits.size() == 1;
        // "2.5" stays 2, "3.5" becomes 4 and "2.51" becomes 3.
        if (aboveHalf || (exactlyHalf && magnitude % 2 == 1))
            ++magnitude;
    }
    const qint32 value = n.negative ? -magnitude : magnitude;
    // The range is checked after rounding: "32767.5" becomes 32768 and is refused, while
    // "-32768.5" stays at -32768.
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return qint16(value);
}

std::optional<CannotRingNumber> cannotRingNumber(const QString& text)
{
    const LeadingNumber leading = leadingNumber(text);
    if (!leading.hasDigits)
        return CannotRingNumber::NoNumber;
    const std::optional<qint16> n = fieldNumber(text);
    // The value is out of range here, so its sign alone tells which side.
    if (!n)
        return leading.negative ? CannotRingNumber::BelowOne : CannotRingNumber::TooLarge;
    if (*n < 1)
        return CannotRingNumber::BelowOne;
    return std::nullopt;
}

} // namespace orvana
