#pragma once

#include <QStringView>
#include <optional>

// The one rule by which every part of the configurator turns a text into a
// whole number: leading blanks are skipped, an optional sign follows, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X".
// An empty text, any other character (trailing blanks included) or a value
// outside the 32-bit signed range is not a number.
std::optional<qint32> readWholeNumber(QStringView text);

// Convenience for callers that have a default.
inline qint32 readWholeNumberOr(QStringView text, qint32 fallback)
{
    return readWholeNumber(text).value_or(fallback);
}
