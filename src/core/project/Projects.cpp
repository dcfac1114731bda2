#include "core/project/Projects.h"

#include "core/project/Workspace.h"
#include "core/base/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <vector>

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
    // The names come straight from the directory stream, which gives each
    // entry's type on common file systems, so no entry is looked up on its
    // own; then one sort on keys folded once (thousands of projects list in
    // a few milliseconds).
    struct Entry
    {
        QString key;
        QString name;
    };
    std::vector<Entry> entries;
    QDirIterator it(projectsFolder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QString name = it.fileName();
        entries.push_back({name.toCaseFolded(), std::move(name)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (Entry &e : entries)
        names.append(std::move(e.name));
    return names;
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
