#include "core/project/Projects.h"

#include "core/project/Workspace.h"
#include "core/base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace projects {

CreateResult create(Workspace &ws, const QString &name)
{
    if (name.isEmpty())
        return CreateResult::EmptyName;
    const QString folder = joinPath(ws.projectsFolder, name);
    if (isSingleNameComponent(name) && QFileInfo(folder).isDir())
        return CreateResult::AlreadyExists;
    if (!isSingleNameComponent(name) || QFileInfo::exists(folder) || !QDir().mkdir(folder))
        return CreateResult::CannotCreate;
    QDir().mkpath(joinPath(folder, QStringLiteral("bin")));
    ws.setActiveProject(name);
    return CreateResult::Created;
}

int messageIndex(CreateResult result)
{
    switch (result) {
    case CreateResult::Created:
        return 0;
    case CreateResult::EmptyName:
        return 45;
    case CreateResult::AlreadyExists:
        return 44;
    case CreateResult::CannotCreate:
        return 43;
    }
    return 43;
}

QStringList list(const QString &projectsFolder)
{
    QDir dir(projectsFolder);
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

int preselect(const QStringList &names, const QString &activeName)
{
    if (names.isEmpty())
        return -1;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(activeName, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

} // namespace projects
