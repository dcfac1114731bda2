// tessel-cli fleet: one project folder and a CSV of per-device values become
// one checked, compiled folder per gateway, with a manifest of hashes.
#include "cli/Commands.h"

#include "core/base/AtomicFile.h"
#include "core/base/ConsoleOutput.h"
#include "core/base/FileNames.h"
#include "core/base/Paths.h"
#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"
#include "core/base/XmlEdit.h"
#include "core/check/ProjectVerdict.h"
#include "core/compiler/Compiler.h"
#include "core/devfiles/Dcf.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/Mib.h"
#include "core/lang/StringTable.h"
#include "core/params/CommParams.h"
#include "core/params/CommParamsCheck.h"
#include "core/project/ProjectFiles.h"
#include "core/tables/Csv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <pugixml.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace cli {

namespace {

// Each gateway name becomes a folder beside this file at OUT_DIR's top, so takeName refuses a name
// that case-folds to it.
constexpr char kManifestName[] = "manifest.json";

// ---- the CSV ---------------------------------------------------------------

// A column of DEVICES.csv: the name, one element, or a dotted address for
// four elements.
struct Column
{
    QString header;
    // The name column has an empty fields list, and rowValues skips it.
    bool isName = false;
    QList<params::Field> fields; // one, or four for ip / mask / gateway
};

// Maps one trimmed header cell to the fields it sets. "ip", "mask" and "gateway" give the four
// consecutive enum values from Ip1, Mask1 or Gateway1; for example "mask" gives Mask1 and the
// three values after it. Any other header must equal an element name exactly. Nothing comes back
// for an unknown header, and readHeader refuses it.
std::optional<QList<params::Field>> columnFields(const QString &header)
{
    static const std::map<QString, params::Field> dotted = {
        {QStringLiteral("ip"), params::Field::Ip1},
        {QStringLiteral("mask"), params::Field::Mask1},
        {QStringLiteral("gateway"), params::Field::Gateway1},
    };
    if (const auto it = dotted.find(header); it != dotted.end()) {
        QList<params::Field> four;
        for (int i = 0; i < 4; ++i)
            four.append(params::Field(int(it->second) + i));
        return four;
    }
    // The element names are searched in enum order. The first match wins.
    for (int i = 0; i < params::kElementCount; ++i) {
        const auto f = params::Field(i);
        // The service port is fixed for the product: no device sets it.
        if (f != params::Field::ServicePort && header == QLatin1String(params::elementName(f)))
            return QList<params::Field>{f};
    }
    return std::nullopt;
}

// One gateway to write.
struct Gateway
{
    // This is the CSV line of the row. It is used in refusals and recorded in the manifest.
    int line = 0;
    QString name;
    // These are the gateway's ParGen.xml bytes. writeFleet writes them in place of the template's
    // copy.
    QByteArray parGen;
    params::CommParams values;
    // Maps each CSV column header to its value, for the manifest.
    QJsonObject shownValues;
};

// Collects every refusal instead of stopping at the first, so that one run reports all problems;
// runFleet prints them all and writes nothing if there are any. at() prefixes the CSV path, then
// the line and column when each is above zero. For example, at(7, 3, "x") gives "DEVICES.csv:7:3:
// x", and at(0, 0, "x") gives "DEVICES.csv: x". plain() is for messages that are not about the
// CSV.
class Refusals
{
public:
    explicit Refusals(QString csvPath) : m_csv(std::move(csvPath)) {}
    void at(int line, int column, const QString &message)
    {
        QString where = m_csv;
        if (line > 0)
            where += QStringLiteral(":%1").arg(line);
        if (column > 0)
            where += QStringLiteral(":%1").arg(column);
        m_lines.append(QStringLiteral("%1: %2").arg(where, message));
    }
    void plain(const QString &message) { m_lines.append(message); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QStringList &lines() const { return m_lines; }

private:
    QString m_csv;
    QStringList m_lines;
};

// Each IP octet is read as a number and printed back, so two spellings that read as the same
// numbers give the same key. An octet that cannot be read becomes -1. This key is how applyValues
// finds duplicate addresses.
QString ipKey(const params::CommParams &p)
{
    QStringList octets;
    for (const QString &o : p.ip)
        octets.append(QString::number(readWholeNumberOr(o, -1)));
    return octets.join(QLatin1Char('.'));
}

// The value of every element as the editor would write it, for the manifest.
QString shownValue(const pugi::xml_node &root, params::Field f)
{
    // An element the document lacks shows as an empty string.
    return xml::childText(root, params::elementName(f)).value_or(QString());
}

// Gives the lower-case hex of SHA-256, 64 characters long.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// ---- reading and checking everything ---------------------------------------

struct Plan
{
    QList<Gateway> gateways;
    // Keyed by bare file name. Because this is a std::map, the files are written and dry-run
    // listed in name order.
    std::map<QString, QByteArray> templateFiles; // the files the template has
    // The MIB built from the template's SNMP trap table. It is written once at OUT_DIR's top, not
    // per gateway.
    QByteArray mib;
    // The template folder's name plus ".mib". takeName refuses a gateway of that name.
    QString mibName;
};

// The CSV's records; nothing when the file cannot be read (refused).
std::optional<QList<csv::Record>> readRecords(const QString &csvPath, Refusals &refusals)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        refusals.at(0, 0, QStringLiteral("cannot be read: %1").arg(file.errorString()));
        return std::nullopt;
    }
    try {
        // Reads at most one byte beyond csv::kMaxInputBytes, so a larger file is never read whole.
        const QString text = csv::decodeUtf8(file.read(csv::kMaxInputBytes + 1));
        return csv::parse(text, csv::detectSeparator(text));
    } catch (const csv::Error &e) {
        // A csv::Error becomes a refusal at the line and column it names.
        refusals.at(e.line(), e.column(), e.text());
        return std::nullopt;
    }
}

