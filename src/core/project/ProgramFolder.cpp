/*
 * Decides where the program folder lives and where the installed data files are, from inputs
 * gathered once into an Environment so that choose() works on a plain struct. choose() only
 * computes a path; prepare() is what creates it, so callers run choose() and then prepare().
 * installedDataFolder() probes two places relative to the executable, and its result feeds
 * shippedLanguageFolder().
 */
#include "core/project/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace programfolder {

namespace {

const QString kFolderName = QStringLiteral("tessel");
const QString kLanguageFolderName = QStringLiteral("LANGUAGE");

// Relative paths resolve against the process's current folder at call time; cleanPath then drops
// "." and ".." and any trailing separator, so "../x" run from /home/a/b gives /home/a/x.
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString dataHome(const Environment &env)
{
    // A relative XDG_DATA_HOME is ignored: "data" falls back to <home>/.local/share.
    if (!env.xdgDataHome.isEmpty() && QDir::isAbsolutePath(env.xdgDataHome))
        return env.xdgDataHome;
    return QDir(env.homeFolder).filePath(QStringLiteral(".local/share"));
}

} // namespace

Environment currentEnvironment()
{
    Environment env;
    env.executableFolder = QCoreApplication::applicationDirPath();
    env.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    env.homeFolder = QDir::homePath();
    return env;
}

Choice choose(const QString &homeOption, const Environment &env)
{
    if (!homeOption.isEmpty())
        return {cleanAbsolute(homeOption), Origin::CommandLine};
    const QString marker = QDir(env.executableFolder).filePath(QString::fromLatin1(kPortableMarker));
    // The empty check matters because QDir of an empty path is the current folder, which would
    // otherwise be tested for the marker; isFile() also rejects a folder named like the marker.
    if (!env.executableFolder.isEmpty() && QFileInfo(marker).isFile())
        return {cleanAbsolute(env.executableFolder), Origin::Portable};
    // With XDG_DATA_HOME unset and home /home/u, this gives /home/u/.local/share/tessel.
    return {cleanAbsolute(QDir(dataHome(env)).filePath(kFolderName)), Origin::UserData};
}

bool prepare(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    // An existing folder passes as it is, without any check that it can be written.
    if (info.exists() && !info.isDir()) {
        if (error)
            *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1 could not be created").arg(folder);
        return false;
    }
    return true;
}

QString installedDataFolder(const QString &executableFolder)
{
    if (executableFolder.isEmpty())
        return {};
    const QDir exe(executableFolder);
    // The installed layout is tried first: an executable in /usr/bin gives /usr/share/tessel. Only
    // the presence of a LANGUAGE folder decides which candidate wins.
    for (const QString &candidate : {QStringLiteral("../share/tessel"), QStringLiteral("share/tessel")}) {
        const QString folder = QDir::cleanPath(exe.absoluteFilePath(candidate));
        if (QFileInfo(QDir(folder).filePath(kLanguageFolderName)).isDir())
            return folder;
    }
    return {};
}

QString shippedLanguageFolder(const QString &dataFolder)
{
    return dataFolder.isEmpty() ? QString() : QDir(dataFolder).filePath(kLanguageFolderName);
}

} // namespace programfolder
