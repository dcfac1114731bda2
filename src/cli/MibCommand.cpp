/*
 * Runs the mib command through runProjectWriter, writing the MIB built from PROJECT_DIR's SNMP
 * trap table to OUT_FILE.
 */
#include "cli/Commands.h"

#include "core/base/Paths.h"
#include "core/devfiles/Mib.h"
#include "core/base/FileNames.h"

namespace cli {

// tessel-cli mib PROJECT_DIR OUT_FILE
int runMib(const QStringList &args)
{
    return runProjectWriter(args, [](const QString &projectDir, const QString &outFile, QString *error) {
        return devfiles::writeMibFile(joinPath(projectDir, QLatin1StringView(projectfile::kSnmpTrap)), outFile, error);
    });
}

} // namespace cli