// The columns the header line names.
struct Header
{
    QList<Column> columns;
    // Columns here count from 1, so a value can go straight to Refusals::at, where 0 means "no
    // column".
    QHash<int, int> columnOfField; // field -> column (from 1)
    // Counts from 0; -1 while no "name" column has been seen.
    int nameColumn = -1;
};

// Checks every header cell and records each problem rather than stopping. A column is refused if
// it sets a field that an earlier column already sets; for example, "ip" followed by a column
// named after the Ip1 element refuses the second.
Header readHeader(const csv::Record &header, Refusals &refusals)
{
    Header out;
    for (int c = 0; c < header.fields.size(); ++c) {
        const QString h = header.fields[c].trimmed();
        Column col{h, false, {}};
        if (h == QLatin1String("name")) {
            // A second "name" is refused, but nameColumn still moves to it.
            if (out.nameColumn >= 0)
                refusals.at(header.line, c + 1, QStringLiteral("\"name\" stands twice"));
            col.isName = true;
            out.nameColumn = c;
        } else if (const auto fields = columnFields(h)) {
            col.fields = *fields;
            for (params::Field f : *fields) {
                if (out.columnOfField.contains(int(f)))
                    refusals.at(header.line, c + 1,
                                QStringLiteral("\"%1\" sets %2, which column %3 sets already")
                                    .arg(h, QLatin1String(params::elementName(f)))
                                    .arg(out.columnOfField.value(int(f))));
                else
                    out.columnOfField.insert(int(f), c + 1);
            }
        } else {
            refusals.at(header.line, c + 1,
                        QStringLiteral("\"%1\" is not an element name of %2 (nor name, ip, mask or gateway)")
                            .arg(h, QLatin1String(projectfile::kParGen)));
        }
        // Refused columns are appended too, so that column indices stay aligned with each record's
        // fields.
        out.columns.append(col);
    }
    // Without a name there is no folder to write, so a missing "name" column refuses the whole
    // file.
    if (out.nameColumn < 0)
        refusals.at(header.line, 0, QStringLiteral("the header has no \"name\" column"));
    return out;
}

