#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading the files the configurator takes in (project files, the settings
// file, language files, flag pictures). Only regular files are read, never
// more than a limit per kind that no real file comes near, and nothing
// blocks: a FIFO, a device or a folder is refused at once.
namespace input {

// Limits per kind of file. A full project file is about 100 KB, the shipped
// language file 15 KB, a flag picture 5 KB.
inline constexpr qint64 kXmlFileLimit = 16 * 1024 * 1024;     // project files, Tessel.xml
inline constexpr qint64 kLanguageFileLimit = 1024 * 1024;     // LANGUAGE/<name>.lng
inline constexpr qint64 kPictureFileLimit = 1024 * 1024;      // LANGUAGE/<name>.bmp

// True when something (of any kind, a dangling link included) has this name.
bool entryExists(const QString &path);

// Reads the whole of the regular file `path` (a link to one is followed).
// Returns nullopt and sets `reason` (a text without the path, such as "not a
// regular file; not read") when it is missing, not a regular file, larger
// than `maxBytes` or cannot be read.
std::optional<QByteArray> readFile(const QString &path, qint64 maxBytes, QString *reason = nullptr);

} // namespace input
