/*
 * Runs the project check and reports it. runCheck splits off --json and --strict, checks that the
 * one remaining word is a folder, and lets judgeProject judge it. The Verdict holds per-file
 * statuses and findings, compile messages, and lines about the description files. printText or
 * printJson renders it in full before the exit code is worked out from the same verdict.
 */
#include "cli/Commands.h"

#include "core/base/ConsoleOutput.h"
#include "core/check/ProjectVerdict.h"
#include "core/lang/StringTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace cli {

namespace {

using projectcheck::Finding;
using projectcheck::Report;
using projectcheck::RowRef;
using projectcheck::Verdict;

QString rowText(const RowRef &r)
{
    // Shapes a row reference as file, list and "row N", e.g. "... row 3".
    return QStringLiteral("%1 %2 row %3").arg(r.file, r.list).arg(r.row);
}

QString findingLine(const Finding &f)
{
    // Each line gives the severity and kind names, then the message, then the rows in parentheses
    // joined by "; ". The parentheses are left off when the finding names no row.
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

void printText(const Verdict &verdict)
{
    const Report &report = verdict.report;
    for (const projectcheck::FileStatus &f : report.files) {
        // Rows past the editor's grids are named in place of "OK"; like the
        // notes on the description files they do not fail the check (the
        // compiler reads them), but the editor would drop them on saving.
        const QStringList &pastGrids = f.rowsPastGrids;
        // The absent note goes only on the OK line; a missing file that fails shows just its
        // message.
        const QString absent = f.exists ? QString() : QStringLiteral(" (no file: the editor's defaults)");
        if (!f.ok)
            printLine(stdout, QStringLiteral("%1: %2").arg(f.file, f.message));
        for (const QString &line : pastGrids)
            printLine(stdout, QStringLiteral("%1: %2").arg(f.file, line));
        // OK is printed only for a passing file with no rows past the grids, so every file gives
        // at least one line.
        if (f.ok && pastGrids.isEmpty())
            printLine(stdout, QStringLiteral("%1: OK%2").arg(f.file, absent));
    }
    for (const QString &line : verdict.compile)
        printLine(stdout, QStringLiteral("compile: %1").arg(line));
    // "compile: OK" stands only when the compile gave no line at all.
    if (verdict.compile.isEmpty())
        printLine(stdout, QStringLiteral("compile: OK"));
    // Lines where the description files stopped come first, then their notes; any such line
    // replaces the OK line.
    for (const QString &line : verdict.descriptionStopped + verdict.descriptionNotes)
        printLine(stdout, QStringLiteral("description files: %1").arg(line));
    if (verdict.descriptionStopped.isEmpty() && verdict.descriptionNotes.isEmpty())
        printLine(stdout, QStringLiteral("description files: OK"));
    for (const Finding &f : report.findings)
        printLine(stdout, findingLine(f));
}

QJsonValue orNull(const QString &text)
{
    // An empty text becomes JSON null rather than "".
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
    // A negative firstByte means no byte range. "bytes" is then null; otherwise it is the pair
    // [firstByte, lastByte].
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

void printJson(const Verdict &verdict)
{
    const Report &report = verdict.report;
    QJsonArray files;
    // Rows past the grids do not appear in JSON. A passing file's message is "OK", and a missing
    // file shows only through "exists".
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
         QJsonObject{{QStringLiteral("status"), verdict.compileFailed() ? QStringLiteral("error") : QStringLiteral("ok")},
                     {QStringLiteral("messages"), QJsonArray::fromStringList(verdict.compile)}}},
        {QStringLiteral("descriptionFiles"),
         QJsonArray::fromStringList(verdict.descriptionStopped + verdict.descriptionNotes)},
    };
    std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
}

} // namespace

// tessel-cli check [--json] [--strict] PROJECT_DIR: every file through its
// editor's check, the compile in memory for the rows that would not reach
// the images, then the findings across the tables. Fails on what fails an
// editor or the compile; with --strict on warnings too.
int runCheck(const QStringList &args)
{
    const CallWords call = takeFlags(args, {kJsonFlag, kStrictFlag});
    // Exactly one word must remain, and it may not start with "--". An unknown option, alone or
    // beside the folder, is a wrong call with exit 2.
    if (call.rest.size() != 1 || call.rest[0].startsWith(QLatin1String("--")))
        return usageError();
    const QString &folder = call.rest[0];
    // A path that is not a folder exits with 1 after isProjectFolder's message, before anything is
    // judged.
    if (!isProjectFolder(folder))
        return 1;

    const StringTable strings; // built-in English texts: the tool reads no settings
    const Verdict verdict = projectcheck::judgeProject(folder, strings);
    if (call.has(kJsonFlag))
        printJson(verdict);
    else
        printText(verdict);

    // Because || binds tighter than ?:, the result is 1 when the verdict fails, or under --strict
    // when there is at least one warning. For example, a passing verdict with 2 warnings exits
    // with 0 without --strict and with 1 under it.
    const bool strictFailed = call.has(kStrictFlag)
                              && verdict.report.count(projectcheck::Severity::Warning) > 0;
    return !verdict.passes() || strictFailed ? 1 : 0;
}

} // namespace cli
