#pragma once

#include <QString>
#include <QStringList>

// Where the configurator keeps its program folder (Tessel.xml, PROJECTS,
// MASTER, LANGUAGE, the update program and its parameter file) and where it
// finds the files installed with it (the shipped languages and flags).
namespace programfolder {

// A file of this name beside the executable makes that folder the program
// folder: a copied, self-contained installation.
inline constexpr const char *kPortableMarker = "portable";

// What the choice depends on, gathered once so that tests can set it.
struct Environment
{
    QString executableFolder;
    QString xdgDataHome; // XDG_DATA_HOME as set; empty when unset
    QString homeFolder;  // the user's home folder
};

enum class Origin { CommandLine, Portable, UserData };

struct Choice
{
    QString folder; // absolute and clean, without a trailing separator
    Origin origin = Origin::UserData;
};

// The running process's environment.
Environment currentEnvironment();

// In this order: `homeOption` (the --home argument) when not empty, made
// absolute against the current folder; the executable's folder when it holds
// a file named "portable"; else <data home>/tessel, where the data home is
// XDG_DATA_HOME when it is an absolute path and ~/.local/share otherwise.
Choice choose(const QString &homeOption, const Environment &env);

// Creates `folder` with its parents where missing. False, with the reason,
// when it cannot be created or names something that is not a folder.
bool prepare(const QString &folder, QString *error = nullptr);

// The folder of the files installed with the program: <exe>/../share/tessel
// for an installed program, <exe>/share/tessel in the build tree; the first
// one that holds a LANGUAGE folder. Empty when there is none.
QString installedDataFolder(const QString &executableFolder);

// LANGUAGE inside the installed data folder; empty when `dataFolder` is.
QString shippedLanguageFolder(const QString &dataFolder);

} // namespace programfolder
