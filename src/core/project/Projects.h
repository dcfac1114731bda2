#pragma once

#include "core/lang/StringIds.h"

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

// Creates PROJECTS/<name> from a pair of bank images: the seven project files
// that compile back to them (compiler::decompileBankFiles), the bin folder,
// and makes it the active project. The name is checked as by create(). Images
// that are refused leave no folder behind: ImagesRefused with the reason in
// `error`. On success `notes` receives one line per kind of setting the
// images do not hold.
CreateResult createFromBankImages(Workspace &ws, const QString &name, const QString &bank1Path,
                                  const QString &bank2Path, QStringList *notes, QString *error);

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
