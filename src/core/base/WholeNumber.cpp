/*
 * Reads a 32-bit signed whole number with a hand-written scan. Blanks, then the sign, then the
 * base prefix are consumed in turn. Each digit is then folded into a 64-bit magnitude, which is
 * checked against the sign's bound after every step, so an out-of-range text fails instead of
 * wrapping.
 */
#include "core/base/WholeNumber.h"

std::optional<qint32> readWholeNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped here; a leading tab is not a blank and fails as a digit.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A text that stops after the blanks, sign or prefix, such as "-", "$" or "0x", has no digits
    // and is refused.
    if (i >= n)
        return std::nullopt;

    // Accumulate the magnitude in 64 bits; the bound depends on the sign.
    const qint64 limit = negative ? qint64(2147483648LL) : qint64(2147483647LL);
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Because the check runs after every digit, the magnitude never exceeds the bound times 16
        // plus 15, so 64 bits cannot overflow. "-2147483648" reaches 2147483648, equal to its
        // bound, and passes. "$80000000" is also 2147483648, but unsigned its bound is 2147483647,
        // so it fails.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -value : value);
}