// What stays the same from row to row: the template's ParGen.xml, the
// header, and the names and addresses taken so far.
struct RowContext
{
    // These references point to objects owned by readCsv and runFleet, so the context must not
    // outlive them.
    const xml::ChildTextEditor &parGen;
    const Header &header;
    const Plan &plan;
    const StringTable strings;
    // Keyed by the case-folded name, so names that differ only in case count as the same.
    QHash<QString, int> lineOfName; // folded name -> line
    // Keyed by ipKey. An address is recorded only once its row has passed every check.
    QHash<QString, int> lineOfIp;
};

// The gateway's name is a valid project name and new; false when refused.
bool takeName(const csv::Record &rec, const QString &name, RowContext &context, Refusals &refusals)
{
    // The 1-based column of the name cell, for refusals.
    const int column = context.header.nameColumn + 1;
    const QString folded = name.toCaseFolded();
    // The name must be a single path component with no leading dot and no surrounding blanks. It
    // may not be the manifest's or the MIB's file name, since it becomes a folder beside them.
    if (!isSingleNameComponent(name) || name.startsWith(QLatin1Char('.')) || name != name.trimmed()
        || folded == QLatin1String(kManifestName) || folded == context.plan.mibName.toCaseFolded()) {
        refusals.at(rec.line, column, QStringLiteral("\"%1\" is not a valid project name").arg(name));
        return false;
    }
    if (context.lineOfName.contains(folded)) {
        refusals.at(rec.line, column,
                    QStringLiteral("the name \"%1\" stands on line %2 already").arg(name).arg(context.lineOfName.value(folded)));
        return false;
    }
    // The first line that uses a name keeps it. Later lines are refused and point back to that
    // line.
    context.lineOfName.insert(folded, rec.line);
    return true;
}

// The elements a row sets (blank cells keep the template's); false when a
// cell is refused.
bool rowValues(const csv::Record &rec, const Header &header, std::map<params::Field, QString> &values,
               Refusals &refusals)
{
    // The loop carries on past a bad cell so that every refused cell in the row is reported. A
    // blank cell adds nothing to the map, so the template's text for that element stays.
    bool ok = true;
    for (int c = 0; c < header.columns.size(); ++c) {
        const Column &col = header.columns[c];
        const QString cell = rec.fields[c].trimmed();
        if (col.isName || cell.isEmpty())
            continue;
        if (col.fields.size() == 4) {
            const QStringList octets = cell.split(QLatin1Char('.'));
            if (octets.size() != 4) {
                refusals.at(rec.line, c + 1, QStringLiteral("\"%1\" is not a dotted address (four numbers)").arg(cell));
                ok = false;
                continue;
            }
            for (int i = 0; i < 4; ++i)
                values[col.fields[i]] = octets[i];
        } else {
            values[col.fields.first()] = cell;
        }
    }
    return ok;
}

// The texts of the named elements, in the order of the fields.
QList<std::pair<QByteArray, QString>> elementTexts(const std::map<params::Field, QString> &values)
{
    QList<std::pair<QByteArray, QString>> texts;
    // std::map iterates in field order, so the texts come out in enum order.
    for (const auto &[field, value] : values)
        texts.append({QByteArray(params::elementName(field)), value});
    return texts;
}

// The manifest shows each column's value as the gateway has it (an element
// the file lacks by its default).
QJsonObject shownValues(const params::CommParams &values, const Header &header)
{
    // Serializes the read values and parses them back, so an element the gateway's ParGen.xml
    // lacks shows its CommParams default. Dotted columns are joined again with dots.
    pugi::xml_document effective;
    xml::parse(effective, params::serialize(values), QLatin1String(projectfile::kParGen));
    const pugi::xml_node root = xml::root(effective);
    QJsonObject shown;
    for (const Column &col : header.columns) {
        if (col.isName)
            continue;
        QStringList parts;
        for (params::Field f : col.fields)
            parts.append(shownValue(root, f));
        shown.insert(col.header, parts.join(QLatin1Char('.')));
    }
    return shown;
}

