#pragma once

#include "core/params/CommParams.h"
#include "core/tables/TableSchema.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class StringTable;

// The project check: every project file through its editor's check (every
// failing row, not only the first), then what no single editor sees - the
// uses of the two data areas, PDOs sharing a COB-ID, SDO server objects
// listed twice, SNMP descriptions that clash with names of the MIB.
// Widget-free: tessel-cli and the overview window show the same report.
namespace projectcheck {

enum class Severity { Error, Warning, Note };
enum class Kind { RowError, Overlap, Unfed, OutsideArea, DuplicateCobId, DuplicateObject, MibName };
enum class Area { None, Input, Output };

// The kinds of table that use the data areas (the colours of the map).
enum class TableKind : quint8 { SdoServer, SdoClient, Pdo, Snmp, TriggeredSdo };
inline constexpr int kTableKindCount = 5;

// The kind of the rows of table `id` in the maps; nothing for a table
// whose rows use no data area.
std::optional<TableKind> tableKind(TableId id);

// Names as tessel-cli prints them: "error", "row-error", "input".
const char *severityName(Severity severity);
const char *kindName(Kind kind);
const char *areaName(Area area);
Severity severityOf(Kind kind);

// A row of a project file, counted as its editor counts it.
struct RowRef
{
    QString file;      // "PDO_CANopen.xml"
    QString list;      // list element ("Transmit_PDO"); the root element for a file without lists
    int listIndex = 0; // tab of the editor, from 0
    int row = 0;       // from 1 within the list
    int column = 0;    // grid column of the cell concerned (0: none)
    QString attribute; // attribute (or ParGen.xml element) of that cell; empty: none

    bool sameRow(const RowRef &other) const
    {
        return file == other.file && listIndex == other.listIndex && row == other.row;
    }
};

struct Finding
{
    Kind kind = Kind::RowError;
    QString message;
    Area area = Area::None;
    int firstByte = -1; // -1: not about bytes
    int lastByte = -1;
    QList<RowRef> rows;

    Severity severity() const { return severityOf(kind); }
};

// One project file as the editor's check sees it: passes, or the message the
// editor would show on OK (or why the file cannot be read).
struct FileStatus
{
    QString file;
    bool exists = false;
    bool ok = true;
    QString message;
    // Rows of the file past its editor's grids, one line per list: the
    // editor neither shows nor saves them (a note, not a failure).
    QStringList rowsPastGrids;
};

// One row's use of a data area: the bytes it writes or reads.
struct AreaUse
{
    RowRef row;
    TableKind table = TableKind::SdoServer;
    bool writes = false;
};

// The bits a use takes of one byte.
struct ByteUse
{
    int use = 0; // index into AreaMap::uses
    quint8 bits = 0xFF;
};

// Who writes and who reads each byte of one data area. A byte is overlapped
// when some bit of it is written by two rows, unfed when some bit is read
// that no row writes.
struct AreaMap
{
    Area area = Area::None;
    int size = 0;
    QList<AreaUse> uses;
    std::vector<std::vector<ByteUse>> bytes; // per byte, in the order the rows were read

    quint8 writtenBits(int byte) const;
    quint8 readBits(int byte) const;
    quint8 overlappedBits(int byte) const;
    bool overlapped(int byte) const { return overlappedBits(byte) != 0; }
    bool unfed(int byte) const { return (readBits(byte) & ~writtenBits(byte)) != 0; }
    // The kinds of table that write (or read) the byte, first user first.
    QList<TableKind> tables(int byte, bool writers) const;
};

struct Report
{
    QList<FileStatus> files; // the seven project files, in the order of the steps
    QList<Finding> findings; // row errors first, then by kind
    AreaMap input;
    AreaMap output;
    // ParGen.xml as the check read it (none when it cannot be read): a
    // front end that needs the project's settings takes them from here
    // rather than reading the file again.
    std::optional<params::CommParams> params;

    bool filesOk() const;
    int count(Severity severity) const;
    const AreaMap &map(Area area) const { return area == Area::Input ? input : output; }
};

// Runs the check on the project folder. Files that are missing count as the
// editors' empty defaults; a file that is not well-formed gets its error in
// `files` and adds nothing else. Never throws.
Report checkProject(const QString &projectFolder, const StringTable &strings);

} // namespace projectcheck
