#pragma once

#include <QDir>
#include <QString>

// Paths are plain concatenations of a folder, the platform's separator and a
// name; nothing is normalised.
inline QString joinPath(const QString &folder, const QString &name)
{
    return folder + QDir::separator() + name;
}

// True when `name` can only name one entry directly inside a folder: not
// empty, not "." or "..", and free of "/", "\" and control characters.
inline bool isSingleNameComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}