// The template's ParGen.xml with the row's values, checked as the editor
// checks it; false when refused.
bool applyValues(Gateway &g, const std::map<params::Field, QString> &values, RowContext &context, Refusals &refusals)
{
    // The template's bytes get the row's texts. They are then parsed again, so the values are read
    // the way the editor reads the file.
    g.parGen = context.parGen.withTexts(elementTexts(values));
    pugi::xml_document doc;
    try {
        xml::parse(doc, g.parGen, QLatin1String(projectfile::kParGen));
    } catch (const std::exception &e) {
        // A parse failure has no column to point to, so only the line is given.
        refusals.at(g.line, 0, QString::fromStdString(e.what()));
        return false;
    }
    g.values = params::fromDocument(doc);
    const params::CheckResult result = params::check(g.values, context.strings);
    if (!result.passed()) {
        // The refusal points to the column that sets the failing field, or to no column (0) when
        // the value came from the template.
        refusals.at(g.line, context.header.columnOfField.value(int(result.field), 0), result.message);
        return false;
    }
    // The duplicate IP test runs only after params::check has passed. An address is claimed only
    // by a row that passes.
    const QString ip = ipKey(g.values);
    if (context.lineOfIp.contains(ip)) {
        refusals.at(g.line, context.header.columnOfField.value(int(params::Field::Ip1), 0),
                    QStringLiteral("the IP address %1 is the one of line %2").arg(ip).arg(context.lineOfIp.value(ip)));
        return false;
    }
    context.lineOfIp.insert(ip, g.line);
    return true;
}

// Checked before the field count, so an empty trailing line is skipped rather than refused.
bool isBlank(const csv::Record &rec)
{
    return std::all_of(rec.fields.cbegin(), rec.fields.cend(), [](const QString &f) { return f.trimmed().isEmpty(); });
}

// Reads the header, then each row. A refused header stops the run before the rows, since the
// column mapping cannot be relied on. In each row, takeName runs first, so a name is claimed even
// when the row's cells are refused. rowValues still reports its cells when the name was bad.
// applyValues, with its check and IP claim, runs only when both have passed.
void readCsv(const QString &csvPath, const xml::ChildTextEditor &parGen, Plan &plan, Refusals &refusals)
{
    const std::optional<QList<csv::Record>> records = readRecords(csvPath, refusals);
    if (!records)
        return;
    if (records->isEmpty()) {
        refusals.at(0, 0, QStringLiteral("no header line"));
        return;
    }
    const Header header = readHeader(records->first(), refusals);
    if (!refusals.isEmpty())
        return;

    // The strings used for params::check messages.
    RowContext context{parGen, header, plan, StringTable(), {}, {}};
    // Record 0 is the header.
    for (qsizetype r = 1; r < records->size(); ++r) {
        const csv::Record &rec = records->at(r);
        if (isBlank(rec))
            continue;
        if (rec.fields.size() != header.columns.size()) {
            refusals.at(rec.line, 0,
                        QStringLiteral("%1 fields where the header has %2").arg(rec.fields.size()).arg(header.columns.size()));
            continue;
        }
        Gateway g;
        g.line = rec.line;
        g.name = rec.fields[header.nameColumn];
        const bool nameOk = takeName(rec, g.name, context, refusals);
        std::map<params::Field, QString> values;
        if (!rowValues(rec, header, values, refusals) || !nameOk || !applyValues(g, values, context, refusals))
            continue;
        g.shownValues = shownValues(g.values, header);
        plan.gateways.append(g);
    }
    // Added only when nothing else was refused, so this message does not pile onto other errors.
    if (plan.gateways.isEmpty() && refusals.isEmpty())
        refusals.at(0, 0, QStringLiteral("no gateway: the file has only its header"));
}

