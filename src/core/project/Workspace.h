#pragma once

#include "core/project/ProjectFiles.h"
#include "core/lang/StringTable.h"
#include "core/simlink/Defaults.h"

#include <QString>
#include <QStringList>


// Default device address of the update dialog.
inline constexpr const char *kDefaultIpAddress = "192.168.2.205";

// The process-wide state of the configurator: folders, the active project,
// the settings of Tessel.xml and the string table. (The MIB writer keeps its
// two work lists to itself.)
struct Workspace
{
    StringTable strings;

    QString programFolder;
    QString masterFolder;
    QString projectsFolder;
    QString languageFolder;
    // The languages installed with the program (read-only); empty: none.
    QString shippedLanguageFolder;

    QString projectName;
    QString projectFolder; // empty: no active project

    QString lastIpAddress = QString::fromLatin1(kDefaultIpAddress);
    QString languageName = QStringLiteral("English");
    bool internetEnabled = false;
    bool updateCheckEnabled = false;
    bool enterJumpsToNextField = false;
    bool autoSizeColumnsOnDoubleClick = false;
    // Where the Try window's simulated gateway listens for SNMP managers, and
    // its CAN bus: tessel-sim's defaults until the user changes them.
    QString trySnmpAddress = simlink::defaultSnmpAddress();
    QString tryCanBus = QString(simlink::kDefaultCanBus);

    ProjectFiles files;

    // A named entry of the string table.
    QString str(Str id) const { return strings.text(id); }
    // Entry N, for entries taken from tables or runs (a base plus an offset).
    QString strAt(int index) const { return strings.text(index); }

    bool hasProject() const { return !projectFolder.isEmpty(); }
    bool updateTimerWanted() const { return internetEnabled && updateCheckEnabled; }

    // Sets the program folder and derives MASTER, PROJECTS and LANGUAGE.
    void setProgramFolder(const QString &folder);

    // Creates MASTER, PROJECTS and LANGUAGE where missing (one level each);
    // failures are not reported.
    void createFolders() const;

    // Recomputes the project file paths from the project folder (Set_Files).
    void setFiles();

    // Makes `name` the active project (empty: none) and recomputes the paths.
    void setActiveProject(const QString &name);

    QString settingsPath() const;

    // Where language files and flags are looked up: the user's LANGUAGE
    // first, so that a file of the same name there wins, then the shipped one.
    QStringList languageFolders() const;
};
