#pragma once

#include "core/params/SnmpCredentials.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <stdexcept>

// The configuration of Prometheus' SNMP exporter for the gateway's agent, in
// the layout of the exporter's 0.21 release (the one Debian 12 ships): a map
// of modules, each with the scalar instances to GET, its metrics (name, OID,
// type, help) and its own `version` and `auth`. One module per community
// (SNMPv1/v2c), holding the objects that answer to it and the fixed objects;
// for SNMPv3 one module for the project's user. Optionally the Prometheus
// scrape jobs that ask the exporter for each module.
namespace devfiles {

// Raised when the project cannot give an exporter configuration (no user
// for SNMPv3, a credential the exporter's file cannot hold, a target that is
// not ADDR:PORT). what() says why.
class ExporterInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What stands in the file for the SNMPv3 pass phrases.
enum class ExporterSecrets {
    Written,      // the pass phrases themselves
    Placeholders, // ${<PREFIX>_SNMP_AUTH_PASSPHRASE} and ${<PREFIX>_SNMP_PRIV_PASSPHRASE}
};

struct ExporterOptions
{
    QString projectName; // the metric and module names' prefix, sanitised
    QString target;      // ADDR:PORT of the scrape jobs; empty: the project's address and SNMP port
    ExporterSecrets secrets = ExporterSecrets::Written;
};

struct ExporterMetric
{
    QString name;
    QString oid;  // dotted, no leading dot; the GET asks for oid + ".0"
    QString type; // gauge, DisplayString or OctetString
    QString help;
};

struct ExporterModule
{
    QString name;
    params::SnmpCredentials credentials; // version, and the community or the v3 user
    QList<ExporterMetric> metrics;
};

struct ExporterConfig
{
    QString projectName;
    QString prefix; // the sanitised project name that starts every name
    QString target;
    ExporterSecrets secrets = ExporterSecrets::Written;
    QList<ExporterModule> modules;
    // Read or write objects that no module holds (no community), one text each.
    QStringList leftOut;

    // True when the file holds an SNMPv3 pass phrase in the clear.
    bool holdsPassPhrases() const;
    // "authentication" and/or "privacy": the pass phrases the file holds.
    QStringList passPhrasesHeld() const;
};

// A text as a Prometheus metric or label name: every character outside
// [A-Za-z0-9_] becomes "_" (colons too: they belong to recording rules).
QString prometheusName(QStringView text);

// The metric and module names' prefix: the project's name sanitised, with
// "gw_" before it when it does not start with a letter.
QString prometheusPrefix(QStringView projectName);

// `wanted` made pairwise different: each name wanted before keeps it, a later
// repeat gets the first free suffix "_2", "_3", ... that no other name wants.
QStringList distinctNames(const QStringList &wanted);

// A YAML double-quoted scalar holding `text` exactly, in ASCII: backslash and
// quote escaped, control characters as \xNN, anything beyond ASCII as \uNNNN
// or \UNNNNNNNN.
QByteArray yamlQuoted(QStringView text);

// True when `text` is HOST:PORT: a dotted IPv4 address or a host name of
// letters, digits, "-" and ".", and a port 1 ... 65535.
bool isTargetAddress(QStringView text);

// The configuration for the project in `projectFolder` (SNMP_Trap.xml and
// ParGen.xml). Throws XmlError for a file that is not well-formed and
// ExporterInputError when no configuration can be made.
ExporterConfig exporterConfig(const QString &projectFolder, const ExporterOptions &options);

// The exporter's configuration file (UTF-8 without BOM, LF).
QByteArray exporterYaml(const ExporterConfig &config);

// The Prometheus scrape jobs, one per module, that ask the exporter at
// `exporterAddress` for the target.
QByteArray scrapeConfigYaml(const ExporterConfig &config,
                            const QString &exporterAddress = QStringLiteral("127.0.0.1:9116"));

// exporterConfig, then the exporter's file at `path` and, when
// `scrapeConfigPath` is not empty, the scrape jobs there. Both texts are
// made before anything is written. False with `error` set when nothing could
// be made or a file could not be written (a file not written is left as it
// was). `config` receives what was written.
bool writeExporterFiles(const QString &projectFolder, const QString &path, const QString &scrapeConfigPath,
                        const ExporterOptions &options, ExporterConfig *config, QString *error);

} // namespace devfiles