// The template must pass the same verdict as the check command. If it fails, its failures are
// listed and nothing is read. Otherwise each listed project file that exists is read into
// templateFiles. A file that cannot be opened stops the reading. A failing MIB is refused, but
// templateFiles stays filled.
void readTemplate(const QString &templateDir, Plan &plan, Refusals &refusals)
{
    const projectcheck::Verdict verdict = projectcheck::judgeProject(templateDir, StringTable());
    if (!verdict.passes()) {
        for (const QString &r : verdict.failures())
            refusals.plain(QStringLiteral("%1: fails tessel-cli check: %2").arg(templateDir, r));
        return;
    }
    for (const QString &path : ProjectFiles::inFolder(templateDir).all()) {
        if (!QFileInfo::exists(path))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            refusals.plain(QStringLiteral("%1: %2").arg(path, f.errorString()));
            return;
        }
        plan.templateFiles[QFileInfo(path).fileName()] = f.readAll();
    }
    try {
        plan.mib = devfiles::mibForTable(joinPath(templateDir, QLatin1String(projectfile::kSnmpTrap)));
    } catch (const std::exception &e) {
        refusals.plain(QStringLiteral("%1: MIB: %2").arg(templateDir, QString::fromStdString(e.what())));
    }
}

// Drops the unit letter; for example, "250K" gives 250. Text that toInt cannot read gives 0.
int baudKbit(int index)
{
    QString text = params::baudRateText(index);
    text.chop(1); // "250K" -> 250
    return text.toInt();
}

// ---- writing -----------------------------------------------------------------

bool writeFile(const QString &root, const QString &relative, const QByteArray &bytes, QJsonObject &hashes,
               QString *error)
{
    // Creates the parent folders, writes the file atomically, and only then records its hash under
    // the relative path. On failure, *error says why.
    const QString path = QDir(root).filePath(relative);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        *error = QStringLiteral("%1: cannot create the folder").arg(QFileInfo(path).path());
        return false;
    }
    if (!writeFileAtomically(path, bytes, error))
        return false;
    hashes.insert(relative, sha256(bytes));
    return true;
}

