/*
 * Holds one GridModel per list of a schema and moves them to and from XML. loadBytes fills the
 * grids row by row from child elements, counts rows that do not fit, and uses the column's missing
 * text when an attribute is absent. serialize writes only contentRows, which ends at the first
 * blank key. check and checkAll go through run, which honours the schema's checked flag and custom
 * check before falling back to the rule walk of checkByRules and checkRow. The rules helpers build
 * the predicates and conditions those rule lists hold.
 */
#include "core/tables/TableFile.h"

#include "core/base/AtomicFile.h"
#include "core/base/Trim.h"
#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"
#include "core/base/InputFile.h"
#include "core/base/StringIds.h"
#include "core/lang/StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

QList<GridColumn> TableSchema::gridColumns(int list) const
{
    QList<GridColumn> out;
    // Column 0 is copied too, so grid column c matches schema column c.
    for (const ColumnSpec &c : lists.at(list).columns) {
        GridColumn g;
        g.kind = c.kind;
        g.maxLength = c.maxLength;
        g.items = c.items;
        g.hidden = c.hidden;
        g.width = c.width;
        g.initial = c.initial;
        g.checkAnyCase = c.checkAnyCase;
        out.append(g);
    }
    return out;
}

namespace rules {

std::function<bool(qint32)> range(qint32 lo, qint32 hi)
{
    // Both bounds are inclusive.
    return [lo, hi](qint32 v) { return v >= lo && v <= hi; };
}

std::function<bool(qint32)> outside(qint32 lo, qint32 hi)
{
    // The complement of range: lo and hi themselves are accepted by neither.
    return [lo, hi](qint32 v) { return v < lo || v > hi; };
}

std::function<bool(qint32)> oneOf(QList<qint32> values)
{
    return [values](qint32 v) { return values.contains(v); };
}

qint32 cellNumber(const GridModel &grid, int row, int column)
{
    // Text that is not a whole number reads as -1, which most ranges starting at 0 reject.
    return readWholeNumberOr(grid.text(row, column), -1);
}

std::function<bool(const GridModel &, int)> whenOneOf(int column, QList<qint32> values)
{
    return [column, values](const GridModel &g, int row) { return values.contains(cellNumber(g, row, column)); };
}

std::function<bool(const GridModel &, int)> whenAtLeast(int column, qint32 k)
{
    return [column, k](const GridModel &g, int row) { return cellNumber(g, row, column) >= k; };
}

std::function<bool(const GridModel &, int)> whenText(int column, QString text)
{
    return [column, text](const GridModel &g, int row) { return g.text(row, column) == text; };
}

} // namespace rules

namespace {

QList<CheckFailure> run(const TableFile &table, const StringTable &strings, const DataSizes &sizes, CheckScope scope)
{
    const TableSchema &schema = table.schema();
    // A schema that is not checked always passes; a custom check replaces the rule walk entirely.
    if (!schema.checked)
        return {};
    if (schema.customCheck)
        return schema.customCheck(table, strings, sizes, scope);
    return checkByRules(table, strings, sizes, scope);
}

// The first rule of `list` that row `r` fails, or nothing.
std::optional<CheckFailure> checkRow(const TableFile &table, int li, int r, const StringTable &strings,
                                     const DataSizes &sizes)
{
    const TableSchema &schema = table.schema();
    const GridModel &g = table.grid(li);
    for (const RowRule &rule : schema.lists.at(li).rules) {
        // A rule without a condition applies to every row.
        if (rule.applies && !rule.applies(g, r))
            continue;
        const qint32 v = rules::cellNumber(g, r, rule.column);
        bool ok;
        qint32 bound = 0;
        if (rule.area != AddressArea::None) {
            // Address rules accept 0 to size - 1. Example: an input size of 1440 accepts 0..1439
            // and appends 1439 to the message.
            bound = (rule.area == AddressArea::Input ? sizes.input : sizes.output) - 1;
            ok = v >= 0 && v <= bound;
        } else {
            // A rule without a predicate accepts any value.
            ok = rule.accepts ? rule.accepts(v) : true;
        }
        if (ok)
            continue;
        QString text = strings.text(rule.message);
        if (rule.area != AddressArea::None)
            text += QString::number(bound);
        return CheckFailure{li, r, rule.column, rowErrorText(schema, strings, r, text)};
    }
    return std::nullopt;
}

} // namespace

