#include "cli/Commands.h"

#include "devfiles/Eds.h"

#include <QFileInfo>
#include <cstdio>

namespace cli {

// tessel-cli eds PROJECT_DIR OUT_FILE
int runEds(const QStringList &args)
{
    if (args.size() != 2)
        return usageError();
    const QString &projectDir = args[0];
    if (!QFileInfo(projectDir).isDir()) {
        std::fprintf(stderr, "tessel-cli: %s: not a project folder\n", qPrintable(projectDir));
        return 1;
    }
    QString error;
    if (!devfiles::writeEdsFile(projectDir, args[1], &error)) {
        std::fprintf(stderr, "tessel-cli: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace cli
