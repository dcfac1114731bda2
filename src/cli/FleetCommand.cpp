// tessel-cli fleet: one project folder and a CSV of per-device values become
// one checked, compiled folder per gateway, with a manifest of hashes.
#include "cli/Commands.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileNames.h"
#include "core/base/Paths.h"
#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"
#include "core/compiler/Compiler.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/EdsReader.h"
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
#include <QRegularExpression>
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

void printLine(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

constexpr char kManifestName[] = "manifest.json";

// ---- ParGen.xml edited in place ------------------------------------------

// Where one child element of the root stands in the bytes.
struct ElementSpan
{
    qsizetype start = 0;        // its '<'
    qsizetype contentStart = 0; // after its start tag ('/>' for an empty-element tag: its end)
    qsizetype contentEnd = 0;   // its end tag's '<'
    qsizetype end = 0;          // after its end tag
    bool empty = false;         // written as <name/>
};

// Index of the '>' that ends the tag starting at `pos`, quotes respected; -1 when none.
qsizetype tagEnd(const QByteArray &b, qsizetype pos)
{
    char quote = 0;
    for (qsizetype i = pos; i < b.size(); ++i) {
        const char c = b[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

// Skips a comment, processing instruction, CDATA section or declaration at
// `pos` (a '<'); returns the index after it, or `pos` when none stands there.
qsizetype skipNonElement(const QByteArray &b, qsizetype pos)
{
    auto after = [&](const char *close) {
        const qsizetype i = b.indexOf(close, pos);
        return i < 0 ? b.size() : i + qsizetype(qstrlen(close));
    };
    if (b.mid(pos, 4) == "<!--")
        return after("-->");
    if (b.mid(pos, 9) == "<![CDATA[")
        return after("]]>");
    if (b.mid(pos, 2) == "<?")
        return after("?>");
    if (b.mid(pos, 2) == "<!")
        return tagEnd(b, pos) + 1;
    return pos;
}

QByteArray tagName(const QByteArray &b, qsizetype pos)
{
    qsizetype i = pos + 1;
    while (i < b.size() && !QByteArrayView(" \t\r\n/>").contains(b[i]))
        ++i;
    return b.mid(pos + 1, i - pos - 1);
}

// The root's direct children by name (the first of each name), and where the
// root's end tag starts. The bytes are well-formed: the template passed its check.
struct RootLayout
{
    QHash<QByteArray, ElementSpan> children;
    qsizetype rootClose = -1;
    bool ok = false;
};

RootLayout layout(const QByteArray &b)
{
    RootLayout out;
    qsizetype pos = 0;
    // Prolog: declaration, comments, doctype.
    while (true) {
        pos = b.indexOf('<', pos);
        if (pos < 0)
            return out;
        const qsizetype next = skipNonElement(b, pos);
        if (next == pos)
            break;
        pos = next;
    }
    const qsizetype rootTagEnd = tagEnd(b, pos);
    if (rootTagEnd < 0 || b[rootTagEnd - 1] == '/')
        return out; // an empty root has no children to change; the caller refuses it
    pos = rootTagEnd + 1;
    int depth = 0;
    ElementSpan current;
    QByteArray currentName;
    while (true) {
        pos = b.indexOf('<', pos);
        if (pos < 0)
            return out;
        const qsizetype next = skipNonElement(b, pos);
        if (next != pos) {
            pos = next;
            continue;
        }
        const qsizetype end = tagEnd(b, pos);
        if (end < 0)
            return out;
        if (b[pos + 1] == '/') { // an end tag
            if (depth == 0) {
                out.rootClose = pos;
                out.ok = true;
                return out;
            }
            if (--depth == 0) {
                current.contentEnd = pos;
                current.end = end + 1;
                if (!out.children.contains(currentName))
                    out.children.insert(currentName, current);
            }
        } else if (b[end - 1] == '/') { // an empty-element tag
            if (depth == 0) {
                const QByteArray name = tagName(b, pos);
                if (!out.children.contains(name))
                    out.children.insert(name, ElementSpan{pos, end + 1, end + 1, end + 1, true});
            }
        } else {
            if (depth == 0) {
                currentName = tagName(b, pos);
                current = ElementSpan{pos, end + 1, 0, 0, false};
            }
            ++depth;
        }
        pos = end + 1;
    }
}

QByteArray escapedText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return t.toUtf8();
}

// The bytes of ParGen.xml with the text of each named element replaced; an
// element the file lacks is added before the root's end tag. Every other
// byte stays as it was. Empty when the file's layout cannot be followed.
QByteArray withElements(const QByteArray &bytes, const std::map<params::Field, QString> &values)
{
    const RootLayout l = layout(bytes);
    if (!l.ok)
        return {};
    struct Edit
    {
        qsizetype from, to;
        QByteArray with;
    };
    QList<Edit> edits;
    QByteArray appended;
    for (const auto &[field, value] : values) {
        const QByteArray name = params::elementName(field);
        const QByteArray text = escapedText(value);
        const auto it = l.children.constFind(name);
        if (it == l.children.cend())
            appended += '<' + name + '>' + text + "</" + name + '>';
        else if (it->empty)
            edits.append({it->start, it->end, '<' + name + '>' + text + "</" + name + '>'});
        else
            edits.append({it->contentStart, it->contentEnd, text});
    }
    if (!appended.isEmpty())
        edits.append({l.rootClose, l.rootClose, appended});
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.from > b.from; });
    QByteArray out = bytes;
    for (const Edit &e : edits)
        out.replace(e.from, e.to - e.from, e.with);
    return out;
}

// ---- the CSV ---------------------------------------------------------------

// A column of DEVICES.csv: the name, one element, or a dotted address for
// four elements.
struct Column
{
    QString header;
    bool isName = false;
    QList<params::Field> fields; // one, or four for ip / mask / gateway
};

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
    int line = 0;
    QString name;
    QByteArray parGen;
    params::CommParams values;
    QJsonObject shownValues;
};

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
    return xml::childText(root, params::elementName(f)).value_or(QString());
}