TableFile::TableFile(const TableSchema &schema)
    : m_schema(schema)
{
    for (int i = 0; i < schema.lists.size(); ++i)
        m_grids.push_back(std::make_unique<GridModel>(schema.lists.at(i).rows, schema.gridColumns(i)));
    // Starts every grid at zero rows not loaded.
    m_notLoaded.assign(m_grids.size(), 0);
}

TableFile::~TableFile() = default;

void TableFile::reset()
{
    for (auto &g : m_grids)
        g->reset();
    m_notLoaded.assign(m_grids.size(), 0);
}

void TableFile::load(const QString &path)
{
    reset();
    // A folder in the file's place holds no table (saving then says why);
    // anything else that is there must be a regular file to be read.
    if (!input::entryExists(path) || QFileInfo(path).isDir())
        return;
    QString why;
    const std::optional<QByteArray> bytes = input::readFile(path, input::kXmlFileLimit, &why);
    if (!bytes)
        throw XmlError(path, why, -1);
    loadBytes(*bytes, path);
}

void TableFile::loadBytes(const QByteArray &bytes, const QString &fileName)
{
    reset();
    pugi::xml_document doc;
    xml::parse(doc, bytes, fileName); // throws before any cell changes
    const pugi::xml_node root = xml::root(doc);
    for (int li = 0; li < m_schema.lists.size(); ++li) {
        const ListSpec &list = m_schema.lists.at(li);
        // Without a list element, the rows sit directly under the root.
        const pugi::xml_node parent = list.element ? xml::child(root, list.element) : root;
        if (!parent || parent.type() != pugi::node_element)
            continue; // a missing list leaves its grid empty
        GridModel &g = grid(li);
        g.beginBulkChange();
        int row = 1;
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
            // Without a row element name, every child element is a row.
            if (n.type() != pugi::node_element || (list.rowElement && std::strcmp(n.name(), list.rowElement) != 0))
                continue;
            if (row > g.dataRowCount()) {
                ++m_notLoaded[size_t(li)]; // counted, so that the editor can say so
                continue;
            }
            for (int c = 1; c < list.columns.size(); ++c) {
                const ColumnSpec &col = list.columns.at(c);
                const std::optional<QString> value = xml::attribute(n, col.attribute);
                // Rows are filled consecutively from 1, skipping non-matching children, so gaps
                // between elements do not leave empty grid rows.
                g.setText(row, c, value ? *value : col.missing);
            }
            ++row;
        }
        g.endBulkChange();
    }
}

int TableFile::contentRows(int list) const
{
    const ListSpec &listSpec = m_schema.lists.at(list);
    const GridModel &g = grid(list);
    // With no key column every grid row belongs to the table. Example: key blank first at row 4
    // gives 3.
    if (listSpec.keyColumn <= 0)
        return g.dataRowCount();
    int n = 0;
    // Whitespace-only keys count as blank.
    while (n < g.dataRowCount() && !systemTrim(g.text(n + 1, listSpec.keyColumn)).isEmpty())
        ++n;
    return n;
}

int TableFile::rowsNotLoaded(int list) const
{
    return m_notLoaded.at(size_t(list));
}

QList<int> TableFile::rowsAfterEnd(int list) const
{
    const GridModel &g = grid(list);
    QList<int> rows;
    for (int r = contentRows(list) + 1; r <= g.dataRowCount(); ++r) {
        for (int c = 1; c <= g.dataColumnCount(); ++c) {
            const QString text = g.text(r, c);
            // A row is listed once, at its first cell that holds data.
            if (!g.isCheckBox(c) && text != g.column(c).initial && !systemTrim(text).isEmpty()) {
                rows.append(r);
                break;
            }
        }
    }
    return rows;
}

