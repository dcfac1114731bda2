#include "cli/Commands.h"

#include "core/base/ConsoleOutput.h"
#include "core/compiler/Compiler.h"

namespace cli {

// tessel-cli compile PROJECT_DIR: both bank images are built in memory from
// the project's files; the bank files are written only when every file was
// read, each one atomically.
int runCompile(const QStringList &args)
{
    if (args.size() != 1)
        return usageError();
    const QString folder = args[0];
    if (!isProjectFolder(folder))
        return 1;

    compiler::Compilation compilation;
    try {
        compilation = compiler::compileProject(compiler::ProjectPaths::inFolder(folder));
    } catch (const std::exception &e) {
        // XmlError and ConversionError name the file and the reason.
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(QString::fromStdString(e.what())));
        return 1;
    }

    QString error;
    if (!compiler::writeBankFiles(folder, compilation, &error)) {
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(error));
        return 1;
    }

    for (const compiler::DroppedRows &d : compilation.dropped)
        printLine(stderr, QStringLiteral("tessel-cli: warning: %1").arg(d.message()));
    for (const compiler::TableCount &t : compiler::tableCounts(compilation.record()))
        printLine(stdout, QStringLiteral("%1: %2 of %3").arg(t.table).arg(t.count).arg(t.capacity));
    printLine(stdout, QStringLiteral("wrote %1 (%2 bytes)").arg(compiler::bank1Path(folder)).arg(compilation.bank1.size()));
    printLine(stdout, QStringLiteral("wrote %1 (%2 bytes)").arg(compiler::bank2Path(folder)).arg(compilation.bank2.size()));
    return 0;
}

} // namespace cli