// ---- the DCF ---------------------------------------------------------------

// The EDS as the configuration of one node: every $NODEID value resolved and
// the commissioning section filled in.
QByteArray dcfText(const QByteArray &eds, const QString &nodeName, int nodeId, int baudKbit)
{
    QList<QByteArray> lines = eds.split('\n');
    for (QByteArray &line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || !line.toUpper().contains("$NODEID"))
            continue;
        const bool cr = line.endsWith('\r');
        const QString value = QString::fromUtf8(line.mid(eq + 1, line.size() - eq - 1 - (cr ? 1 : 0))).trimmed();
        if (const std::optional<quint32> n = devfiles::resolveEdsValue(value, nodeId))
            line = line.left(eq + 1) + "0x" + QByteArray::number(*n, 16).toUpper() + (cr ? "\r" : "");
    }
    QByteArray out = lines.join('\n');
    while (out.endsWith("\r\n\r\n"))
        out.chop(2);
    out += "\r\n[DeviceComissioning]\r\n";
    out += "NodeID=" + QByteArray::number(nodeId) + "\r\n";
    out += "NodeName=" + nodeName.toUtf8() + "\r\n";
    out += "Baudrate=" + QByteArray::number(baudKbit) + "\r\n";
    out += "\r\n";
    return out;
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// ---- reading and checking everything ---------------------------------------

struct Plan
{
    QList<Gateway> gateways;
    std::map<QString, QByteArray> templateFiles; // the files the template has
    QByteArray mib;
    QString mibName;
};

