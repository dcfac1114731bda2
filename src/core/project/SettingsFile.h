#pragma once

#include <QString>

struct Workspace;

namespace settings {

// Reads Tessel.xml into the workspace. Each value is read on its own; a value
// that is missing or unreadable gets its default. A file that is not
// well-formed (or cannot be read at all) leaves every default in place.
// Returns false in that case, with the reason in `problem`.
bool read(Workspace &ws, const QString &path, QString *problem = nullptr);

// As read(), on the bytes of a file already in memory; `fileName` is what a
// problem names.
bool readBytes(Workspace &ws, const QByteArray &bytes, const QString &fileName, QString *problem = nullptr);

// The name under which a settings file that could not be read is kept.
QString badCopyPath(const QString &path);

// Renames the settings file at `path` to badCopyPath(path), replacing an
// older copy, so that saving the settings does not destroy a hand edit.
// Returns false with the system's reason on failure.
bool keepBadCopy(const QString &path, QString *error = nullptr);

// The bytes of Tessel.xml for the workspace's current state.
QByteArray build(const Workspace &ws);

// Writes Tessel.xml (Save_Setting). Returns false with a reason on failure.
bool save(const Workspace &ws, QString *error = nullptr);

} // namespace settings
