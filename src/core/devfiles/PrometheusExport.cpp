/*
 * Builds the SNMP exporter configuration for a gateway project and renders it as YAML text,
 * optionally with Prometheus scrape jobs. exporterConfig reads the communication parameters and
 * the SNMP access table. It turns the three fixed scalars and each enabled table row into metrics
 * whose names are made distinct under a project prefix. It then groups those metrics into modules:
 * one per community for SNMPv1/v2c, or one for the SNMPv3 user. exporterYaml and scrapeConfigYaml
 * only format an ExporterConfig, sharing the Yaml line builder and yamlQuoted. writeExporterFiles
 * produces both texts before it writes either file.
 */
#include "core/devfiles/PrometheusExport.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileNames.h"
#include "core/base/Paths.h"
#include "core/base/Trim.h"
#include "core/compiler/SnmpTables.h"
#include "core/devfiles/Mib.h"
#include "core/devfiles/MibOids.h"
#include "core/params/CommParams.h"
#include "core/snmp/SnmpTable.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace devfiles {

namespace {

// One enabled row of the access table as the gateway serves it (the compiled
// entry) and as the editors show it (its list, row, description, mnemonic).
struct TableObject
{
    // 1-based position within its own read or write list; it is the k of miboid::object and goes
    // into the MIB object name.
    int number = 0; // k: the object's place in its list, from 1
    bool write = false;
    MibEntry row;
    compiler::SnmpEntry entry;

    // Bytes up to the first zero byte; a community whose first byte is zero gives an empty array,
    // which addCommunityModules treats as no community.
    QByteArray community() const
    {
        QByteArray out;
        for (quint8 c : entry.community) {
            if (c == 0)
                break;
            out += char(c);
        }
        return out;
    }
    // An object whose flags lack kSnmpTypeInt is handled as a String by the metric type and the
    // help text.
    bool isInt() const { return entry.flags & compiler::kSnmpTypeInt; }
};

// Pairs the compiled entries with the MIB rows by position. For each list, i stops at the smaller
// of the row count and the compiled count, so 10 rows with snmpReadCount 8 give read objects 1 to
// 8. Write objects follow all read objects.
QList<TableObject> tableObjects(const QString &snmpTrapPath)
{
    compiler::SnmpTables tables;
    compiler::ParGenRecord record;
    compiler::DroppedRowsList dropped;
    compiler::readSnmpTrap(snmpTrapPath, tables, record, dropped);
    const MibLists lists = Read_MIB_Lists(snmpTrapPath);
    // Both readers take the enabled rows in file order up to the same capacity.
    QList<TableObject> out;
    const auto add = [&out](const QList<MibEntry> &rows, const auto &entries, quint32 count, bool write) {
        for (qsizetype i = 0; i < rows.size() && i < qsizetype(count); ++i)
            out.append({int(i + 1), write, rows[i], entries[size_t(i)]});
    };
    add(lists.read, tables.read, record.snmpReadCount, false);
    add(lists.write, tables.write, record.snmpWriteCount, true);
    return out;
}

// The first conversion item whose compiled code equals `code`; a code that no item maps to gives
// "None".
QString conversionText(quint8 code)
{
    for (const QString &item : snmp::conversionItems())
        if (compiler::conversionCode(item) == code)
            return item;
    return QStringLiteral("None");
}

// Control characters of a free text become blanks: a help line stays one line.
QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return systemTrim(out);
}

// Write objects are described against the "input" area and read objects against the "output" area.
// A String's length is lengthBits / 8, so 64 bits reads as "8 bytes". For example, read row 3
// yields "name: SNMP Read row 3, Int, 16 bits from bit 0 of byte 4 of the output area, conversion
// None".
QString helpOf(const TableObject &o, const QString &mibName)
{
    const QString area = o.write ? QStringLiteral("input") : QStringLiteral("output");
    QString field;
    if (o.isInt())
        field = QStringLiteral("Int, %1 bits from bit %2 of byte %3 of the %4 area")
                    .arg(o.entry.lengthBits)
                    .arg(o.entry.bit)
                    .arg(o.entry.position)
                    .arg(area);
    else
        field = QStringLiteral("String, %1 bytes from byte %2 of the %3 area")
                    .arg(o.entry.lengthBits / 8)
                    .arg(o.entry.position)
                    .arg(area);
    // The two-string arg fills %1 and %2, the row number then fills %3, and the last call fills %4
    // and %5.
    QString help = QStringLiteral("%1: %2 row %3, %4, conversion %5")
                       .arg(oneLine(mibName), o.write ? QStringLiteral("SNMP Write") : QStringLiteral("SNMP Read"))
                       .arg(o.row.row)
                       .arg(field, conversionText(o.entry.conversion));
    const QString mnemonic = oneLine(o.row.mnemonic);
    if (!mnemonic.isEmpty())
        help += QStringLiteral(" - ") + mnemonic;
    return help;
}

