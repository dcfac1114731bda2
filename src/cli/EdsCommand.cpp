/*
 * Implements the eds command by handing runProjectWriter a writer that builds the EDS file from
 * the project folder.
 */
#include "cli/Commands.h"

#include "core/devfiles/Eds.h"

namespace cli {

// tessel-cli eds PROJECT_DIR OUT_FILE
int runEds(const QStringList &args)
{
    return runProjectWriter(args, [](const QString &projectDir, const QString &outFile, QString *error) {
        return devfiles::writeEdsFile(projectDir, outFile, error);
    });
}

} // namespace cli
