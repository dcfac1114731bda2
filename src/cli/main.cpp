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
    "       tessel-cli check PROJECT_DIR       run the editors' checks on the project's files\n"
    "       tessel-cli mib PROJECT_DIR OUT_FILE  write the SNMP MIB of the project\n"
    "       tessel-cli eds PROJECT_DIR OUT_FILE  write the CANopen EDS of the project\n"
    "       tessel-cli csv export PROJECT_DIR LIST OUT.csv  write one list of the project as CSV\n"
    "       tessel-cli csv import PROJECT_DIR LIST IN.csv   replace one list from CSV (checked first)\n"
    "         LIST: sdo-server-read sdo-server-write sdo-client-read sdo-client-write pdo-receive\n"
    "               pdo-transmit node-guarding restart snmp-read snmp-write\n"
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
    if (command == QLatin1String("csv"))
        return cli::runCsv(rest);
    return cli::usageError();
}