// dotted puts a dot before every arc, and mid(1) drops the first one, so {1,3,6} becomes "1.3.6".
QString oidText(const miboid::Oid &oid)
{
    return miboid::dotted(oid).mid(1);
}

// Every metric the project can have, fixed objects first, with names made
// distinct; `objectMetric[i]` is the metric of `objects[i]`.
struct AllMetrics
{
    QList<ExporterMetric> fixed;
    QList<ExporterMetric> objectMetric;
};

// The fixed metrics go first. distinctNames lets the earlier of two equal names keep it, so
// hellostring, countin and countout keep their names and a clashing object name gets the suffix.
AllMetrics allMetrics(const QString &prefix, const QList<TableObject> &objects)
{
    QList<ExporterMetric> metrics = {
        {QStringLiteral("hellostring"), oidText(miboid::helloString()), QStringLiteral("DisplayString"),
         QStringLiteral("hellostring: the gateway's station name")},
        {QStringLiteral("countin"), oidText(miboid::countIn()), QStringLiteral("gauge"),
         QStringLiteral("countin: the number of SNMP read objects")},
        {QStringLiteral("countout"), oidText(miboid::countOut()), QStringLiteral("gauge"),
         QStringLiteral("countout: the number of SNMP write objects")},
    };
    const qsizetype fixedCount = metrics.size();
    for (const TableObject &o : objects) {
        const QString mibName = mibObjectName(o.row.description, o.number, o.write);
        // A String object's bytes are binary (padded with zero bytes): the
        // exporter shows them in hex.
        metrics.append({mibName, oidText(miboid::object(o.write, o.number)),
                        o.isInt() ? QStringLiteral("gauge") : QStringLiteral("OctetString"), helpOf(o, mibName)});
    }
    // Sanitising can map different names to one, e.g. "Temp 1" and "Temp-1" both become "Temp_1".
    // This is why the whole list, fixed and object names together, goes through distinctNames.
    QStringList wanted;
    for (const ExporterMetric &m : metrics)
        wanted.append(prefix + QLatin1Char('_') + prometheusName(m.name));
    const QStringList names = distinctNames(wanted);
    for (qsizetype i = 0; i < metrics.size(); ++i)
        metrics[i].name = names[i];
    // The first fixedCount metrics are the fixed ones; the rest line up with `objects` index by
    // index.
    return {metrics.mid(0, fixedCount), metrics.mid(fixedCount)};
}

// The bytes of a credential as the exporter's file holds them: YAML text is
// Unicode, and the exporter hands its UTF-8 bytes to SNMP, so only bytes that
// are UTF-8 text can be given.
QString credentialText(const QByteArray &bytes, const QString &what)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ExporterInputError(QStringLiteral("%1 is not UTF-8 text; the exporter's configuration cannot hold it")
                                     .arg(what)
                                     .toStdString());
    return text;
}

QString projectTarget(const params::CommParams &comm)
{
    QStringList parts;
    for (const QString &p : comm.ip)
        parts.append(systemTrim(p));
    const QString target = parts.join(QLatin1Char('.')) + QLatin1Char(':') + systemTrim(comm.snmpPort);
    if (!isTargetAddress(target))
        throw ExporterInputError(
            QStringLiteral("the project's address and SNMP port (%1) are not ADDR:PORT; give the target")
                .arg(target)
                .toStdString());
    return target;
}

// Communities are kept in order of first appearance, with each one once. Objects with an empty
// community get no module and are listed in leftOut under their metric name.
void addCommunityModules(ExporterConfig &config, const params::CommParams &comm, const QList<TableObject> &objects,
                         const AllMetrics &metrics)
{
    QList<QByteArray> communities;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QByteArray c = objects[i].community();
        if (c.isEmpty())
            config.leftOut.append(metrics.objectMetric[i].name + QStringLiteral(" (no community)"));
        else if (!communities.contains(c))
            communities.append(c);
    }
    QStringList wanted;
    for (const QByteArray &c : communities) {
        const QString what = QStringLiteral("the community \"%1\"").arg(QString::fromLatin1(c));
        // Module names come from the community text, so a community that is not UTF-8 throws here,
        // before the check for no community at all.
        wanted.append(config.prefix + QLatin1Char('_') + prometheusName(credentialText(c, what)));
    }
    if (communities.isEmpty())
        throw ExporterInputError(QStringLiteral("%1 gives no object a community: no SNMP%2 manager can read the agent")
                                     .arg(QLatin1StringView(projectfile::kSnmpTrap),
                                          params::snmpVersionName(comm.snmpVersion))
                                     .toStdString());
    // Two communities can sanitise to one name, e.g. "pub lic" and "pub-lic", so the later one
    // gets a suffix.
    const QStringList names = distinctNames(wanted);
    for (qsizetype m = 0; m < communities.size(); ++m) {
        // Every module starts with the fixed metrics and then adds, in table order, the objects
        // whose community equals its own.
        ExporterModule module{names[m], params::SnmpCredentials::fromParams(comm, communities[m]), metrics.fixed};
        for (qsizetype i = 0; i < objects.size(); ++i)
            if (objects[i].community() == communities[m])
                module.metrics.append(metrics.objectMetric[i]);
        config.modules.append(module);
    }
}

