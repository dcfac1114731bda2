/*
 * Runs the whole project check. checkProject reads ParGen.xml first, because its data-area sizes
 * feed each table's row checks, and then loads every table. Each file gets a status entry and its
 * failing rows become row-error findings. The loaded project then goes to the data-area mapping
 * and the cross-table checks, in that order. A table that cannot be read stays null in the
 * LoadedProject, and the later checks skip it. The name functions give the report's fixed words
 * for severities, kinds and areas.
 */
#include "core/check/ProjectCheck.h"

#include "core/base/Paths.h"
#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"
#include "core/check/CheckParts.h"
#include "core/lang/StringTable.h"
#include "core/params/CommParamsCheck.h"
#include "core/project/ProjectTables.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace projectcheck {

const char *severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
    }
    // An empty name comes back only for a value outside the enum.
    return "";
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::RowError: return "row-error";
    case Kind::Overlap: return "overlap";
    case Kind::Unfed: return "unfed";
    case Kind::OutsideArea: return "outside-area";
    case Kind::DuplicateCobId: return "duplicate-cob-id";
    case Kind::DuplicateObject: return "duplicate-object";
    case Kind::MibName: return "mib-name";
    }
    return "";
}

const char *areaName(Area area)
{
    switch (area) {
    case Area::Input: return "input";
    case Area::Output: return "output";
    case Area::None: break;
    }
    return "";
}

// Row errors are errors and unfed bytes only notes; overlaps, outside-area, duplicate and MIB-name
// findings are warnings.
Severity severityOf(Kind kind)
{
    switch (kind) {
    case Kind::RowError: return Severity::Error;
    case Kind::Unfed: return Severity::Note;
    default: return Severity::Warning;
    }
}

// NodeGuard and Restart get no kind, so mapDataAreas leaves those tables out of the area maps.
std::optional<TableKind> tableKind(TableId id)
{
    switch (id) {
    case TableId::SdoServer: return TableKind::SdoServer;
    case TableId::SdoClient: return TableKind::SdoClient;
    case TableId::Pdo: return TableKind::Pdo;
    case TableId::SnmpTrap: return TableKind::Snmp;
    case TableId::NodeGuard:
    case TableId::Restart: break;
    }
    return std::nullopt;
}

bool Report::filesOk() const
{
    // An empty file list also counts as all ok.
    return std::all_of(files.cbegin(), files.cend(), [](const FileStatus &f) { return f.ok; });
}

int Report::count(Severity severity) const
{
    return int(std::count_if(findings.cbegin(), findings.cend(),
                             [severity](const Finding &f) { return f.severity() == severity; }));
}

RowRef rowRef(const TableFile &table, int list, int row, int column)
{
    // The list name is the list's element or, when it has none, the schema root. An attribute is
    // set only for a column inside the spec that names one, so column 0 gets none.
    const TableSchema &schema = table.schema();
    const ListSpec &listSpec = schema.lists.at(list);
    RowRef ref;
    ref.file = schema.fileName;
    ref.list = QString::fromLatin1(listSpec.element ? listSpec.element : schema.root);
    ref.listIndex = list;
    ref.row = row;
    ref.column = column;
    if (column > 0 && column < listSpec.columns.size() && listSpec.columns.at(column).attribute)
        ref.attribute = QString::fromLatin1(listSpec.columns.at(column).attribute);
    return ref;
}

RowRef parGenRef(const char *element)
{
    RowRef ref;
    ref.file = QString::fromLatin1(params::kFileName);
    ref.list = QString::fromLatin1(params::kRootName);
    // ParGen.xml holds one record, so its row is always 1 and the element stands in for a column.
    ref.row = 1;
    ref.attribute = QString::fromLatin1(element);
    return ref;
}

std::optional<qint32> nodeId(const LoadedProject &project)
{
    if (!project.params)
        return std::nullopt;
    const std::optional<qint32> id = readWholeNumber(project.params->deviceId);
    // An unreadable ID or one outside 1..127 gives nothing, and checkDuplicateCobIds then skips
    // rows with Add ID ticked.
    if (!id || *id < 1 || *id > 127)
        return std::nullopt;
    return id;
}

