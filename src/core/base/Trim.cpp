/*
 * Trims characters at or below U+0020 by moving two indices inward over the view and copying only
 * the span between them.
 */
#include "core/base/Trim.h"

namespace {
bool isTrimmed(QChar c) { return c.unicode() <= 0x20; }
} // namespace

QString systemTrim(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isTrimmed(text[b]))
        ++b;
    // Stopping at b means an all-blank text such as "  " ends with b = e = 2, giving an empty
    // string.
    while (e > b && isTrimmed(text[e - 1]))
        --e;
    return text.mid(b, e - b).toString();
}

QString systemTrimLeft(QStringView text)
{
    qsizetype b = 0;
    while (b < text.size() && isTrimmed(text[b]))
        ++b;
    return text.mid(b).toString();
}

QString systemTrimRight(QStringView text)
{
    qsizetype e = text.size();
    while (e > 0 && isTrimmed(text[e - 1]))
        --e;
    return text.left(e).toString();
}

bool holdsControl(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}
