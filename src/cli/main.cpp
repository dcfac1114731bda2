// tessel-cli: the configurator's compile, check and file writers without a
// window, for build servers and scripts. It reads only the project folder
// (and, for inspect and decompile, the two bank files named).
#include "ProductIdentity.h"
#include "cli/Commands.h"
#include "core/project/ProjectTables.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Lines of the list names wrap before this width.
constexpr qsizetype kUsageWidth = 100;

// The usage; the LIST line names the lists of the project's tables.
QByteArray usage()
{
    // Names are packed onto lines of at most kUsageWidth characters. The first line starts with "
    // LIST:", which is 14 characters. When the next space and name would pass the width, the line
    // is flushed and a new one starts with 14 spaces, so the names line up. A name longer than the
    // width still gets a line of its own.
    const QByteArray indent(14, ' ');
    QByteArray lists;
    QByteArray line = "         LIST:";
    for (const QString &name : projecttables::listNames()) {
        if (line.size() + 1 + name.size() > kUsageWidth) {
            lists += line + '\n';
            line = indent;
        }
        line += ' ' + name.toLatin1();
    }
    lists += line + '\n';
    // The lists part sits between the csv lines and the eds-objects line.
    return QByteArray(
               "usage: tessel-cli compile PROJECT_DIR     write PROJECT_DIR/bin/bank1.bin and bank2.bin\n"
               "       tessel-cli check [--json] [--strict] PROJECT_DIR\n"
               "                                          run the editors' checks and the checks across the tables\n"
               "       tessel-cli mib PROJECT_DIR OUT_FILE  write the SNMP MIB of the project\n"
               "       tessel-cli eds PROJECT_DIR OUT_FILE  write the CANopen EDS of the project\n"
               "       tessel-cli csv export PROJECT_DIR LIST OUT.csv [--separator comma|semicolon|tab]\n"
               "                                          write one list of the project as CSV (commas unless told)\n"
               "       tessel-cli csv import PROJECT_DIR LIST IN.csv   replace one list from CSV (checked first;\n"
               "                                          the separator is read from the header line and named)\n")
           + lists
           + "       tessel-cli eds-objects FILE.eds [--node N] [--json]  list a device EDS's objects\n"
             "       tessel-cli inspect BANK1 BANK2 [--json]  show the configuration two bank images hold\n"
             "       tessel-cli decompile BANK1 BANK2 OUT_DIR  write the project files that compile to the images\n"
             "       tessel-cli fleet TEMPLATE_DIR DEVICES.csv OUT_DIR [--dry-run]\n"
             "                                          one checked, compiled gateway folder per CSV row, and a\n"
             "                                          manifest of SHA-256 hashes (OUT_DIR whole or not at all)\n"
             "       tessel-cli export prometheus PROJECT_DIR OUT.yml [--target ADDR:PORT] [--auth env]\n"
             "                                [--scrape-config FILE]\n"
             "                                          write the configuration of Prometheus' SNMP exporter (0.21)\n"
             "                                          for the project's objects, and its scrape jobs\n"
             "       tessel-cli -h | --help | -v | --version\n"
             "--json and --strict may also stand before the command (tessel-cli --json check DIR);\n"
             "every word after the command is the command's own.\n"
             "Exit status: 0 done, 1 failed (the reason is on stderr), 2 wrong call.\n";
}

} // namespace

namespace cli {

// Exit 2 is the "wrong call" status that the usage text itself lists.
int usageError()
{
    std::fputs(usage().constData(), stderr);
    return 2;
}

} // namespace cli

int main(int argc, char *argv[])
{
    // The heap is prepared before QCoreApplication and the parser allocate anything.
    cli::prepareHeap();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Options only before the command, so that a file name after it may
    // start with a dash. The commands' own options --json and --strict are
    // taken there too and handed on to the command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // --json and --strict are accepted here only so they can be handed on to the command after it
    // is known.
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Output as JSON (check, eds-objects, inspect)."));
    const QCommandLineOption strict(QStringLiteral("strict"), QStringLiteral("Fail on warnings too (check)."));
    parser.addOption(json);
    parser.addOption(strict);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show the usage."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    // An unknown option or a malformed call before the command gives exit 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "tessel-cli: %s\n", qPrintable(parser.errorText()));
        return cli::usageError();
    }
    if (parser.isSet(help)) {
        // Asked-for help goes to stdout with exit 0. A usage error goes to stderr with exit 2.
        std::fputs(usage().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("tessel-cli %s %s\n", product::kSoftwareCode, product::kVersion);
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return cli::usageError();
    const QString command = args[0];
    QStringList rest = args.mid(1);
    // A flag given before a command that does not take it is a wrong call, not something to
    // ignore.
    const bool takesJson = command == QLatin1String("check") || command == QLatin1String("eds-objects")
                           || command == QLatin1String("inspect");
    const bool takesStrict = command == QLatin1String("check");
    if ((parser.isSet(json) && !takesJson) || (parser.isSet(strict) && !takesStrict))
        return cli::usageError();
    // Both flags are prepended, so the command sees them as if written first. --json ends up ahead
    // of --strict.
    if (parser.isSet(strict))
        rest.prepend(cli::kStrictFlag);
    if (parser.isSet(json))
        rest.prepend(cli::kJsonFlag);
    if (command == QLatin1String("compile"))
        return cli::runCompile(rest);
    if (command == QLatin1String("check"))
        return cli::runCheck(rest);
    if (command == QLatin1String("mib"))
        return cli::runMib(rest);
    if (command == QLatin1String("eds"))
        return cli::runEds(rest);
    if (command == QLatin1String("eds-objects"))
        return cli::runEdsObjects(rest);
    if (command == QLatin1String("csv"))
        return cli::runCsv(rest);
    if (command == QLatin1String("inspect"))
        return cli::runInspect(rest);
    if (command == QLatin1String("decompile"))
        return cli::runDecompile(rest);
    if (command == QLatin1String("fleet"))
        return cli::runFleet(rest);
    if (command == QLatin1String("export"))
        return cli::runExport(rest);
    // An unknown command word gives exit 2.
    return cli::usageError();
}
