#include "core/check/ProjectVerdict.h"

#include "core/base/FileNames.h"
#include "core/base/Paths.h"
#include "core/compiler/Compiler.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/LeftOutRows.h"
#include "core/devfiles/Mib.h"

#include <exception>

namespace projectcheck {

namespace {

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
QStringList compileFailures(const QString &projectFolder)
{
    QStringList lines;
    try {
        const compiler::Compilation c = compiler::compileProject(compiler::ProjectPaths::inFolder(projectFolder));
        for (const compiler::DroppedRows &d : c.dropped)
            lines.append(d.message());
    } catch (const std::exception &e) {
        lines.append(QString::fromStdString(e.what()));
    }
    return lines;
}

} // namespace

bool Verdict::passes() const
{
    return report.filesOk() && !compileFailed() && descriptionStopped.isEmpty();
}

QStringList Verdict::failures() const
{
    QStringList lines;
    for (const FileStatus &f : report.files)
        if (!f.ok)
            lines.append(QStringLiteral("%1: %2").arg(f.file, f.message));
    for (const QString &line : compile)
        lines.append(QStringLiteral("compile: %1").arg(line));
    for (const QString &line : descriptionStopped)
        lines.append(QStringLiteral("description files: %1").arg(line));
    return lines;
}

Verdict judgeProject(const QString &projectFolder, const StringTable &strings)
{
    Verdict v;
    v.report = checkProject(projectFolder, strings);
    v.compile = compileFailures(projectFolder);
    // The MIB and the EDS are built in memory as `mib` and `eds` build them:
    // what stops either of them fails the project. The MIB and the EDS
    // describe only what their lists can hold; the rows past that are named,
    // as a note: the device itself still gets them.
    v.descriptionStopped = descriptionFileFailures(projectFolder);
    for (const devfiles::LeftOutRow &row : devfiles::leftOutRows(projectFolder))
        v.descriptionNotes.append(devfiles::describe(row));
    return v;
}

} // namespace projectcheck
