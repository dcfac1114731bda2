#include "cli/Commands.h"

#include "core/base/Paths.h"
#include "core/devfiles/Mib.h"

namespace cli {

// tessel-cli mib PROJECT_DIR OUT_FILE
int runMib(const QStringList &args)
{
    return runProjectWriter(args, [](const QString &projectDir, const QString &outFile, QString *error) {
        return devfiles::writeMibFile(joinPath(projectDir, QStringLiteral("SNMP_Trap.xml")), outFile, error);
    });
}

} // namespace cli