// Writes every file into `stage`; the manifest last.
bool writeFleet(const QString &stage, const Plan &plan, QString *error)
{
    // One timestamp serves the whole run, so every gateway's EDS carries the same write time.
    const QDateTime now = devfiles::edsWriteTime();
    QJsonArray gateways;
    QJsonObject topHashes;
    // The MIB is hashed under the manifest's top-level "files", not under any gateway.
    if (!writeFile(stage, plan.mibName, plan.mib, topHashes, error))
        return false;
    for (const Gateway &g : plan.gateways) {
        const QString folder = QDir(stage).filePath(g.name);
        QJsonObject hashes;
        // Copies each template file, with ParGen.xml replaced by the gateway's version. If the
        // template has no ParGen.xml, it is written separately below. The compiler and the EDS
        // reader read the folder, so these files must be in place before them.
        for (const auto &[name, bytes] : plan.templateFiles) {
            const QByteArray &out = name == QLatin1String(projectfile::kParGen) ? g.parGen : bytes;
            if (!writeFile(stage, g.name + QLatin1Char('/') + name, out, hashes, error))
                return false;
        }
        if (!plan.templateFiles.count(QLatin1String(projectfile::kParGen))
            && !writeFile(stage, g.name + QLatin1Char('/') + QLatin1String(projectfile::kParGen), g.parGen, hashes,
                          error))
            return false;
        compiler::Compilation c;
        QByteArray eds;
        try {
            // Compiles from the files just written into the stage folder. The EDS is then built
            // from the same folder.
            c = compiler::compileProject(compiler::ProjectPaths::inFolder(folder));
            eds = devfiles::edsText(devfiles::readEdsInput(folder), now);
        } catch (const std::exception &e) {
            *error = QStringLiteral("%1: %2").arg(g.name, QString::fromStdString(e.what()));
            return false;
        }
        // A device ID that cannot be read gives node 0.
        const int nodeId = readWholeNumberOr(g.values.deviceId, 0);
        const QByteArray dcf = devfiles::dcfText(eds, g.name, nodeId, baudKbit(g.values.baudRate));
        if (!writeFile(stage, g.name + QStringLiteral("/bin/bank1.bin"), c.bank1, hashes, error)
            || !writeFile(stage, g.name + QStringLiteral("/bin/bank2.bin"), c.bank2, hashes, error)
            || !writeFile(stage, g.name + QLatin1Char('/') + g.name + QStringLiteral(".eds"), eds, hashes, error)
            || !writeFile(stage, g.name + QLatin1Char('/') + g.name + QStringLiteral(".dcf"), dcf, hashes, error))
            return false;
        // File hashes are keyed by path relative to OUT_DIR, for example "gw1/bin/bank1.bin".
        gateways.append(QJsonObject{{QStringLiteral("name"), g.name},
                                    {QStringLiteral("line"), g.line},
                                    {QStringLiteral("values"), g.shownValues},
                                    {QStringLiteral("files"), hashes}});
    }
    const QJsonObject manifest{{QStringLiteral("files"), topHashes}, {QStringLiteral("gateways"), gateways}};
    // The manifest's own hash is dropped, so the manifest does not list itself.
    QJsonObject unused;
    return writeFile(stage, QLatin1String(kManifestName), QJsonDocument(manifest).toJson(QJsonDocument::Indented),
                     unused, error);
}

// A dangling symlink counts as existing, and a symlink to a folder is refused. Hidden and system
// entries count as contents.
bool emptyOrAbsentFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return info.isDir() && !info.isSymLink()
           && QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

// The template's ParGen.xml, or the editor's defaults when it has none.
QByteArray templateParGen(const Plan &plan)
{
    const auto it = plan.templateFiles.find(QLatin1String(projectfile::kParGen));
    // With no ParGen.xml in the template, the CommParams defaults serve as the text to edit.
    return it != plan.templateFiles.end() ? it->second : params::serialize(params::CommParams{});
}

// The files that would be written, one path a line.
void printDryRun(const QString &outDir, const Plan &plan)
{
    // Prints the paths in the order writeFleet writes them. runFleet calls this even when the run
    // is refused.
    printLine(stdout, QDir(outDir).filePath(plan.mibName));
    for (const Gateway &g : plan.gateways) {
        QStringList files;
        for (const auto &[name, bytes] : plan.templateFiles)
            files.append(name);
        if (!plan.templateFiles.count(QLatin1String(projectfile::kParGen)))
            files.append(QLatin1String(projectfile::kParGen));
        files << QStringLiteral("bin/bank1.bin") << QStringLiteral("bin/bank2.bin") << g.name + QStringLiteral(".eds")
              << g.name + QStringLiteral(".dcf");
        for (const QString &f : files)
            printLine(stdout, QDir(outDir).filePath(g.name + QLatin1Char('/') + f));
    }
    printLine(stdout, QDir(outDir).filePath(QLatin1String(kManifestName)));
}

