#include "cli/Commands.h"

#include "core/canopen/CanopenTables.h"
#include "core/tables/TableFile.h"
#include "core/base/Paths.h"
#include "core/base/Xml.h"
#include "core/compiler/Compiler.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/LeftOutRows.h"
#include "core/devfiles/Mib.h"
#include "core/lang/StringTable.h"
#include "core/params/CommParams.h"
#include "core/params/CommParamsCheck.h"
#include "core/snmp/SnmpTable.h"
#include "core/project/FileNames.h"

#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <optional>

namespace cli {

namespace {

// What a checker needs besides its own file.
struct CheckContext
{
    QString projectFolder;
    StringTable strings; // built-in English texts: the tool reads no settings
};

// One project file and the check its editor runs on OK. The check returns
// the editor's message for the first failure, or nothing when the file
// passes. A file that is not well-formed throws XmlError.
struct FileCheck
{
    QString fileName;
    std::function<std::optional<QString>(const QString &path, const CheckContext &)> check;
    const TableSchema *schema = nullptr; // the editor's grids, for the rows they cannot hold
};

std::optional<QString> checkCommParams(const QString &path, const CheckContext &ctx)
{
    const params::CheckResult result = params::check(params::load(path), ctx.strings);
    if (result.passed())
        return std::nullopt;
    return result.message;
}

std::function<std::optional<QString>(const QString &, const CheckContext &)>
canopenCheck(const TableSchema &schema)
{
    return [&schema](const QString &path, const CheckContext &ctx) -> std::optional<QString> {
        DataSizes sizes;
        if (schema.readsDataSizes) {
            try {
                sizes = readDataSizes(joinPath(ctx.projectFolder, QLatin1StringView(projectfile::kParGen)));
            } catch (const XmlError &) {
                // As in the editor: the bounds fall back to their defaults;
                // the ParGen.xml line reports the file itself.
            }
        }
        TableFile table(schema);
        table.load(path);
        const std::optional<CheckFailure> failure = table.check(ctx.strings, sizes);
        if (!failure)
            return std::nullopt;
        return failure->message;
    };
}

std::optional<QString> checkSnmpTable(const QString &path, const CheckContext &ctx)
{
    snmp::Table table = snmp::resetTable();
    snmp::load(table, path);
    const std::optional<snmp::CheckFailure> failure = snmp::Controllo_dati(table, ctx.strings);
    if (!failure)
        return std::nullopt;
    return failure->message;
}

// The project files in the order of the main window's steps.
QList<FileCheck> fileChecks()
{
    return {
        {QLatin1StringView(projectfile::kParGen), checkCommParams},
        {canopen::sdoServerSchema().fileName, canopenCheck(canopen::sdoServerSchema()), &canopen::sdoServerSchema()},
        {canopen::sdoClientSchema().fileName, canopenCheck(canopen::sdoClientSchema()), &canopen::sdoClientSchema()},
        {canopen::pdoSchema().fileName, canopenCheck(canopen::pdoSchema()), &canopen::pdoSchema()},
        {canopen::nodeGuardSchema().fileName, canopenCheck(canopen::nodeGuardSchema()), &canopen::nodeGuardSchema()},
        {canopen::restartSchema().fileName, canopenCheck(canopen::restartSchema()), &canopen::restartSchema()},
        {QString::fromLatin1(snmp::kFileName), checkSnmpTable, &snmp::schema()},
    };
}

// The rows of a table file past its editor's grids, one line per list:
// the editor neither shows nor saves them. Empty when every row fits.
QStringList rowsPastTheGrids(const TableSchema &schema, const QString &path, const CheckContext &ctx)
{
    TableFile table(schema);
    table.load(path);
    QStringList names;
    for (const ListSpec &list : schema.lists)
        names << (list.element ? QString::fromLatin1(list.element) : QString::fromLatin1(schema.root));
    const QString lines = rowsNotLoadedLines(table, ctx.strings, names);
    if (lines.isEmpty())
        return {};
    QStringList out;
    for (const QString &line : lines.split(u'\n'))
        out << line + QStringLiteral(": past the editor's rows; the editor neither shows nor saves them");
    return out;
}

void printLine(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

// The reasons the MIB writer and the EDS writer would give for writing
// nothing on this project, MIB first; empty when both would write.
QStringList descriptionFileFailures(const QString &projectFolder)
{
    QStringList failures;
    try {
        devfiles::mibForTable(joinPath(projectFolder, QString::fromLatin1(snmp::kFileName)));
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

} // namespace

// tessel-cli check PROJECT_DIR: every file through its editor's check, then
// the compile in memory for the rows that would not reach the images.
int runCheck(const QStringList &args)
{
    if (args.size() != 1)
        return usageError();
    CheckContext ctx;
    ctx.projectFolder = args[0];
    if (!QFileInfo(ctx.projectFolder).isDir()) {
        printLine(stderr, QStringLiteral("tessel-cli: %1: not a project folder").arg(ctx.projectFolder));
        return 1;
    }

    bool failed = false;
    for (const FileCheck &fc : fileChecks()) {
        const QString path = joinPath(ctx.projectFolder, fc.fileName);
        const QString absent = QFileInfo::exists(path) ? QString() : QStringLiteral(" (no file: the editor's defaults)");
        try {
            const std::optional<QString> message = fc.check(path, ctx);
            const QStringList pastGrids =
                fc.schema && absent.isEmpty() ? rowsPastTheGrids(*fc.schema, path, ctx) : QStringList();
            // Rows past the editor's grids are named in place of "OK"; like
            // the notes on the description files they do not fail the check
            // (the compiler reads them), but opening and saving the file in
            // the editor would drop them.
            if (message)
                printLine(stdout, QStringLiteral("%1: %2").arg(fc.fileName, *message));
            for (const QString &line : pastGrids)
                printLine(stdout, QStringLiteral("%1: %2").arg(fc.fileName, line));
            if (message)
                failed = true;
            else if (pastGrids.isEmpty())
                printLine(stdout, QStringLiteral("%1: OK%2").arg(fc.fileName, absent));
        } catch (const std::exception &e) {
            printLine(stdout, QStringLiteral("%1: %2").arg(fc.fileName, QString::fromStdString(e.what())));
            failed = true;
        }
    }

    // The compiler reads the files on its own terms: rows beyond a table's
    // capacity are dropped, and a required attribute it cannot read stops it.
    try {
        const compiler::Compilation c = compiler::compileProject(compiler::ProjectPaths::inFolder(ctx.projectFolder));
        for (const compiler::DroppedRows &d : c.dropped) {
            printLine(stdout, QStringLiteral("compile: %1").arg(d.message()));
            failed = true;
        }
        if (c.dropped.isEmpty())
            printLine(stdout, QStringLiteral("compile: OK"));
    } catch (const std::exception &e) {
        printLine(stdout, QStringLiteral("compile: %1").arg(QString::fromStdString(e.what())));
        failed = true;
    }

    // The MIB and the EDS are built in memory as `mib` and `eds` build them:
    // what stops either of them fails the check.
    const QStringList stopped = descriptionFileFailures(ctx.projectFolder);
    for (const QString &message : stopped)
        printLine(stdout, QStringLiteral("description files: %1").arg(message));
    failed = failed || !stopped.isEmpty();

    // The MIB and the EDS describe only what their lists can hold; the rows
    // past that are named, as a note: the device itself still gets them.
    const QList<devfiles::LeftOutRow> leftOut = devfiles::leftOutRows(ctx.projectFolder);
    for (const devfiles::LeftOutRow &row : leftOut)
        printLine(stdout, QStringLiteral("description files: %1").arg(devfiles::describe(row)));
    if (leftOut.isEmpty() && stopped.isEmpty())
        printLine(stdout, QStringLiteral("description files: OK"));
    return failed ? 1 : 0;
}

} // namespace cli
