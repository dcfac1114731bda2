#pragma once

#include <QString>
#include <QStringView>

// The configurator's trim: removes every character at or below U+0020 (blanks
// and control characters) at both ends. Not QString::trimmed, which knows
// other white space and keeps control characters.
QString systemTrim(QStringView text);
QString systemTrimLeft(QStringView text);
QString systemTrimRight(QStringView text);

// True when `text` holds a control character (below U+0020, or U+007F): a
// cell never takes one from pasted or imported text.
bool holdsControl(QStringView text);
