#pragma once

#include "core/base/FileNames.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class GridModel;
enum class CheckScope; // core/tables/TableSchema.h
struct TableSchema;
class StringTable;
class TableFile;

// The SNMP access table of a project (SNMP_Trap.xml): the objects that SNMP
// managers read from the gateway (each one can also be sent as a trap) and the
// objects they write into it. Two grids of texts, 256 rows each; every row is
// a list of cell texts indexed by grid column, column 0 holding the running
// number of the enabled rows.
namespace snmp {

inline constexpr int kRowCount = 256;
inline constexpr const char *kFileName = projectfile::kSnmpTrap;
inline constexpr const char *kRootElement = elem::kSnmpTrapRoot;

enum class Grid { Read = 0, Write = 1 };

// Columns of the SNMP Read grid.
namespace rd {
enum Column : int {
    Number = 0,
    Enable,
    CommunityName,
    Type,
    OnChange,
    OnCommand, // hidden in this product, kept and saved all the same
    OnTimer,
    Time,
    Position,
    StartBit,
    NumBits,
    Description,
    IpAddress,
    Conversion,
    Mnemonic,
    ColumnCount
};
}

// Columns of the SNMP Write grid.
namespace wr {
enum Column : int {
    Number = 0,
    Enable,
    CommunityName,
    Type,
    Position,
    StartBit,
    NumBits,
    Description,
    Conversion,
    Mnemonic,
    ColumnCount
};
}

int columnCount(Grid grid);
const char *listElement(Grid grid); // SNMP_Trap_Read / SNMP_Trap_Write

// The table as the grid editor and the shared table file know it: list 0 is
// the read grid, list 1 the write grid; key column 2 (the community name);
// columns with their attributes, editors, widths, hints and defaults.
const TableSchema &schema();
inline int listIndex(Grid grid) { return grid == Grid::Read ? 0 : 1; }

// Items of the drop-down lists and of the community-name combo.
QStringList communityNameItems();
QStringList typeItems();
QStringList positionItems(); // "0" ... "1023"
QStringList startBitItems(); // "0" ... "7"
QStringList conversionItems();

using Row = QStringList;
using Rows = QList<Row>;

struct Table
{
    Rows read;
    Rows write;

    Rows &rows(Grid g) { return g == Grid::Read ? read : write; }
    const Rows &rows(Grid g) const { return g == Grid::Read ? read : write; }
};

// The contents a grid has before its file is read: every row enabled ("Y"),
// all other cells empty, numbered 1 ... 256.
Rows resetRows(Grid grid);
Table resetTable();

// A flag cell is on when its text, upper-cased, is "Y".
bool isOn(QStringView text);

// Number of rows in use: rows 1, 2, ... up to, not including, the first row
// whose community name is empty after trimming.
int usedRowCount(const Rows &rows);

// Renumbers column 0: each enabled row gets the next running number, every
// other row an empty text.
void Index_Row_Build(Rows &rows);
void Index_Row_Build(GridModel &grid);

// Moves the texts between the grids of a table file and a table.
Table toTable(const TableFile &file);
void fromTable(TableFile &file, const Table &table);

// Reads `path` into `table`: the reset contents, then the file when it
// exists. A file that is not well-formed throws XmlError (file and position)
// and leaves `table` unchanged. The i-th `row` of each list fills grid row i+1
// (rows past 256 are ignored); absent attributes take their defaults. Both
// grids are renumbered afterwards.
void load(Table &table, const QString &path);

// The document written for `table`: the rows in use of each grid, disabled
// rows included, every attribute in column order.
QByteArray serialize(const Table &table);

// Writes the document over `path` atomically; false with `error` set when the
// file could not be written.
bool save(const Table &table, const QString &path, QString *error = nullptr);

// The first failing check of the table.
struct CheckFailure
{
    QString message; // as shown to the user
    Grid grid;
    int row;    // 1-based grid row
    int column; // grid column of the failing cell
};

// Checks the rows in use of both grids (read first, rows in order, enabled
// rows only), then that the descriptions of all enabled rows differ. Returns
// nothing when every check passes.
std::optional<CheckFailure> Controllo_dati(const Table &table, const StringTable &strings);

// The same checks; with CheckScope::EveryRow the first failure of every
// enabled row in use, then every description equal to an earlier one.
QList<CheckFailure> checkTable(const Table &table, const StringTable &strings, CheckScope scope);

// True when `text` is exactly four decimal numbers 0 ... 255 joined by ".".
bool isDottedIpAddress(QStringView text);

} // namespace snmp
