/*
 * Moves one list of a table to and from CSV text. exportListCsv writes a header of attribute names
 * and the table's content rows. readListCsv validates a whole file into a ListCsv without touching
 * any grid, throwing csv::Error on the first fault. applyListCsv then writes it into a grid as one
 * undo step. importListCsvChecked chains read, apply and the table check, and uses ListCsv's line
 * and column maps to turn a grid failure back into a place in the CSV.
 */
#include "core/tables/TableCsv.h"

#include "core/base/Trim.h"
#include "core/lang/StringTable.h"
#include "core/tables/GridUndo.h"

#include <QHash>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString attributeName(const ListSpec &list, int column)
{
    return QString::fromLatin1(list.columns.at(column).attribute);
}

bool allEmpty(const QStringList &fields)
{
    for (const QString &f : fields)
        if (!f.isEmpty())
            return false;
    return true;
}

// A cell that is not a check box holds a text that is not blank.
bool holdsData(const ListSpec &list, const QStringList &row)
{
    for (int c = 1; c < list.columns.size(); ++c)
        if (list.columns.at(c).kind != ColumnKind::CheckBox && !systemTrim(row.at(c - 1)).isEmpty())
            return true;
    return false;
}

// Grid column of each file column (from 0), from the header record.
QList<int> mapHeader(const ListSpec &list, const csv::Record &header)
{
    QHash<QString, int> byName;
    for (int c = 1; c < list.columns.size(); ++c)
        byName.insert(attributeName(list, c), c);
    QList<int> gridColumn;
    QList<bool> seen(list.columns.size(), false);
    for (int k = 0; k < header.fields.size(); ++k) {
        const QString name = header.fields.at(k);
        const auto it = byName.constFind(name);
        if (it == byName.constEnd())
            throw csv::Error(header.line, k + 1, Str::CsvUnknownColumn, {name});
        if (seen[*it])
            throw csv::Error(header.line, k + 1, Str::CsvColumnTwice, {name});
        seen[*it] = true;
        gridColumn.append(*it);
    }
    for (int c = 1; c < list.columns.size(); ++c)
        if (!seen[c])
            throw csv::Error(header.line, 0, Str::CsvColumnMissing, {attributeName(list, c)});
    return gridColumn;
}

} // namespace

QByteArray exportListCsv(const TableFile &table, int list, QChar separator)
{
    const ListSpec &listSpec = table.schema().lists.at(list);
    const GridModel &grid = table.grid(list);
    QStringList header;
    for (int c = 1; c < listSpec.columns.size(); ++c)
        header.append(attributeName(listSpec, c));
    QString out = csv::joinRecord(header, separator) + kLineEnd;
    // Only the content rows are written, so rows after the first blank key are left out.
    const int rows = table.contentRows(list);
    for (int r = 1; r <= rows; ++r)
        out += csv::joinRecord(grid.rowTexts(r), separator) + kLineEnd;
    return out.toUtf8();
}

QString ListCsv::place(const ListSpec &list, int row, int column) const
{
    return place(list, row, column, StringTable());
}

QString ListCsv::place(const ListSpec &list, int row, int column, const StringTable &strings) const
{
    // A row outside the read rows yields an empty text.
    if (row < 1 || row > lines.size())
        return QString();
    const QString line = QString::number(lines.at(row - 1));
    // Column 0 or a column outside the maps falls back to naming the line alone.
    if (column >= 1 && column < fileColumns.size() && column < list.columns.size())
        return TableText{Str::CsvLineColumnName,
                         {line, QString::number(fileColumns.at(column)), attributeName(list, column)}}
            .in(strings);
    return TableText{Str::CsvLine, {line}}.in(strings);
}

QString separatorName(QChar separator, const StringTable &strings)
{
    if (separator == u';')
        return strings.text(Str::CsvSeparatorSemicolon);
    if (separator == u'\t')
        return strings.text(Str::CsvSeparatorTab);
    // Any separator other than a semicolon or a tab is named as a comma.
    return strings.text(Str::CsvSeparatorComma);
}

