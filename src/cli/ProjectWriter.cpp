#include "cli/Commands.h"

#include <QFileInfo>
#include <cstdio>

namespace cli {

int runProjectWriter(const QStringList &args,
                     const std::function<bool(const QString &projectDir, const QString &outFile, QString *error)> &write)
{
    if (args.size() != 2)
        return usageError();
    const QString &projectDir = args[0];
    if (!QFileInfo(projectDir).isDir()) {
        std::fprintf(stderr, "tessel-cli: %s: not a project folder\n", qPrintable(projectDir));
        return 1;
    }
    QString error;
    if (!write(projectDir, args[1], &error)) {
        std::fprintf(stderr, "tessel-cli: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace cli
