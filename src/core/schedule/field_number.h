#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvana {

// The number a count or length text begins with, kept exactly as decimal digits.
// Blanks anywhere in the text are ignored; then an optional sign, digits, and an optional
// full stop with further digits are read, up to the first character that does not fit.
// A text that does not begin with a number gives 0 ("", "no", "-", ".").
struct LeadingNumber {
    bool negative = false;
    QString integerDigits;  // without leading zeros; empty for 0
    QString fractionDigits; // without trailing zeros; empty for none
    bool hasDigits = false; // whether any digit was read ("0" has one, "x" and "." none)

    bool isZero() const { return integerDigits.isEmpty() && fractionDigits.isEmpty(); }
    // The shortest decimal text of the value: "5", "-3", "0.5", "0".
    QString toText() const;
};

LeadingNumber leadingNumber(const QString& text);

// A count or length field read as its leading number, rounded to the nearest integer with a
// value exactly halfway going to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
// Empty when the result does not fit a 16-bit signed integer.
std::optional<qint16> fieldNumber(const QString& text);

// Why a count or length cannot ring, if it cannot: the ring cycle takes its FieldNumber, which
// must be 1 or more.
enum class CannotRingNumber {
    NoNumber, // it does not begin with a number ("", "no", "x")
    BelowOne, // 0, a fraction that rounds to 0, or negative (a negative beyond 16 bits too)
    TooLarge, // beyond 16 bits
};
std::optional<CannotRingNumber> cannotRingNumber(const QString& text);

} // namespace orvana
