#pragma once

#include "core/tables/Csv.h"
#include "core/tables/TableFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One list of a table as a CSV file: a header line of the list's attribute
// names in the order of the table file, then one line per row of the
// table's content, each cell text unchanged. Every table goes through here
// by its schema.

// The CSV text of list `list` (UTF-8, CRLF line ends), fields separated by
// `separator` (a comma unless the user picks a semicolon or a tab).
QByteArray exportListCsv(const TableFile &table, int list, QChar separator = u',');

// A CSV file read for one list and found fit to replace its rows.
struct ListCsv
{
    QList<QStringList> rows; // texts of data columns 1..C, in grid column order
    QList<int> lines;        // the line each row starts on
    QList<int> fileColumns;  // [c]: the file's column (from 1) that fills grid column c ([0] unused)
    QChar separator = u',';  // the one the header line uses

    // "line L, column K (Attribute)" for grid row `row` (from 1) and grid
    // column `column`; the line alone when the column is not known. In the
    // built-in English, or in the language of `strings`.
    QString place(const ListSpec &list, int row, int column) const;
    QString place(const ListSpec &list, int row, int column, const StringTable &strings) const;
};

// The separator as the user reads it ("a semicolon (;)").
QString separatorName(QChar separator, const StringTable &strings);

// Reads CSV bytes for list `list` of `schema`. The header names every
// attribute of the list once, in any order; then each line is one row. The
// fields are separated by what the header line uses (csv::detectSeparator).
// Throws csv::Error (line and column named) for input that is
// too large or not UTF-8, a malformed line, an unknown, repeated or missing
// column, a line with another number of fields than the header, more rows
// than the list holds, a cell holding a control character, or a row whose
// key cell is blank while a later row holds data (those rows would be lost).
// Rows at the end whose every field is empty are dropped.
ListCsv readListCsv(const TableSchema &schema, int list, const QByteArray &bytes);

// Replaces the rows of `grid` (data columns 1..C) with `csv`: row r takes
// csv row r, the rows after the last get their columns' initial texts. One
// undo step when the grid has an undo stack.
void applyListCsv(GridModel &grid, const ListCsv &csv);

// The import of the command line: list `list` of `table` := the CSV, then
// the table's check. Returns what is wrong (the CSV line and column named
// where the fault lies in the CSV), or nothing when the table passes and may
// be written. On a CSV fault the table is left as it was.
std::optional<QString> importListCsvChecked(TableFile &table, int list, const QByteArray &bytes,
                                            const StringTable &strings, const DataSizes &sizes);

// "line L, column K: text" (parts left out when not known), in the built-in
// English or in the language of `strings`.
QString describeCsvError(const csv::Error &error);
QString describeCsvError(const csv::Error &error, const StringTable &strings);
