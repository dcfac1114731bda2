#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <span>

class StringTable;

// The SNMP access table of a project (SNMP_Trap.xml): the objects that SNMP
// managers read from the gateway (each one can also be sent as a trap) and the
// objects they write into it. Two grids of texts, 256 rows each; every row is
// a list of cell texts indexed by grid column, column 0 holding the running
// number of the enabled rows.
namespace snmp {

inline constexpr int kRowCount = 256;
inline constexpr const char *kFileName = "SNMP_Trap.xml";
inline constexpr const char *kRootElement = "SNMP_Trap";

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

enum class CellKind {
    RowNumber, // running number, not edited
    CheckBox,  // "Y" / "N"
    EditCombo, // free text with suggested items
    List,      // one of fixed items
    Text       // free text
};

// One grid column: where it lives in the file and how it is edited.
struct ColumnInfo
{
    const char *attribute;      // attribute of the row element; nullptr for column 0
    int header;                 // string-table index of the header text
    int hint;                   // string-table index of the header hint; 0 = none
    CellKind kind;
    int maxLength;              // 0 = unlimited
    const char *missingDefault; // text when the attribute is absent from the file
    bool hidden;
    int width;                  // shown width in pixels
};

std::span<const ColumnInfo> columns(Grid grid);
int columnCount(Grid grid);
const char *listElement(Grid grid); // SNMP_Trap_Read / SNMP_Trap_Write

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

// Reads `path` into `table`. A file that does not exist leaves the table as
// it is. A file that is not well-formed throws XmlError (file and position)
// before anything is changed. The i-th `row` of each list fills grid row i+1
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

// True when `text` is exactly four decimal numbers 0 ... 255 joined by ".".
bool isDottedIpAddress(QStringView text);

} // namespace snmp
