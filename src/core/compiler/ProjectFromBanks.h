#pragma once

#include "core/project/Projects.h"

#include <QString>
#include <QStringList>

struct Workspace;

namespace compiler {

// Creates PROJECTS/<name> from a pair of bank images: the seven project files
// that compile back to them (decompileBankFiles), the two images themselves
// in its bin folder, and makes it the active project. The name is checked as
// by projects::create(). Images that are refused leave no folder behind:
// ImagesRefused with the reason in `error`. On success `notes` receives one
// line per kind of setting the images do not hold, in the words of the
// windows and the workspace's language, and a last line saying where the
// images were kept.
projects::CreateResult createProjectFromBankImages(Workspace &ws, const QString &name, const QString &bank1Path,
                                                  const QString &bank2Path, QStringList *notes, QString *error);

} // namespace compiler
