#include "cli/Commands.h"

#include "core/base/Paths.h"
#include "core/check/ProjectCheck.h"
#include "core/compiler/Compiler.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/LeftOutRows.h"
#include "core/devfiles/Mib.h"
#include "core/lang/StringTable.h"
#include "core/base/FileNames.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace cli {

namespace {

using projectcheck::Finding;
using projectcheck::Report;
using projectcheck::RowRef;

void printLine(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

// Today's lines besides the files: what the compile would drop, and what the
// MIB and the EDS leave out.
struct OtherLines
{
    QStringList compile;
    bool compileFailed = false;
    QStringList descriptionStopped; // why `mib` or `eds` would write nothing
    QStringList descriptionFiles;   // rows the MIB and the EDS leave out
};

// The reasons the MIB writer and the EDS writer would give for writing
// nothing on this project, MIB first; empty when both would write.
QStringList descriptionFileFailures(const QString &projectFolder)
{
    QStringList failures;
    try {
        devfiles::mibForTable(joinPath(projectFolder, QLatin1StringView(projectfile::kSnmpTrap)));
    } catch (const std::exception &e) {
        failures << QStringLiteral("MIB: %1").arg(QString::fromStdString(e.what()));
    }
    try {
        devfiles::edsText(devfiles::readEdsInput(projectFolder), devfiles::edsWriteTime());
    } catch (const std::exception &e) {
        failures << QStringLiteral("EDS: %1").arg(QString::fromStdString(e.what()));
    }
    return failures;
}

// The compiler reads the files on its own terms: rows beyond a table's
// capacity are dropped, and a required attribute it cannot read stops it.
// The MIB and the EDS describe only what their lists can hold; the rows past
// that are named, as a note: the device itself still gets them.
OtherLines otherLines(const QString &folder)
{
    OtherLines o;
    try {
        const compiler::Compilation c = compiler::compileProject(compiler::ProjectPaths::inFolder(folder));
        for (const compiler::DroppedRows &d : c.dropped)
            o.compile.append(d.message());
        o.compileFailed = !c.dropped.isEmpty();
    } catch (const std::exception &e) {
        o.compile.append(QString::fromStdString(e.what()));
        o.compileFailed = true;
    }
    // The MIB and the EDS are built in memory as `mib` and `eds` build them:
    // what stops either of them fails the check.
    o.descriptionStopped = descriptionFileFailures(folder);
    for (const devfiles::LeftOutRow &row : devfiles::leftOutRows(folder))
        o.descriptionFiles.append(devfiles::describe(row));
    return o;
}

QString rowText(const RowRef &r)
{
    return QStringLiteral("%1 %2 row %3").arg(r.file, r.list).arg(r.row);
}

QString findingLine(const Finding &f)
{
    QString line = QStringLiteral("%1 %2: %3")
                       .arg(QLatin1String(projectcheck::severityName(f.severity())),
                            QLatin1String(projectcheck::kindName(f.kind)), f.message);
    QStringList rows;
    for (const RowRef &r : f.rows)
        rows.append(rowText(r));
    if (!rows.isEmpty())
        line += QStringLiteral(" (%1)").arg(rows.join(QStringLiteral("; ")));
    return line;
}

void printText(const Report &report, const OtherLines &other)
{
    for (const projectcheck::FileStatus &f : report.files) {
        // Rows past the editor's grids are named in place of "OK"; like the
        // notes on the description files they do not fail the check (the
        // compiler reads them), but the editor would drop them on saving.
        const QStringList &pastGrids = f.rowsPastGrids;
        const QString absent = f.exists ? QString() : QStringLiteral(" (no file: the editor's defaults)");
        if (!f.ok)
            printLine(stdout, QStringLiteral("%1: %2").arg(f.file, f.message));
        for (const QString &line : pastGrids)
            printLine(stdout, QStringLiteral("%1: %2").arg(f.file, line));
        if (f.ok && pastGrids.isEmpty())
            printLine(stdout, QStringLiteral("%1: OK%2").arg(f.file, absent));
    }
    for (const QString &line : other.compile)
        printLine(stdout, QStringLiteral("compile: %1").arg(line));
    if (other.compile.isEmpty())
        printLine(stdout, QStringLiteral("compile: OK"));
    for (const QString &line : other.descriptionStopped + other.descriptionFiles)
        printLine(stdout, QStringLiteral("description files: %1").arg(line));
    if (other.descriptionStopped.isEmpty() && other.descriptionFiles.isEmpty())
        printLine(stdout, QStringLiteral("description files: OK"));
    for (const Finding &f : report.findings)
        printLine(stdout, findingLine(f));
}

QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject findingJson(const Finding &f)
{
    QJsonArray rows;
    for (const RowRef &r : f.rows)
        rows.append(QJsonObject{{QStringLiteral("file"), r.file},
                                {QStringLiteral("list"), r.list},
                                {QStringLiteral("row"), r.row},
                                {QStringLiteral("column"), orNull(r.attribute)}});
    const bool bytes = f.firstByte >= 0;
    return QJsonObject{
        {QStringLiteral("severity"), QLatin1String(projectcheck::severityName(f.severity()))},
        {QStringLiteral("kind"), QLatin1String(projectcheck::kindName(f.kind))},
        {QStringLiteral("message"), f.message},
        {QStringLiteral("area"), orNull(QLatin1String(projectcheck::areaName(f.area)))},
        {QStringLiteral("bytes"), bytes ? QJsonValue(QJsonArray{f.firstByte, f.lastByte}) : QJsonValue()},
        {QStringLiteral("rows"), rows},
    };
}

void printJson(const Report &report, const OtherLines &other)
{
    QJsonArray files;
    for (const projectcheck::FileStatus &f : report.files)
        files.append(QJsonObject{{QStringLiteral("file"), f.file},
                                 {QStringLiteral("status"), f.ok ? QStringLiteral("ok") : QStringLiteral("error")},
                                 {QStringLiteral("message"), f.ok ? QStringLiteral("OK") : f.message},
                                 {QStringLiteral("exists"), f.exists}});
    QJsonArray findings;
    for (const Finding &f : report.findings)
        findings.append(findingJson(f));
    const QJsonObject root{
        {QStringLiteral("files"), files},
        {QStringLiteral("findings"), findings},
        {QStringLiteral("compile"),
         QJsonObject{{QStringLiteral("status"), other.compileFailed ? QStringLiteral("error") : QStringLiteral("ok")},
                     {QStringLiteral("messages"), QJsonArray::fromStringList(other.compile)}}},
        {QStringLiteral("descriptionFiles"),
         QJsonArray::fromStringList(other.descriptionStopped + other.descriptionFiles)},
    };
    std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
}

} // namespace

bool projectPassesCheck(const QString &folder, QStringList *reasons)
{
    const StringTable strings;
    const Report report = projectcheck::checkProject(folder, strings);
    const OtherLines other = otherLines(folder);
    for (const projectcheck::FileStatus &f : report.files)
        if (!f.ok)
            reasons->append(QStringLiteral("%1: %2").arg(f.file, f.message));
    if (other.compileFailed)
        for (const QString &line : other.compile)
            reasons->append(QStringLiteral("compile: %1").arg(line));
    for (const QString &line : other.descriptionStopped)
        reasons->append(QStringLiteral("description files: %1").arg(line));
    return report.filesOk() && !other.compileFailed && other.descriptionStopped.isEmpty();
}

// tessel-cli check [--json] [--strict] PROJECT_DIR: every file through its
// editor's check, the compile in memory for the rows that would not reach
// the images, then the findings across the tables. Fails on what fails an
// editor or the compile; with --strict on warnings too.
int runCheck(const QStringList &args)
{
    bool json = false;
    bool strict = false;
    QStringList rest;
    for (const QString &a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a == QLatin1String("--strict"))
            strict = true;
        else
            rest.append(a);
    }
    if (rest.size() != 1 || rest[0].startsWith(QLatin1String("--")))
        return usageError();
    const QString folder = rest[0];
    if (!QFileInfo(folder).isDir()) {
        printLine(stderr, QStringLiteral("tessel-cli: %1: not a project folder").arg(folder));
        return 1;
    }

    const StringTable strings; // built-in English texts: the tool reads no settings
    const Report report = projectcheck::checkProject(folder, strings);
    const OtherLines other = otherLines(folder);
    if (json)
        printJson(report, other);
    else
        printText(report, other);

    const bool failed = !report.filesOk() || other.compileFailed || !other.descriptionStopped.isEmpty();
    const bool strictFailed = strict && report.count(projectcheck::Severity::Warning) > 0;
    return failed || strictFailed ? 1 : 0;
}

} // namespace cli