ListCsv readListCsv(const TableSchema &schema, int list, const QByteArray &bytes)
{
    const ListSpec &listSpec = schema.lists.at(list);
    const QString text = csv::decodeUtf8(bytes);
    const QChar separator = csv::detectSeparator(text);
    QList<csv::Record> records = csv::parse(text, separator);
    if (records.isEmpty())
        throw csv::Error(1, 0, Str::CsvHeaderMissing);
    const QList<int> gridColumn = mapHeader(listSpec, records.first());

    // Rows at the end with nothing in them (spreadsheets leave such lines).
    while (records.size() > 1 && allEmpty(records.last().fields))
        records.removeLast();

    ListCsv out;
    out.separator = separator;
    // Indexed by grid column; entry 0 stays 0 because column 0 has no file column.
    out.fileColumns.resize(listSpec.columns.size());
    for (int k = 0; k < gridColumn.size(); ++k)
        out.fileColumns[gridColumn.at(k)] = k + 1;

    const int width = int(gridColumn.size());
    int blankKeyLine = 0; // line of the first row whose key cell is blank
    for (qsizetype i = 1; i < records.size(); ++i) {
        const csv::Record &rec = records.at(i);
        // Trailing empty lines were already removed, so only rows with some field count towards
        // the list's row limit.
        if (out.rows.size() >= listSpec.rows)
            throw csv::Error(rec.line, 0, Str::CsvTooManyRows, {QString::number(listSpec.rows)});
        if (rec.fields.size() != width)
            throw csv::Error(rec.line, 0, Str::CsvFieldCount,
                             {QString::number(rec.fields.size()), QString::number(width)});
        // Every data column gets a slot; the header mapping guarantees each one is filled.
        QStringList row(listSpec.columns.size() - 1);
        for (int k = 0; k < width; ++k) {
            if (holdsControl(rec.fields.at(k)))
                throw csv::Error(rec.line, k + 1, Str::CsvControlCharacter);
            row[gridColumn.at(k) - 1] = rec.fields.at(k);
        }
        // The first row with a blank key is remembered. From then on, any row that holds data
        // throws, including that row itself, because content would end there and the data would
        // not be saved. Rows holding only check boxes or blanks are accepted.
        if (listSpec.keyColumn > 0) {
            if (blankKeyLine == 0 && systemTrim(row.at(listSpec.keyColumn - 1)).isEmpty())
                blankKeyLine = rec.line;
            if (blankKeyLine != 0 && holdsData(listSpec, row))
                throw csv::Error(blankKeyLine, out.fileColumns.at(listSpec.keyColumn), Str::CsvBlankKey,
                                 {attributeName(listSpec, listSpec.keyColumn)});
        }
        out.rows.append(row);
        out.lines.append(rec.line);
    }
    return out;
}

void applyListCsv(GridModel &grid, const ListCsv &csv)
{
    // Without this guard each setRowTexts call would be a separate undo step.
    const GridStep step(grid);
    QStringList initial;
    for (int c = 1; c <= grid.dataColumnCount(); ++c)
        initial.append(grid.column(c).initial);
    // Grid rows past the CSV rows are reset to the columns' initial texts, so no old data survives
    // the import.
    for (int r = 1; r <= grid.dataRowCount(); ++r)
        grid.setRowTexts(r, r <= csv.rows.size() ? csv.rows.at(r - 1) : initial);
}

QString describeCsvError(const csv::Error &error)
{
    return describeCsvError(error, StringTable());
}

QString describeCsvError(const csv::Error &error, const StringTable &strings)
{
    // A column is named only together with its line.
    QString where;
    if (error.line() > 0 && error.column() > 0)
        where = TableText{Str::CsvLineColumn, {QString::number(error.line()), QString::number(error.column())}}.in(
            strings);
    else if (error.line() > 0)
        where = TableText{Str::CsvLine, {QString::number(error.line())}}.in(strings);
    const QString text = error.text(strings);
    return where.isEmpty() ? text : where + QStringLiteral(": ") + text;
}

std::optional<QString> importListCsvChecked(TableFile &table, int list, const QByteArray &bytes,
                                            const StringTable &strings, const DataSizes &sizes)
{
    ListCsv rows;
    try {
        // A read fault returns before the grid is touched.
        rows = readListCsv(table.schema(), list, bytes);
    } catch (const csv::Error &e) {
        return describeCsvError(e, strings);
    }
    applyListCsv(table.grid(list), rows);
    // The whole table is checked, so a failure can lie in another list; the grid keeps the
    // imported rows either way.
    const std::optional<CheckFailure> failure = table.check(strings, sizes);
    if (!failure)
        return std::nullopt;
    // Grid row r came from CSV row r, so place() can name the CSV line and file column of the
    // failing cell.
    if (failure->list == list && failure->row > 0)
        return rows.place(table.schema().lists.at(list), failure->row, failure->column, strings) +
               QStringLiteral(": ") + failure->message;
    return TableText{Str::CsvOtherListFails, {table.schema().fileName, failure->message}}.in(strings);
}
