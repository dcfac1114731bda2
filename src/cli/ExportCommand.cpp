/*
 * Implements export, whose one format is prometheus. runExport passes the words after the format
 * to runExportPrometheus, which parses them and checks the target and the folder. It then fills
 * ExporterOptions and lets writeExporterFiles write the files. The modules are reported on stdout;
 * left-out entries and pass phrases written in the clear are reported on stderr.
 */
#include "cli/Commands.h"

#include "core/base/ConsoleOutput.h"
#include "core/devfiles/PrometheusExport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace cli {

namespace {

// The words of `export prometheus`: two positional words and the options
// that take a value, each at most once.
struct PrometheusCall
{
    QStringList positional;
    QMap<QString, QString> options;
};

std::optional<PrometheusCall> parsePrometheusCall(const QStringList &args)
{
    static const QStringList kOptions = {QStringLiteral("--target"), QStringLiteral("--auth"),
                                         QStringLiteral("--scrape-config")};
    PrometheusCall call;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // Any word that is not one of the three options is positional, including an unknown
        // --flag, which then counts toward the two positional words.
        if (!kOptions.contains(args[i])) {
            call.positional.append(args[i]);
            continue;
        }
        // An option at the end with no value, or one given twice, makes the call wrong.
        if (i + 1 == args.size() || call.options.contains(args[i]))
            return std::nullopt;
        call.options.insert(args[i], args[i + 1]);
        ++i;
    }
    if (call.positional.size() != 2)
        return std::nullopt;
    const auto auth = call.options.constFind(QStringLiteral("--auth"));
    // --auth takes only the value env; anything else is a wrong call.
    if (auth != call.options.cend() && *auth != QLatin1String("env"))
        return std::nullopt;
    return call;
}

// The project's name: the folder's own name, whatever path named it.
QString projectNameOf(const QString &folder)
{
    // The path is made absolute and cleaned first, so that "." or "pump/" still yields a folder
    // name, e.g. "pump".
    return QFileInfo(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())).fileName();
}

// tessel-cli export prometheus PROJECT_DIR OUT.yml [--target ADDR:PORT] [--auth env] [--scrape-config FILE]
int runExportPrometheus(const QStringList &args)
{
    const std::optional<PrometheusCall> call = parsePrometheusCall(args);
    if (!call)
        return usageError();
    const QString target = call->options.value(QStringLiteral("--target"));
    // The target is checked only when given. A bad one prints its reason and then the usage, with
    // exit 2.
    if (call->options.contains(QStringLiteral("--target")) && !devfiles::isTargetAddress(target)) {
        printLine(stderr, QStringLiteral("tessel-cli: --target %1: not ADDR:PORT").arg(target));
        return usageError();
    }
    const QString &projectDir = call->positional[0];
    const QString &outFile = call->positional[1];
    if (!isProjectFolder(projectDir))
        return 1;
    devfiles::ExporterOptions options;
    options.projectName = projectNameOf(projectDir);
    options.target = target;
    // --auth env gives Placeholders; without --auth the secrets are Written.
    options.secrets = call->options.contains(QStringLiteral("--auth")) ? devfiles::ExporterSecrets::Placeholders
                                                                      : devfiles::ExporterSecrets::Written;
    devfiles::ExporterConfig config;
    QString error;
    if (!devfiles::writeExporterFiles(projectDir, outFile, call->options.value(QStringLiteral("--scrape-config")),
                                      options, &config, &error)) {
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(error));
        return 1;
    }
    for (const devfiles::ExporterModule &m : config.modules)
        printLine(stdout, QStringLiteral("module %1: %2 metrics").arg(m.name).arg(m.metrics.size()));
    for (const QString &left : config.leftOut)
        printLine(stderr, QStringLiteral("tessel-cli: note: %1 is in no module").arg(left));
    const QStringList held = config.passPhrasesHeld();
    if (!held.isEmpty())
        printLine(stderr, QStringLiteral("tessel-cli: %1 holds the SNMPv3 %2 %3 in the clear: keep it private, or "
                                         "write placeholders with --auth env")
                              .arg(outFile, held.join(QStringLiteral(" and ")),
                                   held.size() > 1 ? QStringLiteral("pass phrases") : QStringLiteral("pass phrase")));
    return 0;
}

} // namespace

// tessel-cli export FORMAT ...
int runExport(const QStringList &args)
{
    if (!args.isEmpty() && args[0] == QLatin1String("prometheus"))
        return runExportPrometheus(args.mid(1));
    return usageError();
}

} // namespace cli
