#pragma once

#include "core/lang/TableText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Comma-separated values as spreadsheets exchange them (RFC 4180): records
// separated by CRLF (a bare LF is accepted), fields separated by a comma (a
// semicolon or a tab where a spreadsheet or the clipboard uses one), a field holding the separator, a quote or a line
// break enclosed in double quotes, with quotes inside doubled.
namespace csv {

// Largest input read as CSV; larger files are refused before parsing.
inline constexpr qsizetype kMaxInputBytes = 4 * 1024 * 1024;

// A record and the line of the input it starts on (from 1).
struct Record
{
    int line = 0;
    QStringList fields;
};

// A malformed input: the line (from 1; 0 when not tied to a line), the field
// (from 1; 0 when not tied to one) and what is wrong, as a string-table text
// with its values.
class Error : public std::runtime_error
{
public:
    Error(int line, int column, Str what, const QStringList &args = {});
    int line() const { return m_line; }
    int column() const { return m_column; }
    // What is wrong, in the built-in English or in the language of `strings`.
    QString text() const { return m_what.builtin(); }
    QString text(const StringTable &strings) const { return m_what.in(strings); }

private:
    int m_line;
    int m_column;
    TableText m_what;
};

// The separator of a file written by a spreadsheet, read from its first
// line (the header): the one of comma, semicolon and tab that appears there
// most often outside quotes; a comma when none does or on a tie with it
// (a semicolon wins a tie with a tab).
QChar detectSeparator(QStringView text);

// Splits `text` into records. A line break at the very end ends the last
// record and does not start another; an empty input has no records. A quote
// inside an unquoted field, text after a closing quote, or a quoted field
// left open at the end throws Error naming the line.
QList<Record> parse(QStringView text, QChar separator = u',');

// Decodes UTF-8 bytes (a leading byte-order mark is dropped). Input larger
// than kMaxInputBytes or bytes that are not UTF-8 throw Error, the latter
// naming the line of the first bad byte.
QString decodeUtf8(const QByteArray &bytes);

// One field as written: quoted when it holds the separator, a quote, CR or LF.
QString quoted(const QString &field, QChar separator = u',');

// One record without its line break.
QString joinRecord(const QStringList &fields, QChar separator = u',');

} // namespace csv