// Builds OUT_DIR beside its final place, so that the move is one rename on
// one file system; returns the exit code.
int writeAndMove(const QString &outDir, const Plan &plan)
{
    const QString parent = QFileInfo(outDir).absolutePath();
    // The stage gets a hidden name in OUT_DIR's parent, such as ".out.fleet-XXXXXX", where
    // QTemporaryDir fills in the X's. Until setAutoRemove(false), it is removed when this function
    // returns.
    QTemporaryDir stage(QDir(parent).filePath(QLatin1Char('.') + QFileInfo(outDir).fileName() + QStringLiteral(".fleet-XXXXXX")));
    if (!stage.isValid()) {
        printLine(stderr, QStringLiteral("tessel-cli: %1: %2").arg(parent, stage.errorString()));
        return 1;
    }
    // The temporary folder is private; the result gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(stage.path()).constData(), 0777 & ~mask);
    QString error;
    // On failure, the stage is removed on return and OUT_DIR is left untouched.
    if (!writeFleet(stage.path(), plan, &error)) {
        printLine(stderr, QStringLiteral("tessel-cli: %1; nothing written").arg(error));
        return 1;
    }
    // rename() takes the place of an empty folder, and refuses a folder
    // that was filled meanwhile.
    if (std::rename(QFile::encodeName(stage.path()).constData(), QFile::encodeName(outDir).constData()) != 0) {
        // errno is read straight after rename fails, so it still reports that failure.
        printLine(stderr, QStringLiteral("tessel-cli: %1: %2; nothing written")
                              .arg(outDir, QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    // After the rename the stage path no longer exists. Turning auto-removal off keeps the
    // destructor from acting on it.
    stage.setAutoRemove(false);
    printLine(stdout, QStringLiteral("wrote %1: %2 gateways").arg(outDir).arg(plan.gateways.size()));
    return 0;
}

} // namespace

// tessel-cli fleet TEMPLATE_DIR DEVICES.csv OUT_DIR [--dry-run]: everything is
// read and checked first; only then is OUT_DIR built beside its final place
// and moved there in one rename.
int runFleet(const QStringList &args)
{
    // --dry-run is separated out. Exactly three words must remain, or the call ends with usage
    // exit 2.
    const CallWords call = takeFlags(args, {kDryRunFlag});
    if (call.rest.size() != 3)
        return usageError();
    const QString &templateDir = call.rest[0];
    const QString &csvPath = call.rest[1];
    // Cleaning drops a trailing slash, so QFileInfo(outDir).fileName() names the folder rather
    // than giving "".
    const QString outDir = QDir::cleanPath(call.rest[2]);
    if (!isProjectFolder(templateDir))
        return 1;

    Plan plan;
    // Taken from the cleaned absolute path, so "." or "proj/" still give the folder's name. For
    // example, "proj/" gives "proj.mib".
    plan.mibName = QFileInfo(QDir::cleanPath(QFileInfo(templateDir).absoluteFilePath())).fileName()
                   + QStringLiteral(".mib");
    Refusals refusals(csvPath);
    // The CSV is read even if the template is refused, with the default ParGen.xml then in use, so
    // that CSV problems are reported in the same run.
    readTemplate(templateDir, plan, refusals);
    const xml::ChildTextEditor parGen(templateParGen(plan));
    if (parGen.ok())
        readCsv(csvPath, parGen, plan, refusals);
    else
        refusals.plain(QStringLiteral("%1: cannot be edited in place: %2")
                           .arg(joinPath(templateDir, QLatin1String(projectfile::kParGen)), parGen.reason()));
    // The output place is checked now, before anything is built. The final rename checks it again.
    const QString parent = QFileInfo(outDir).absolutePath();
    if (!QFileInfo(parent).isDir())
        refusals.plain(QStringLiteral("%1: the folder it goes in does not exist").arg(outDir));
    else if (!emptyOrAbsentFolder(outDir))
        refusals.plain(QStringLiteral("%1: exists and is not an empty folder").arg(outDir));

    const bool dryRun = call.has(kDryRunFlag);
    // A dry run lists the files even when the run is refused. The refusals follow, with exit 1.
    if (dryRun)
        printDryRun(outDir, plan);
    for (const QString &line : refusals.lines())
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(line));
    if (!refusals.isEmpty()) {
        printLine(stderr, QStringLiteral("tessel-cli: refused: nothing written"));
        return 1;
    }
    return dryRun ? 0 : writeAndMove(outDir, plan);
}

} // namespace cli