void readCsv(const QString &csvPath, const QByteArray &parGen, Plan &plan, Refusals &refusals)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        refusals.at(0, 0, QStringLiteral("cannot be read: %1").arg(file.errorString()));
        return;
    }
    QList<csv::Record> records;
    try {
        const QString text = csv::decodeUtf8(file.read(csv::kMaxInputBytes + 1));
        records = csv::parse(text, csv::detectSeparator(text));
    } catch (const csv::Error &e) {
        refusals.at(e.line(), e.column(), e.text());
        return;
    }
    if (records.isEmpty()) {
        refusals.at(0, 0, QStringLiteral("no header line"));
        return;
    }

    // The header.
    QList<Column> columns;
    QHash<int, int> columnOfField; // field -> column (from 1)
    int nameColumn = -1;
    const csv::Record &header = records.first();
    for (int c = 0; c < header.fields.size(); ++c) {
        const QString h = header.fields[c].trimmed();
        Column col{h, false, {}};
        if (h == QLatin1String("name")) {
            if (nameColumn >= 0)
                refusals.at(header.line, c + 1, QStringLiteral("\"name\" stands twice"));
            col.isName = true;
            nameColumn = c;
        } else if (const auto fields = columnFields(h)) {
            col.fields = *fields;
            for (params::Field f : *fields) {
                if (columnOfField.contains(int(f)))
                    refusals.at(header.line, c + 1,
                                QStringLiteral("\"%1\" sets %2, which column %3 sets already")
                                    .arg(h, QLatin1String(params::elementName(f)))
                                    .arg(columnOfField.value(int(f))));
                else
                    columnOfField.insert(int(f), c + 1);
            }
        } else {
            refusals.at(header.line, c + 1,
                        QStringLiteral("\"%1\" is not an element name of %2 (nor name, ip, mask or gateway)")
                            .arg(h, QLatin1String(projectfile::kParGen)));
        }
        columns.append(col);
    }
    if (nameColumn < 0)
        refusals.at(header.line, 0, QStringLiteral("the header has no \"name\" column"));
    if (!refusals.isEmpty())
        return;

    const StringTable strings;
    QHash<QString, int> lineOfName; // folded name -> line
    QHash<QString, int> lineOfIp;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const csv::Record &rec = records[r];
        bool blank = true;
        for (const QString &f : rec.fields)
            blank = blank && f.trimmed().isEmpty();
        if (blank)
            continue;
        if (rec.fields.size() != columns.size()) {
            refusals.at(rec.line, 0,
                        QStringLiteral("%1 fields where the header has %2").arg(rec.fields.size()).arg(columns.size()));
            continue;
        }
        Gateway g;
        g.line = rec.line;
        g.name = rec.fields[nameColumn];
        bool rowOk = true;
        const QString folded = g.name.toCaseFolded();
        if (!isSingleNameComponent(g.name) || g.name.startsWith(QLatin1Char('.')) || g.name != g.name.trimmed()
            || folded == QLatin1String(kManifestName) || folded == plan.mibName.toCaseFolded()) {
            refusals.at(rec.line, nameColumn + 1, QStringLiteral("\"%1\" is not a valid project name").arg(g.name));
            rowOk = false;
        } else if (lineOfName.contains(folded)) {
            refusals.at(rec.line, nameColumn + 1,
                        QStringLiteral("the name \"%1\" stands on line %2 already").arg(g.name).arg(lineOfName.value(folded)));
            rowOk = false;
        } else {
            lineOfName.insert(folded, rec.line);
        }

        std::map<params::Field, QString> values;
        for (int c = 0; c < columns.size(); ++c) {
            const Column &col = columns[c];
            const QString cell = rec.fields[c].trimmed();
            if (col.isName || cell.isEmpty())
                continue;
            if (col.fields.size() == 4) {
                const QStringList octets = cell.split(QLatin1Char('.'));
                if (octets.size() != 4) {
                    refusals.at(rec.line, c + 1, QStringLiteral("\"%1\" is not a dotted address (four numbers)").arg(cell));
                    rowOk = false;
                    continue;
                }
                for (int i = 0; i < 4; ++i)
                    values[col.fields[i]] = octets[i];
            } else {
                values[col.fields.first()] = cell;
            }
        }
        if (!rowOk)
            continue;

        g.parGen = withElements(parGen, values);
        pugi::xml_document doc;
        try {
            xml::parse(doc, g.parGen, QLatin1String(projectfile::kParGen));
        } catch (const std::exception &e) {
            refusals.at(rec.line, 0, QString::fromStdString(e.what()));
            continue;
        }
        g.values = params::fromDocument(doc);
        const params::CheckResult result = params::check(g.values, strings);
        if (!result.passed()) {
            const int column = columnOfField.value(int(result.field), 0);
            refusals.at(rec.line, column, result.message);
            continue;
        }
        const QString ip = ipKey(g.values);
        if (lineOfIp.contains(ip)) {
            refusals.at(rec.line, columnOfField.value(int(params::Field::Ip1), 0),
                        QStringLiteral("the IP address %1 is the one of line %2").arg(ip).arg(lineOfIp.value(ip)));
            continue;
        }
        lineOfIp.insert(ip, rec.line);

        // The manifest shows each column's value as the gateway has it
        // (an element the file lacks by its default).
        pugi::xml_document effective;
        xml::parse(effective, params::serialize(g.values), QLatin1String(projectfile::kParGen));
        const pugi::xml_node root = xml::root(effective);
        for (const Column &col : columns) {
            if (col.isName)
                continue;
            QStringList parts;
            for (params::Field f : col.fields)
                parts.append(shownValue(root, f));
            g.shownValues.insert(col.header, parts.join(QLatin1Char('.')));
        }
        plan.gateways.append(g);
    }
    if (plan.gateways.isEmpty() && refusals.isEmpty())
        refusals.at(0, 0, QStringLiteral("no gateway: the file has only its header"));
}

