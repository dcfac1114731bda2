#pragma once

#include "core/tables/TableSchema.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class StringTable;
namespace pugi {
class xml_document;
}

// The cells of one table (one grid model per list of its schema) with the
// one loader, saver and check that serve every table. Widget-free: the
// editors show these models, tessel-cli and tests use them directly.
class TableFile
{
public:
    // The schema is referenced, not copied: it must outlive the table (the
    // schemas of the tables are static).
    explicit TableFile(const TableSchema &schema);
    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    const TableSchema &schema() const { return m_schema; }
    int gridCount() const { return int(m_grids.size()); }
    GridModel &grid(int list) { return *m_grids.at(size_t(list)); }
    const GridModel &grid(int list) const { return *m_grids.at(size_t(list)); }

    // Every grid: row numbers in column 0, initial texts elsewhere.
    void reset();

    // reset(), then fills the grids from the file at `path` when it exists (a
    // folder there counts as no file). Anything else that is not a regular
    // file, or is larger than the limit for XML files, throws XmlError.
    // A file that cannot be read or is not well-formed throws XmlError and
    // leaves the grids reset.
    void load(const QString &path);
    void loadBytes(const QByteArray &bytes, const QString &fileName);

    // Number of rows of a grid that belong to the table: the rows before the
    // first one whose key cell is blank; every row when there is no key.
    int contentRows(int list) const;

    // Rows of the last file loaded that did not fit a grid: the file's rows
    // dataRowCount() + 1 .. dataRowCount() + rowsNotLoaded(). Saving the
    // table leaves them out. 0 after reset().
    int rowsNotLoaded(int list) const;

    // Rows after the end of a grid's table (contentRows) that hold data: a
    // cell other than a check box that is not blank and not its column's
    // initial text. Saving leaves them out. Row numbers from 1, in order.
    QList<int> rowsAfterEnd(int list) const;

    // The file as the editors write it.
    QByteArray serialize() const;
    // Writes the file whole (atomically); false with `error` set on failure.
    bool save(const QString &path, QString *error = nullptr) const;

    // The table's check: the first failure, or nothing when the table passes.
    std::optional<CheckFailure> check(const StringTable &strings, const DataSizes &sizes) const;
    // The same check run to the end: the first failure of every failing row,
    // in the order the editor would meet them.
    QList<CheckFailure> checkAll(const StringTable &strings, const DataSizes &sizes) const;

private:
    const TableSchema &m_schema;
    std::vector<std::unique_ptr<GridModel>> m_grids;
    std::vector<int> m_notLoaded; // per grid, see rowsNotLoaded()
};

// One line per grid with rows that did not fit it: "<name>: " + string 2009
// ("rows %1 to %2") with the file's row numbers. `names` gives each grid's
// name (tab caption or list element); an empty text when every row fitted.
QString rowsNotLoadedLines(const TableFile &table, const StringTable &strings, const QStringList &names);

// The rule walk of a schema: grids in order, rows of the content from 1,
// rules in order; a row's first failing rule is its failure. The message is
// "Error row " + row + the rule's text (+ the bound for address checks).
QList<CheckFailure> checkByRules(const TableFile &table, const StringTable &strings, const DataSizes &sizes,
                                 CheckScope scope = CheckScope::FirstFailure);

// "Error row " text of the schema + row + text.
QString rowErrorText(const TableSchema &schema, const StringTable &strings, int row, const QString &text);

// Reads the two data-area sizes from ParGen.xml: element PROFINET_NB_IN /
// PROFINET_NB_OUT of the root; a missing file, element or number gives 1440.
// A file that is not well-formed throws XmlError.
DataSizes readDataSizes(const QString &parGenPath);
// The same of a ParGen.xml already parsed.
DataSizes readDataSizes(const pugi::xml_document &parGen);
