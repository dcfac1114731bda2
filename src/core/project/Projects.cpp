#include "core/project/Projects.h"

#include "core/project/Workspace.h"
#include "core/base/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// The folders directly inside `folder` (links to folders too), hidden ones
// left out, in no particular order. The directory stream gives each entry's
// type on common file systems, so only links and entries of unknown type are
// looked up one by one.
QStringList folderNames(const QString &folder)
{
    QStringList names;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return names;
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue; // ".", ".." and hidden entries
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            const QByteArray full = path + '/' + e->d_name;
            isFolder = ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            names.append(QFile::decodeName(e->d_name));
    }
    ::closedir(dir);
#else
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
#endif
    return names;
}

} // namespace

namespace projects {

CreateResult checkNewName(const Workspace &ws, const QString &name)
{
    if (name.isEmpty())
        return CreateResult::EmptyName;
    const QString folder = joinPath(ws.projectsFolder, name);
    if (isSingleNameComponent(name) && QFileInfo(folder).isDir())
        return CreateResult::AlreadyExists;
    if (!isSingleNameComponent(name) || QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        return CreateResult::CannotCreate;
    return CreateResult::Created;
}

CreateResult create(Workspace &ws, const QString &name)
{
    const CreateResult check = checkNewName(ws, name);
    if (check != CreateResult::Created)
        return check;
    const QString folder = joinPath(ws.projectsFolder, name);
    if (!QDir().mkdir(folder))
        return CreateResult::CannotCreate;
    QDir().mkpath(joinPath(folder, QStringLiteral("bin")));
    ws.setActiveProject(name);
    return CreateResult::Created;
}

StrRef messageIndex(CreateResult result)
{
    switch (result) {
    case CreateResult::Created:
        return {};
    case CreateResult::EmptyName:
        return Str::NewConfNameEmpty;
    case CreateResult::AlreadyExists:
        return Str::NewConfFolderExists;
    case CreateResult::CannotCreate:
    case CreateResult::ImagesRefused:
        return Str::NewConfNameNotValid;
    }
    return Str::NewConfNameNotValid;
}

QStringList list(const QString &projectsFolder)
{
    // One sort on keys folded once (thousands of projects list in a few
    // milliseconds; the sorted listing of QDir takes several times longer).
    struct Entry
    {
        QString key;
        QString name;
    };
    std::vector<Entry> entries;
    for (QString &name : folderNames(projectsFolder)) {
        QString key = name.toCaseFolded();
        entries.push_back({std::move(key), std::move(name)});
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
