#pragma once

#include "core/base/StringIds.h"

#include <QString>
#include <QStringList>

struct Workspace;

namespace projects {

enum class CreateResult {
    Created,
    EmptyName,     // Str::NewConfNameEmpty
    AlreadyExists, // Str::NewConfFolderExists
    CannotCreate,  // Str::NewConfNameNotValid
    ImagesRefused, // the reader's or the decompiler's reason, no string of its own
};

// Creates PROJECTS/<name> and its bin folder, and makes it the active project.
// The name is used exactly as typed. A name that would not name one folder
// directly inside PROJECTS is refused like a name the file system refuses.
CreateResult create(Workspace &ws, const QString &name);

// Whether `name` may name a new project: Created when it may, else the
// refusal create() would give (checked again on creation).
CreateResult checkNewName(const Workspace &ws, const QString &name);

// The string-table entry of the message for a failed creation (unset for
// Created).
StrRef messageIndex(CreateResult result);

// The folders directly inside the projects folder, hidden ones left out, in
// name order (letter case ignored), so the list is stable on every system.
QStringList list(const QString &projectsFolder);

// Index in `names` of the entry to pre-select for the active project: its
// name compared without regard to case, else the first entry; -1 when empty.
int preselect(const QStringList &names, const QString &activeName);

} // namespace projects
