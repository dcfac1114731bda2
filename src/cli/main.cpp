// tessel-cli: the configurator's compile, check and file writers without a
// window, for build servers and scripts. It reads only the project folder.
#include "ProductIdentity.h"
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

const char *kUsage =
    "usage: tessel-cli compile PROJECT_DIR     write PROJECT_DIR/bin/bank1.bin and bank2.bin\n"
    "       tessel-cli check [--json] [--strict] PROJECT_DIR\n"
    "                                          run the editors' checks and the checks across the tables\n"
    "       tessel-cli mib PROJECT_DIR OUT_FILE  write the SNMP MIB of the project\n"
    "       tessel-cli eds PROJECT_DIR OUT_FILE  write the CANopen EDS of the project\n"
    "       tessel-cli --help | --version\n";

} // namespace

namespace cli {

int usageError()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace cli

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 1 && args[0] == QLatin1String("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        std::printf("tessel-cli %s %s\n", product::kSoftwareCode, product::kVersion);
        return 0;
    }
    if (args.isEmpty())
        return cli::usageError();
    const QString command = args[0];
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("compile"))
        return cli::runCompile(rest);
    if (command == QLatin1String("check"))
        return cli::runCheck(rest);
    if (command == QLatin1String("mib"))
        return cli::runMib(rest);
    if (command == QLatin1String("eds"))
        return cli::runEds(rest);
    return cli::usageError();
}
