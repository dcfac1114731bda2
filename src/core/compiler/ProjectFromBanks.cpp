#include "core/compiler/ProjectFromBanks.h"

#include "core/base/AtomicFile.h"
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
    Decompiled made;
    if (!decompileIntoProject(bank1Path, bank2Path, folder, &made, error))
        return projects::CreateResult::ImagesRefused;
    // The images the project came from stay with it, where Update Device
    // writes them: they compile from its files byte for byte.
    QString writeError;
    if (!replaceFolderAtomically(folder, QStringLiteral("bin"),
                                 {{QStringLiteral("bank1.bin"), made.bank1}, {QStringLiteral("bank2.bin"), made.bank2}},
                                 &writeError)) {
        // Nothing half made stays behind: the folder was new.
        QDir(folder).removeRecursively();
        if (error)
            *error = writeError;
        return projects::CreateResult::ImagesRefused;
    }
    if (notes) {
        *notes = windowTexts(made.notes, ws.strings);
        notes->append(ws.str(Str::BankImagesKept));
    }
    ws.setActiveProject(name);
    return projects::CreateResult::Created;
}

} // namespace compiler
