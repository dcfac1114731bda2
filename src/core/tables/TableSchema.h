#pragma once

#include "core/base/FileNames.h"
#include "core/base/StringIds.h"
#include "core/tables/GridModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class StringTable;
class TableFile;

// Sizes of the gateway's two data areas (bytes), the bounds of the address
// columns. 1440 when ParGen.xml or its element is missing or not a number.
struct DataSizes
{
    static constexpr qint32 kDefault = 1440;
    qint32 input = kDefault;  // PROFINET_NB_IN
    qint32 output = kDefault; // PROFINET_NB_OUT
};

// Which data area bounds an address check.
enum class AddressArea { None, Input, Output };

// One check of a row: the cell of `column` read as a whole number (-1 when
// it is not one) must be accepted, else `message` is the row's error.
// Address checks accept 0 .. area size - 1 and add that bound to the message.
struct RowRule
{
    int column = 1;
    StrRef message;
    AddressArea area = AddressArea::None;
    std::function<bool(qint32)> accepts;                     // unused for address checks
    std::function<bool(const GridModel &, int row)> applies; // empty: always
};

// How far a table's check goes: the editors stop at the first failing row;
// the project check wants every failing row (the first failure of each).
enum class CheckScope { FirstFailure, EveryRow };

// A failing check of a table.
struct CheckFailure
{
    int list = 0;   // grid (tab) index, from 0
    int row = 0;    // data row within that grid, from 1 (0: not tied to a row)
    int column = 0; // column of the failing cell (0: none)
    QString message;
};

// One column of a grid and its place in the file.
struct ColumnSpec
{
    StrRef header;                 // the column's header
    const char *attribute = nullptr; // nullptr for column 0 (the row number)
    ColumnKind kind = ColumnKind::Text;
    int width = 0;                 // preferred width in pixels
    int maxLength = 0;             // 0: no limit
    QString initial;               // text after a reset
    QString missing;               // text when the attribute is absent in the file
    StrRef hint;                   // the header's hint (unset: none)
    bool hidden = false;
    QStringList items;             // List and Combo columns
    bool checkAnyCase = false;     // CheckBox: the table reads "y" as checked too
};

// One grid of a table and its list element in the file.
struct ListSpec
{
    const char *element = nullptr; // nullptr: the rows sit directly in the root
    const char *cliName = nullptr; // the list's name in CSV commands ("pdo-receive")
    StrRef caption;                // the tab caption (unset: no tab)
    int rows = 0;                  // fixed number of data rows
    int keyColumn = 1;             // 0: no key column, every row is saved
    const char *rowElement = nullptr; // only children of this name are rows (nullptr: any element)
    QList<ColumnSpec> columns;     // [0] = the row-number column
    QList<RowRule> rules;          // in check order
};

// A whole table: its identity, its file, its grids, its window texts and its
// check. The project's tables are listed once, in core/project/ProjectTables.h.
struct TableSchema
{
    TableId id = TableId::SdoServer;
    QString fileName;              // e.g. "SDO_Server_CANopen.xml"
    StrRef shortName;              // the table's short name ("SDO Server"); unset: none
    const char *root = nullptr;    // root element written
    QList<ListSpec> lists;
    StrRef errorRow;               // "Error row "
    bool checked = true;           // false: OK writes without any check
    bool readsDataSizes = false;   // true: the address bounds come from ParGen.xml

    // A table whose check is not expressed by rules (rows skipped, checks
    // across rows) gives its own; it replaces the rule walk. With
    // CheckScope::FirstFailure it returns at most one failure.
    std::function<QList<CheckFailure>(const TableFile &, const StringTable &, const DataSizes &, CheckScope)> customCheck;

    // Window
    StrRef caption;
    StrRef description;
    StrRef ok;
    StrRef cancel;
    StrRef deleteRow;              // unset: no Delete Row button
    StrRef insertRow;              // unset: no Insert Row button
    StrRef deleteQuestion;         // "Are you sure to delete the Row number "
    StrRef selectAll;              // unset: no Select All / Clear All buttons
    StrRef clearAll;
    int clientWidth = 798;
    int clientHeight = 480;

    // Columns of a grid as the grid model wants them (texts not yet set).
    QList<GridColumn> gridColumns(int list) const;
};

// Builders for the rules of the table schemas.
namespace rules {
std::function<bool(qint32)> range(qint32 lo, qint32 hi);
std::function<bool(qint32)> outside(qint32 lo, qint32 hi);
std::function<bool(qint32)> oneOf(QList<qint32> values);
// Applies when the number in `column` is one of `values`.
std::function<bool(const GridModel &, int)> whenOneOf(int column, QList<qint32> values);
// Applies when the number in `column` is at least `k`.
std::function<bool(const GridModel &, int)> whenAtLeast(int column, qint32 k);
// Applies when the text of `column` is exactly `text`.
std::function<bool(const GridModel &, int)> whenText(int column, QString text);
// The number in a cell by the whole-number rule, -1 when it is not one.
qint32 cellNumber(const GridModel &grid, int row, int column);
} // namespace rules
