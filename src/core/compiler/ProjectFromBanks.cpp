#include "core/compiler/ProjectFromBanks.h"

#include "core/base/Paths.h"
#include "core/compiler/Decompiler.h"
#include "core/project/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace compiler {

projects::CreateResult createProjectFromBankImages(Workspace &ws, const QString &name, const QString &bank1Path,
                                                  const QString &bank2Path, QStringList *notes, QString *error)
{
    const projects::CreateResult check = projects::checkNewName(ws, name);
    if (check != projects::CreateResult::Created)
        return check;
    if (!QFileInfo(ws.projectsFolder).isDir())
        return projects::CreateResult::CannotCreate;
    const QString folder = joinPath(ws.projectsFolder, name);
    // The folder appears with its seven files in one step, or not at all.
    if (!decompileBankFiles(bank1Path, bank2Path, folder, notes, error))
        return projects::CreateResult::ImagesRefused;
    QDir().mkpath(joinPath(folder, QStringLiteral("bin")));
    ws.setActiveProject(name);
    return projects::CreateResult::Created;
}

} // namespace compiler
