#pragma once

#include "core/check/ProjectCheck.h"

#include <QStringList>

class StringTable;

// Whether a project is good, answered once for every front end: the verdict
// of `tessel-cli check`, the template check of `tessel-cli fleet` and the
// Project Overview's. The project check (every file through its editor's
// check, the findings across the tables), then the compile in memory and the
// MIB and the EDS built as their commands build them.
namespace projectcheck {

struct Verdict
{
    Report report;
    QStringList compile;            // the rows the compile would drop, or why it stops
    QStringList descriptionStopped; // why the MIB or the EDS writer would write nothing ("MIB: ...", "EDS: ...")
    QStringList descriptionNotes;   // the rows the MIB and the EDS leave out (the device still gets them)

    bool compileFailed() const { return !compile.isEmpty(); }

    // Every file passes its editor's check, the compile neither drops nor
    // stops, and the MIB and the EDS can be written. Warnings and notes of
    // the report, and the description notes, do not fail a project.
    bool passes() const;

    // One line per reason the project does not pass, as tessel-cli names
    // them: "ParGen.xml: ...", "compile: ...", "description files: ...".
    QStringList failures() const;
};

// Never throws.
Verdict judgeProject(const QString &projectFolder, const StringTable &strings);

} // namespace projectcheck