// For SNMPv3, one module holds every object metric, whatever the row communities are. A non-empty
// v3Problem throws. When phrases are written, they are decoded here only as a check and the
// results are dropped. An undecodable phrase therefore fails while the configuration is made, not
// during exporterYaml. Under Placeholders the phrases are never decoded.
void addUserModule(ExporterConfig &config, const params::CommParams &comm, const AllMetrics &metrics)
{
    const params::SnmpCredentials credentials = params::SnmpCredentials::fromParams(comm);
    const QString problem = credentials.v3Problem();
    if (!problem.isEmpty())
        throw ExporterInputError(QStringLiteral("%1: no manager can read the agent (%2)")
                                     .arg(QLatin1StringView(projectfile::kParGen), problem)
                                     .toStdString());
    const QString user = credentialText(credentials.user, QStringLiteral("the SNMPv3 user name"));
    if (config.secrets == ExporterSecrets::Written) {
        if (credentials.authenticates())
            credentialText(credentials.authPhrase, QStringLiteral("the authentication pass phrase"));
        if (credentials.encrypts())
            credentialText(credentials.privPhrase, QStringLiteral("the privacy pass phrase"));
    }
    ExporterModule module{config.prefix + QLatin1Char('_') + prometheusName(user), credentials, metrics.fixed};
    module.metrics += metrics.objectMetric;
    config.modules.append(module);
}

// Only ASCII letters, digits and "_" qualify; QChar's own letter test would also admit non-ASCII
// letters.
bool isNameCharacter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
}

} // namespace

bool ExporterConfig::holdsPassPhrases() const
{
    return !passPhrasesHeld().isEmpty();
}

// Empty under Placeholders. Each SNMPv3 module adds "authentication" when it authenticates and
// "privacy" when it encrypts; v1/v2c modules add nothing.
QStringList ExporterConfig::passPhrasesHeld() const
{
    QStringList held;
    if (secrets != ExporterSecrets::Written)
        return held;
    for (const ExporterModule &m : modules) {
        if (m.credentials.version != 3)
            continue;
        if (m.credentials.authenticates())
            held.append(QStringLiteral("authentication"));
        if (m.credentials.encrypts())
            held.append(QStringLiteral("privacy"));
    }
    return held;
}

// Goes over UCS-4 code points, so a character outside the BMP becomes one "_" rather than two.
// Only ASCII name characters are kept, which makes the char16_t cast exact.
QString prometheusName(QStringView text)
{
    QString out;
    for (char32_t c : text.toUcs4())
        out += isNameCharacter(c) ? QChar(char16_t(c)) : QLatin1Char('_');
    return out;
}

// "Plant A" gives "Plant_A", "3rd plant" gives "gw_3rd_plant", and "" gives "gw_". Because
// prometheusName leaves only ASCII, isLetter here means an ASCII letter, so a leading "_" also
// gets the "gw_".
QString prometheusPrefix(QStringView projectName)
{
    const QString name = prometheusName(projectName);
    if (!name.isEmpty() && name[0].isLetter())
        return name;
    return QStringLiteral("gw_") + name;
}

// For ["a","a","a_2"], the second "a" tries "a_2", finds that another entry wants it, and moves on
// to "a_3". The result is ["a","a_3","a_2"], and the order of the input is kept.
QStringList distinctNames(const QStringList &wanted)
{
    const QSet<QString> all(wanted.cbegin(), wanted.cend());
    QSet<QString> given;
    QStringList out;
    for (const QString &name : wanted) {
        QString chosen = name;
        for (int n = 2; given.contains(chosen); ++n) {
            chosen = name + QLatin1Char('_') + QString::number(n);
            // Resetting to `name` keeps the loop running, so n counts past a suffix that a later
            // entry still wants.
            if (all.contains(chosen))
                chosen = name; // another object wants it: go on counting
        }
        given.insert(chosen);
        out.append(chosen);
    }
    return out;
}