void readTemplate(const QString &templateDir, Plan &plan, Refusals &refusals)
{
    QStringList reasons;
    if (!projectPassesCheck(templateDir, &reasons)) {
        for (const QString &r : reasons)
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
    const QDateTime now = devfiles::edsWriteTime();
    QJsonArray gateways;
    QJsonObject topHashes;
    if (!writeFile(stage, plan.mibName, plan.mib, topHashes, error))
        return false;
    for (const Gateway &g : plan.gateways) {
        const QString folder = QDir(stage).filePath(g.name);
        QJsonObject hashes;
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
            c = compiler::compileProject(compiler::ProjectPaths::inFolder(folder));
            eds = devfiles::edsText(devfiles::readEdsInput(folder), now);
        } catch (const std::exception &e) {
            *error = QStringLiteral("%1: %2").arg(g.name, QString::fromStdString(e.what()));
            return false;
        }
        const int nodeId = readWholeNumberOr(g.values.deviceId, 0);
        const QByteArray dcf = dcfText(eds, g.name, nodeId, baudKbit(g.values.baudRate));
        if (!writeFile(stage, g.name + QStringLiteral("/bin/bank1.bin"), c.bank1, hashes, error)
            || !writeFile(stage, g.name + QStringLiteral("/bin/bank2.bin"), c.bank2, hashes, error)
            || !writeFile(stage, g.name + QLatin1Char('/') + g.name + QStringLiteral(".eds"), eds, hashes, error)
            || !writeFile(stage, g.name + QLatin1Char('/') + g.name + QStringLiteral(".dcf"), dcf, hashes, error))
            return false;
        gateways.append(QJsonObject{{QStringLiteral("name"), g.name},
                                    {QStringLiteral("line"), g.line},
                                    {QStringLiteral("values"), g.shownValues},
                                    {QStringLiteral("files"), hashes}});
    }
    const QJsonObject manifest{{QStringLiteral("files"), topHashes}, {QStringLiteral("gateways"), gateways}};
    QJsonObject unused;
    return writeFile(stage, QLatin1String(kManifestName), QJsonDocument(manifest).toJson(QJsonDocument::Indented),
                     unused, error);
}

bool emptyOrAbsentFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return info.isDir() && !info.isSymLink()
           && QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

// tessel-cli fleet TEMPLATE_DIR DEVICES.csv OUT_DIR [--dry-run]: everything is
// read and checked first; only then is OUT_DIR built beside its final place
// and moved there in one rename.
int runFleet(const QStringList &args)
{
    bool dryRun = false;
    QStringList rest;
    for (const QString &a : args) {
        if (a == QLatin1String("--dry-run"))
            dryRun = true;
        else
            rest.append(a);
    }
    if (rest.size() != 3)
        return usageError();
    const QString templateDir = rest[0];
    const QString csvPath = rest[1];
    const QString outDir = QDir::cleanPath(rest[2]);
    if (!QFileInfo(templateDir).isDir()) {
        printLine(stderr, QStringLiteral("tessel-cli: %1: not a project folder").arg(templateDir));
        return 1;
    }

    Plan plan;
    plan.mibName = QFileInfo(QDir::cleanPath(QFileInfo(templateDir).absoluteFilePath())).fileName()
                   + QStringLiteral(".mib");
    Refusals refusals(csvPath);
    readTemplate(templateDir, plan, refusals);
    readCsv(csvPath, plan.templateFiles.count(QLatin1String(projectfile::kParGen))
                         ? plan.templateFiles.at(QLatin1String(projectfile::kParGen))
                         : params::serialize(params::CommParams{}),
            plan, refusals);
    const QString parent = QFileInfo(outDir).absolutePath();
    if (!QFileInfo(parent).isDir())
        refusals.plain(QStringLiteral("%1: the folder it goes in does not exist").arg(outDir));
    else if (!emptyOrAbsentFolder(outDir))
        refusals.plain(QStringLiteral("%1: exists and is not an empty folder").arg(outDir));

    if (dryRun) {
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
    for (const QString &line : refusals.lines())
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(line));
    if (!refusals.isEmpty()) {
        printLine(stderr, QStringLiteral("tessel-cli: refused: nothing written"));
        return 1;
    }
    if (dryRun)
        return 0;

    // Built beside OUT_DIR, so that the move is one rename on one file system.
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
    if (!writeFleet(stage.path(), plan, &error)) {
        printLine(stderr, QStringLiteral("tessel-cli: %1; nothing written").arg(error));
        return 1;
    }
    // rename() takes the place of an empty folder, and refuses a folder
    // that was filled meanwhile.
    if (std::rename(QFile::encodeName(stage.path()).constData(), QFile::encodeName(outDir).constData()) != 0) {
        printLine(stderr, QStringLiteral("tessel-cli: %1: %2; nothing written")
                              .arg(outDir, QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    stage.setAutoRemove(false);
    printLine(stdout, QStringLiteral("wrote %1: %2 gateways").arg(outDir).arg(plan.gateways.size()));
    return 0;
}

} // namespace cli
