/*
 * Turns a TableText into display text by taking its pattern, from a loaded table or the built-in
 * English, and filling its numbered places.
 */
#include "core/lang/TableText.h"

#include "core/lang/BuiltinStrings.h"
#include "core/lang/StringTable.h"

#include <algorithm>

QString fillPlaces(const QString &pattern, const QStringList &args)
{
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            // Only one digit is read, so "%12" is place 1 followed by "2"; a %0, a digit beyond
            // the argument count or a lone trailing % is copied as it is.
            const int n = pattern.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString builtinText(int index)
{
    const BuiltinString *end = kBuiltinStrings + kBuiltinStringCount;
    // The binary search needs kBuiltinStrings ordered by index.
    const BuiltinString *it =
        std::lower_bound(kBuiltinStrings, end, index, [](const BuiltinString &b, int i) { return b.index < i; });
    if (it != end && it->index == index)
        return QString::fromUtf16(it->text);
    return QStringLiteral(" ");
}

QString TableText::in(const StringTable &strings) const
{
    return fillPlaces(strings.text(id), args);
}

QString TableText::builtin() const
{
    return fillPlaces(builtinText(int(id)), args);
}
