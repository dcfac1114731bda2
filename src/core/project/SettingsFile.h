#pragma once

#include <QString>

struct Workspace;

namespace settings {

// Reads Tessel.xml into the workspace. Each value is read on its own; a value
// that is missing or unreadable gets its default. A file that is not
// well-formed leaves every default in place. Returns false in that case.
bool read(Workspace &ws, const QString &path);

// The bytes of Tessel.xml for the workspace's current state.
QByteArray build(const Workspace &ws);

// Writes Tessel.xml (Save_Setting). Returns false with a reason on failure.
bool save(const Workspace &ws, QString *error = nullptr);

} // namespace settings
