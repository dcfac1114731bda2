#pragma once

#include "core/base/AtomicFile.h"
#include "core/compiler/BankReader.h"
#include "core/compiler/LossNotes.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

struct TableSchema;

// Turning the configuration of a pair of bank images back into the seven
// project files, as the editors write them, such that compiling those files
// gives the same two images byte for byte.
namespace compiler {

// One value of a project file: an attribute of a row or an element of
// ParGen.xml, and its text. The name is one of the files' own attribute and
// element names, which live as long as the program.
struct DecodedValue
{
    QLatin1StringView name;
    QString text;
};

// One row of a table file. `values` holds what the images give, in column
// order; columns not listed (Mnemonic, address bytes the row does not use)
// are written empty.
struct DecodedRow
{
    int number = 0; // 1-based row of its list
    QList<DecodedValue> values;

    // The text of a value; empty when not listed.
    QString value(QStringView name) const;
    QString value(QLatin1StringView name) const;
};

// One list of a table file: SDO_Read, Receive_PDO, ... or the rows of a file
// without lists (node guarding, restart).
struct DecodedList
{
    QString file;    // file name, e.g. "PDO_CANopen.xml"
    QString element; // list element, or the root for files without lists
    int capacity = 0;  // entries of the table in the images (restart: bits)
    int editorRows = 0; // rows the editor's grid holds
    QList<DecodedRow> rows;
};

// The decoded configuration in the form of the project files.
struct DecodedProject
{
    // The elements of ParGen.xml that the images hold, in file order (the
    // gateway address only when the default gateway is on).
    QList<DecodedValue> parameters;
    // Every list of the five table files and of SNMP_Trap.xml, in file order:
    // SDO server read/write, SDO client read/write, receive/transmit PDO,
    // node guarding, restart, SNMP read/write. Restart rows are all written
    // ("Y" or "N"); the used rows of the other tables.
    QList<DecodedList> lists;
    // One note per kind of information that the images do not hold, and its
    // line on the command line.
    QList<LossNote> lossNotes;
    QStringList notes;

    // The seven files (name, bytes), ParGen.xml first.
    QList<NamedBytes> files() const;
};

// Decodes the contents into project-file texts: numbers in the editors'
// form (Index as 0x and four hexadecimal digits, COB-ID in hexadecimal, all
// else decimal), check boxes "Y"/"N", ParGen flags "1"/"0". Where the
// compiler keeps a field's low bits only, the text chosen is one whose
// compile gives the same bytes.
DecodedProject decodeProject(const BankContents &contents);

// tessel-cli decompile and "New Configuration from bank images": reads both
// bank files, decodes them, checks that the files compile back to the same
// images byte for byte, and writes the seven files into `outDir` as one step
// (the folder is created, or an empty one filled). Refused, with nothing
// written: images the reader refuses, images that no project compiles to
// (named by file and offset), an `outDir` that holds anything or is not a
// folder, a parent folder that does not exist. Returns false with `error`
// set; on success `notes` receives the loss notes.
bool decompileBankFiles(const QString &bank1Path, const QString &bank2Path, const QString &outDir,
                        QStringList *notes, QString *error);

// The same, for New Configuration: the notes as notes (to be said in the
// windows' words) and the two images as they were read.
struct Decompiled
{
    QList<LossNote> notes;
    QByteArray bank1;
    QByteArray bank2;
};
bool decompileIntoProject(const QString &bank1Path, const QString &bank2Path, const QString &outDir, Decompiled *out,
                          QString *error);

// The first byte at which compiling `project` does not give `bank1`/`bank2`:
// empty when the files compile to the same images, else "<name>: offset n
// (0x..): <place>: ..." The project is compiled in a temporary folder.
QString compareRecompiled(const DecodedProject &project, const QByteArray &bank1, const QByteArray &bank2,
                          const QString &bank1Name, const QString &bank2Name);

} // namespace compiler