QByteArray yamlQuoted(QStringView text)
{
    QByteArray out = "\"";
    for (char32_t c : text.toUcs4()) {
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c < 0x100 && (c < 0x20 || c == 0x7F)) {
            out += "\\x" + QByteArray::number(uint(c), 16).rightJustified(2, '0').toUpper();
        } else if (c <= 0xFFFF) {
            out += "\\u" + QByteArray::number(uint(c), 16).rightJustified(4, '0').toUpper();
        } else {
            out += "\\U" + QByteArray::number(uint(c), 16).rightJustified(8, '0').toUpper();
        }
    }
    return out + '"';
}

// Splits at the last colon. No colon, or an empty host, is rejected. The port must be 1 to 5
// digits valued 1 to 65535, so "host:0" and "host:65536" both fail.
bool isTargetAddress(QStringView text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QStringView host = text.left(colon);
    const QStringView port = text.mid(colon + 1);
    if (port.isEmpty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); })
        || port.toInt() < 1 || port.toInt() > 65535)
        return false;
    if (snmp::isDottedIpAddress(host))
        return true;
    // A host name: labels of letters, digits and "-", joined by "."; not all
    // digits and dots (that is an address, and a wrong one).
    bool letter = false;
    for (const QStringView label : host.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        for (QChar c : label) {
            if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-'))))
                return false;
            letter = letter || c.isLetter();
        }
    }
    return letter;
}

// Loads ParGen.xml first, then checks a given target, then reads the table. The SNMP version from
// fromParams(comm) chooses between one user module and one module per community.
ExporterConfig exporterConfig(const QString &projectFolder, const ExporterOptions &options)
{
    ExporterConfig config;
    config.projectName = options.projectName;
    config.prefix = prometheusPrefix(options.projectName);
    config.secrets = options.secrets;
    const params::CommParams comm = params::load(joinPath(projectFolder, QLatin1StringView(projectfile::kParGen)));
    // A given target must itself be ADDR:PORT; an empty one is built from the project's address
    // and SNMP port.
    if (!options.target.isEmpty() && !isTargetAddress(options.target))
        throw ExporterInputError(QStringLiteral("%1 is not ADDR:PORT").arg(options.target).toStdString());
    config.target = options.target.isEmpty() ? projectTarget(comm) : options.target;

    const QList<TableObject> objects = tableObjects(joinPath(projectFolder, QLatin1StringView(projectfile::kSnmpTrap)));
    const AllMetrics metrics = allMetrics(config.prefix, objects);
    if (params::SnmpCredentials::fromParams(comm).version == 3)
        addUserModule(config, comm, metrics);
    else
        addCommunityModules(config, comm, objects, metrics);
    return config;
}

