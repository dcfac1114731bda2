#pragma once

#include "core/base/StringIds.h"

#include <QString>
#include <QStringList>

class StringTable;

// A string-table text with the values that take the places of its %1, %2, ...
// Core code that reports to the user keeps its messages in this form, so the
// window shows them in the chosen language and a tool without settings in
// the built-in English.
struct TableText
{
    Str id = Str::Begin;
    QStringList args;

    // The text of entry `id` in `strings`, its places filled.
    QString in(const StringTable &strings) const;
    // The same with the built-in English text.
    QString builtin() const;
};

// Fills %1 to %9 of `pattern` with `args` in one pass: a value that holds a
// place marker itself is left as it is. Places without a value stay.
QString fillPlaces(const QString &pattern, const QStringList &args);

// The built-in English text of an entry (a blank for entries without one).
QString builtinText(int index);
