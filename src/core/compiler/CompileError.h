#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace compiler {

// A required attribute of an SDO or PDO row that is missing or not a whole
// number. It stops the compile; what() names the file, the row and the
// attribute.
class ConversionError : public std::runtime_error
{
public:
    ConversionError(const QString &file, const QString &list, int row, const QString &attribute,
                    const std::optional<QString> &value);
    QString file() const { return m_file; }
    QString list() const { return m_list; }
    int row() const { return m_row; }
    QString attribute() const { return m_attribute; }

private:
    QString m_file;
    QString m_list;
    int m_row;
    QString m_attribute;
};

// Rows of a table file that found no entry because the table was full. The
// editors never write that many; a hand-edited file can.
struct DroppedRows
{
    QString file;     // full path of the table file
    QString list;     // list element, or the root's name for tables without one
    int capacity = 0; // entries of the table
    int rows = 0;     // rows the file holds for it (enabled rows for SNMP)

    int dropped() const { return rows - capacity; }
    // "<file>: <list> holds <rows> rows, the table only <capacity>: rows <capacity + 1> to <rows> are not compiled"
    QString message() const;
};

using DroppedRowsList = QList<DroppedRows>;

} // namespace compiler
