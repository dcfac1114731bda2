/*
 * Builds the texts of the two compile problems: the exception message for a required SDO or PDO
 * attribute that is missing or not a whole number, and the report line for rows a full table could
 * not take.
 */
#include "core/compiler/CompileError.h"

namespace compiler {

namespace {

QString conversionMessage(const QString &file, const QString &list, int row, const QString &attribute,
                          const std::optional<QString> &value)
{
    // An absent value is reported as missing; a value that is present but not a whole number is
    // quoted as it stands.
    const QString where = QStringLiteral("%1: %2 row %3: attribute %4").arg(file, list).arg(row).arg(attribute);
    if (!value)
        return where + QStringLiteral(" is missing");
    return where + QStringLiteral(" is not a whole number (\"%1\")").arg(*value);
}

} // namespace

ConversionError::ConversionError(const QString &file, const QString &list, int row, const QString &attribute,
                                 const std::optional<QString> &value)
    : std::runtime_error(conversionMessage(file, list, row, attribute, value).toStdString())
    , m_file(file)
    , m_list(list)
    , m_row(row)
    , m_attribute(attribute)
{
}

QString DroppedRows::message() const
{
    const QString head = QStringLiteral("%1: %2 holds %3 rows, the table only %4: ").arg(file, list).arg(rows).arg(capacity);
    // Example: 129 rows in a 128-entry table give "row 129 is not compiled"; 130 rows give "rows
    // 129 to 130 are not compiled".
    if (dropped() == 1)
        return head + QStringLiteral("row %1 is not compiled").arg(rows);
    return head + QStringLiteral("rows %1 to %2 are not compiled").arg(capacity + 1).arg(rows);
}

} // namespace compiler
