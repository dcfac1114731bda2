#include "cli/Commands.h"

#include "common/Paths.h"
#include "devfiles/Mib.h"

#include <QFileInfo>
#include <cstdio>

namespace cli {

// tessel-cli mib PROJECT_DIR OUT_FILE
int runMib(const QStringList &args)
{
    if (args.size() != 2)
        return usageError();
    const QString &projectDir = args[0];
    if (!QFileInfo(projectDir).isDir()) {
        std::fprintf(stderr, "tessel-cli: %s: not a project folder\n", qPrintable(projectDir));
        return 1;
    }
    QString error;
    if (!devfiles::writeMibFile(joinPath(projectDir, QStringLiteral("SNMP_Trap.xml")), args[1], &error)) {
        std::fprintf(stderr, "tessel-cli: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace cli
