/*
 * Derives the workspace's folder and file paths from the program folder and the active project.
 * setProgramFolder() must run before setActiveProject(), because the project folder is joined onto
 * projectsFolder, and setActiveProject() refreshes the file paths through setFiles().
 */
#include "core/project/Workspace.h"

#include "core/base/Paths.h"

#include <QDir>

void Workspace::setProgramFolder(const QString &folder)
{
    programFolder = folder;
    masterFolder = joinPath(folder, QStringLiteral("MASTER"));
    projectsFolder = joinPath(folder, QStringLiteral("PROJECTS"));
    languageFolder = joinPath(folder, QStringLiteral("LANGUAGE"));
}

void Workspace::createFolders() const
{
    // mkdir makes one level only, so the program folder itself must already exist.
    for (const QString &f : {masterFolder, projectsFolder, languageFolder}) {
        QDir dir(f);
        if (!dir.exists())
            QDir().mkdir(f);
    }
}

void Workspace::setFiles()
{
    files = ProjectFiles::inFolder(projectFolder);
}

void Workspace::setActiveProject(const QString &name)
{
    projectName = name;
    // An empty name still runs setFiles(), with an empty project folder.
    projectFolder = name.isEmpty() ? QString() : joinPath(projectsFolder, name);
    setFiles();
}

QString Workspace::settingsPath() const
{
    return joinPath(programFolder, QStringLiteral("Tessel.xml"));
}

QStringList Workspace::languageFolders() const
{
    QStringList folders{languageFolder};
    // The two folders are compared as strings, so two spellings of one folder are both listed.
    if (!shippedLanguageFolder.isEmpty() && shippedLanguageFolder != languageFolder)
        folders << shippedLanguageFolder;
    return folders;
}