QString rowsNotLoadedLines(const TableFile &table, const StringTable &strings, const QStringList &names)
{
    QStringList lines;
    for (int li = 0; li < table.gridCount(); ++li) {
        const int n = table.rowsNotLoaded(li);
        // Grids whose rows all fitted get no line, so all fitted gives an empty text.
        if (n == 0)
            continue;
        // Example: 100 grid rows and 5 left out give "rows 101 to 105".
        const int first = table.grid(li).dataRowCount() + 1;
        // A missing name yields an empty prefix.
        lines << names.value(li) + QStringLiteral(": ") +
                     strings.text(Str::RowsOfFileFromTo).arg(first).arg(first + n - 1);
    }
    return lines.join(u'\n');
}

QByteArray TableFile::serialize() const
{
    pugi::xml_document doc;
    pugi::xml_node root = xml::startDocument(doc, m_schema.root);
    for (int li = 0; li < m_schema.lists.size(); ++li) {
        const ListSpec &list = m_schema.lists.at(li);
        // The list element is written even when the list has no content rows.
        pugi::xml_node parent = list.element ? root.append_child(list.element) : root;
        const GridModel &g = grid(li);
        const int rows = contentRows(li);
        for (int r = 1; r <= rows; ++r) {
            pugi::xml_node row = parent.append_child(elem::kRow);
            for (int c = 1; c < list.columns.size(); ++c)
                xml::appendAttribute(row, list.columns.at(c).attribute, g.text(r, c));
        }
    }
    return xml::serialize(doc);
}

bool TableFile::save(const QString &path, QString *error) const
{
    return writeFileAtomically(path, serialize(), error);
}

std::optional<CheckFailure> TableFile::check(const StringTable &strings, const DataSizes &sizes) const
{
    // FirstFailure lets the walk stop at the first failing row.
    const QList<CheckFailure> failures = run(*this, strings, sizes, CheckScope::FirstFailure);
    if (failures.isEmpty())
        return std::nullopt;
    return failures.first();
}

QList<CheckFailure> TableFile::checkAll(const StringTable &strings, const DataSizes &sizes) const
{
    return run(*this, strings, sizes, CheckScope::EveryRow);
}

QString rowErrorText(const TableSchema &schema, const StringTable &strings, int row, const QString &text)
{
    // The parts are joined with no separator of their own; the texts must carry any spacing.
    return strings.text(schema.errorRow) + QString::number(row) + text;
}

QList<CheckFailure> checkByRules(const TableFile &table, const StringTable &strings, const DataSizes &sizes,
                                 CheckScope scope)
{
    QList<CheckFailure> failures;
    for (int li = 0; li < table.schema().lists.size(); ++li) {
        const int rows = table.contentRows(li);
        for (int r = 1; r <= rows; ++r) {
            // Each failing row contributes only its first failing rule.
            if (std::optional<CheckFailure> f = checkRow(table, li, r, strings, sizes)) {
                failures.append(*f);
                if (scope == CheckScope::FirstFailure)
                    return failures;
            }
        }
    }
    return failures;
}

DataSizes readDataSizes(const QString &parGenPath)
{
    pugi::xml_document doc;
    // A missing file gives the default sizes.
    if (!xml::loadIfPresent(doc, parGenPath))
        return DataSizes{};
    return readDataSizes(doc);
}

DataSizes readDataSizes(const pugi::xml_document &doc)
{
    DataSizes sizes;
    const pugi::xml_node root = xml::root(doc);
    auto read = [&](const char *name) {
        const std::optional<QString> t = xml::childText(root, name);
        // A missing element or text that is not a whole number falls back to the default,
        // independently for each size.
        return t ? readWholeNumberOr(*t, DataSizes::kDefault) : DataSizes::kDefault;
    };
    sizes.input = read(elem::kInputAreaSize);
    sizes.output = read(elem::kOutputAreaSize);
    return sizes;
}
