/*
 * Runs every PROJECT_DIR OUT_FILE command. Any other word count gives usage exit 2. A folder
 * isProjectFolder rejects gives 1, and so does a writer that fails, after its error is printed to
 * stderr.
 */
#include "cli/Commands.h"

#include "core/base/ConsoleOutput.h"

namespace cli {

int runProjectWriter(const QStringList &args,
                     const std::function<bool(const QString &projectDir, const QString &outFile, QString *error)> &write)
{
    if (args.size() != 2)
        return usageError();
    const QString &projectDir = args[0];
    if (!isProjectFolder(projectDir))
        return 1;
    QString error;
    if (!write(projectDir, args[1], &error)) {
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(error));
        return 1;
    }
    return 0;
}

} // namespace cli
