#pragma once

#include "core/project/ProjectFiles.h"

#include "core/compiler/CanopenTables.h"
#include "core/compiler/CompileError.h"
#include "core/compiler/ParGenRecord.h"
#include "core/compiler/SnmpTables.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace compiler {

// The seven project files the compiler reads.
using ProjectPaths = ProjectFiles;

// Every table of one compile. Constructed in the initial state: the record
// holds its initial values, every access entry is cleared, the node guarding
// and SNMP tables are zero.
struct CompiledTables
{
    ParGenRecord record;
    CanopenTables canopen;
    SnmpTables snmp;
};

// The result of one compile: the tables, the two bank images and the rows
// that found no room. Each compile builds a new one, so nothing of an
// earlier compile survives into the next.
struct Compilation
{
    std::unique_ptr<CompiledTables> tables;
    QByteArray bank1; // 27136 bytes, loaded at 0x68000
    QByteArray bank2; // 57344 bytes, loaded at 0x56000
    DroppedRowsList dropped;

    const ParGenRecord &record() const { return tables->record; }
};

// Compile_Project: reads every project file (a missing file leaves its
// tables empty) and builds both images in memory. Throws XmlError for a file
// that is not well-formed and ConversionError for a required SDO or PDO
// attribute that is missing or not a whole number; nothing is written.
Compilation compileProject(const ProjectPaths &paths);

// Name and used entries of every table, in bank order, for reports (the
// restart mask counts its set bits).
struct TableCount
{
    QString table;
    quint32 count;
    int capacity;
};
QList<TableCount> tableCounts(const ParGenRecord &record);

// Paths of the bank files of the project in `projectFolder`.
QString bank1Path(const QString &projectFolder);
QString bank2Path(const QString &projectFolder);

// Write_Bank_Files: writes bank1.bin and bank2.bin into the project's bin
// folder as one unit (replaceFolderAtomically): whatever fails or is killed,
// bin/ holds both old images or both new ones. A bin/ that is a link, or that
// holds a link or anything but regular files, is refused. On failure returns
// false and sets `error` to a text naming the file and the system's reason.
bool writeBankFiles(const QString &projectFolder, const Compilation &compilation, QString *error);

// Parses the project files that exist, as the compile does, without
// compiling them; returns the number of files parsed. Throws XmlError.
int parseProjectFiles(const ProjectPaths &paths);

} // namespace compiler