namespace {

// Every failing row of a table as a row-error finding.
void addRowErrors(const TableFile &table, const QList<CheckFailure> &failures, QList<Finding> &out)
{
    for (const CheckFailure &f : failures) {
        Finding finding;
        finding.kind = Kind::RowError;
        finding.message = f.message;
        // A failure with row 0 concerns the table as a whole, so its finding carries no row.
        if (f.row > 0)
            finding.rows.append(rowRef(table, f.list, f.row, f.column));
        out.append(finding);
    }
}

void checkParGen(const QString &folder, const StringTable &strings, LoadedProject &project, Report &report)
{
    FileStatus status;
    status.file = QString::fromLatin1(params::kFileName);
    const QString path = joinPath(folder, status.file);
    status.exists = QFileInfo::exists(path);
    try {
        // Read once: the parameters and the areas' sizes come from one parse.
        pugi::xml_document doc;
        const bool present = xml::loadIfPresent(doc, path);
        // When the file is absent, default parameters and sizes are used, and the parameter check
        // below still runs on them.
        project.params = present ? params::fromDocument(doc) : params::CommParams{};
        project.sizes = present ? readDataSizes(doc) : DataSizes{};
        const params::CheckResult result = params::check(*project.params, strings);
        if (!result.passed()) {
            status.ok = false;
            status.message = result.message;
            Finding finding;
            finding.kind = Kind::RowError;
            finding.message = result.message;
            // The finding points at the ParGen.xml element of the field that failed.
            finding.rows.append(parGenRef(params::elementName(result.field)));
            report.findings.append(finding);
        }
    } catch (const std::exception &e) {
        // As in the editors: the data-area sizes fall back to their defaults.
        project.params.reset();
        project.sizes = DataSizes{};
        status.ok = false;
        status.message = QString::fromStdString(e.what());
    }
    report.files.append(status);
}

QStringList rowsPastGrids(const TableFile &table, const StringTable &strings)
{
    QStringList names;
    for (const ListSpec &list : table.schema().lists)
        names << (list.element ? QString::fromLatin1(list.element) : QString::fromLatin1(table.schema().root));
    // The result is one line per list, joined by newlines; each line gets the same explanation
    // appended.
    const QString lines = rowsNotLoadedLines(table, strings, names);
    if (lines.isEmpty())
        return {};
    QStringList out;
    for (const QString &line : lines.split(u'\n'))
        out << line + QStringLiteral(": past the editor's rows; the editor neither shows nor saves them");
    return out;
}

std::unique_ptr<TableFile> checkTable(const QString &folder, const TableSchema &schema, const StringTable &strings,
                                      const DataSizes &sizes, Report &report)
{
    FileStatus status;
    status.file = schema.fileName;
    const QString path = joinPath(folder, schema.fileName);
    status.exists = QFileInfo::exists(path);
    auto table = std::make_unique<TableFile>(schema);
    try {
        table->load(path);
    } catch (const std::exception &e) {
        status.ok = false;
        status.message = QString::fromStdString(e.what());
        report.files.append(status);
        // An unreadable table is reported and returned as null, so it stays out of every later
        // check.
        return nullptr;
    }
    // Rows past the grids are looked for only in a file that exists on disk.
    if (status.exists)
        status.rowsPastGrids = rowsPastGrids(*table, strings);
    const QList<CheckFailure> failures = table->checkAll(strings, sizes);
    if (!failures.isEmpty()) {
        status.ok = false;
        // The status keeps only the first failure's message; every failure still becomes a
        // finding.
        status.message = failures.first().message;
    }
    addRowErrors(*table, failures, report.findings);
    report.files.append(status);
    return table;
}

} // namespace

Report checkProject(const QString &projectFolder, const StringTable &strings)
{
    Report report;
    LoadedProject project;
    checkParGen(projectFolder, strings, project, report);
    // This reference to the sizes is valid only because checkParGen has already filled them, so
    // the ParGen step must come first.
    const DataSizes &sizes = project.sizes;
    for (const TableSchema *schema : projecttables::all())
        project.tables[size_t(schema->id)] = checkTable(projectFolder, *schema, strings, sizes, report);

    // The report keeps the parameters even when their check failed; they are null only after a
    // read exception.
    report.params = project.params;
    // Findings therefore come in order: row errors, then area overlaps, unfed and outside-area
    // bytes, then duplicates and MIB names.
    mapDataAreas(project, strings, report);
    checkDuplicateCobIds(project, strings, report.findings);
    checkDuplicateObjects(project, strings, report.findings);
    checkMibNames(project, strings, report.findings);
    return report;
}

} // namespace projectcheck