namespace {

class Yaml
{
public:
    // Each line is `indent` spaces, the text and an LF.
    void line(int indent, const QByteArray &text)
    {
        m_text += QByteArray(indent, ' ') + text + '\n';
    }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

// Prefix "plant_a" with "AUTH" gives "${PLANT_A_SNMP_AUTH_PASSPHRASE}".
QString placeholder(const ExporterConfig &config, const char *what)
{
    return QStringLiteral("${%1_SNMP_%2_PASSPHRASE}").arg(config.prefix.toUpper(), QLatin1StringView(what));
}

// Under Placeholders the quoted placeholder is used; otherwise the phrase is decoded as UTF-8,
// which throws if it is not UTF-8, and then quoted.
QByteArray secret(const ExporterConfig &config, const QByteArray &bytes, const char *what)
{
    if (config.secrets == ExporterSecrets::Placeholders)
        return yamlQuoted(placeholder(config, what));
    return yamlQuoted(credentialText(bytes, QStringLiteral("a pass phrase")));
}

// Writes `version` and the `auth` block under the module key. v1/v2c writes only the community. v3
// writes the user and the security level, then the auth pair only when it authenticates and the
// priv pair only when it encrypts.
void addAuth(Yaml &y, const ExporterConfig &config, const params::SnmpCredentials &c)
{
    y.line(2, "version: " + QByteArray::number(c.version));
    y.line(2, "auth:");
    if (c.version != 3) {
        y.line(4, "community: " + yamlQuoted(credentialText(c.community, QStringLiteral("the community"))));
        return;
    }
    y.line(4, "username: " + yamlQuoted(credentialText(c.user, QStringLiteral("the SNMPv3 user name"))));
    y.line(4, "security_level: " + params::securityLevelName(c.level).toLatin1());
    if (c.authenticates()) {
        y.line(4, "password: " + secret(config, c.authPhrase, "AUTH"));
        y.line(4, "auth_protocol: " + params::authModeText(c.auth).toLatin1());
    }
    if (c.encrypts()) {
        y.line(4, "priv_protocol: " + params::privacyModeText(c.privacy).toLatin1());
        y.line(4, "priv_password: " + secret(config, c.privPhrase, "PRIV"));
    }
}

// The exporter query listed for each module in the file's header comments.
QByteArray moduleUrl(const ExporterConfig &config, const ExporterModule &m)
{
    return "/snmp?target=" + config.target.toLatin1() + "&module=" + m.name.toLatin1();
}

} // namespace

QByteArray exporterYaml(const ExporterConfig &config)
{
    Yaml y;
    y.line(0, "# Prometheus SNMP exporter configuration (the layout of release 0.21) for the gateway project "
                  + yamlQuoted(config.projectName) + ".");
    y.line(0, "# One module per community, or for the SNMPv3 user; ask the exporter for each module:");
    for (const ExporterModule &m : config.modules)
        y.line(0, "#   " + moduleUrl(config, m));
    if (config.secrets == ExporterSecrets::Placeholders)
        y.line(0, "# Replace the ${...} placeholders by the pass phrases before the exporter reads this file.");
    for (const ExporterModule &m : config.modules) {
        y.line(0, yamlQuoted(m.name) + ':');
        y.line(2, "get:");
        // `get` asks for each scalar's instance (OID + ".0"), while each metric keeps the OID
        // without it; both lists follow the module's metric order.
        for (const ExporterMetric &metric : m.metrics)
            y.line(2, "- " + metric.oid.toLatin1() + ".0");
        y.line(2, "metrics:");
        for (const ExporterMetric &metric : m.metrics) {
            y.line(2, "- name: " + yamlQuoted(metric.name));
            y.line(4, "oid: " + metric.oid.toLatin1());
            y.line(4, "type: " + metric.type.toLatin1());
            y.line(4, "help: " + yamlQuoted(metric.help));
        }
        addAuth(y, config, m.credentials);
    }
    return y.text();
}

// Makes one job per module. Prometheus moves the static target into the `target` parameter and the
// `instance` label, and then points __address__ at the exporter, so each scrape reaches the
// exporter and names the gateway.
QByteArray scrapeConfigYaml(const ExporterConfig &config, const QString &exporterAddress)
{
    Yaml y;
    y.line(0, "# Prometheus scrape jobs for the gateway project " + yamlQuoted(config.projectName)
                  + ": one per module of its SNMP exporter configuration.");
    y.line(0, "scrape_configs:");
    for (const ExporterModule &m : config.modules) {
        y.line(2, "- job_name: " + yamlQuoted(m.name));
        y.line(4, "metrics_path: /snmp");
        y.line(4, "params:");
        y.line(6, "module: [" + yamlQuoted(m.name) + ']');
        y.line(4, "static_configs:");
        y.line(6, "- targets: [" + yamlQuoted(config.target) + ']');
        y.line(4, "relabel_configs:");
        y.line(6, "- source_labels: [__address__]");
        y.line(8, "target_label: __param_target");
        y.line(6, "- source_labels: [__param_target]");
        y.line(8, "target_label: instance");
        y.line(6, "- target_label: __address__");
        y.line(8, "replacement: " + yamlQuoted(exporterAddress) + "  # the SNMP exporter's address");
    }
    return y.text();
}

// All three steps run inside the try block, so any std::exception from reading, checking or
// formatting returns false before a file is touched. `error` and `config` may be null. The scrape
// jobs use the default exporter address.
bool writeExporterFiles(const QString &projectFolder, const QString &path, const QString &scrapeConfigPath,
                        const ExporterOptions &options, ExporterConfig *config, QString *error)
{
    ExporterConfig made;
    QByteArray exporterText;
    QByteArray scrapeText;
    try {
        made = exporterConfig(projectFolder, options);
        exporterText = exporterYaml(made);
        scrapeText = scrapeConfigYaml(made);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    // `config` is filled before writing, so it is set even when a later write fails.
    if (config)
        *config = made;
    // The exporter file is written first; if it fails, the scrape file is not tried. If the scrape
    // file then fails, the exporter file has already been replaced.
    if (!writeFileAtomically(path, exporterText, error, OutputPath::UserChosen))
        return false;
    return scrapeConfigPath.isEmpty()
           || writeFileAtomically(scrapeConfigPath, scrapeText, error, OutputPath::UserChosen);
}

} // namespace devfiles
