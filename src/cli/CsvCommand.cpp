#include "cli/Commands.h"

#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectTables.h"
#include "core/tables/TableCsv.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace cli {

namespace {

QString listNames()
{
    return projecttables::listNames().join(QStringLiteral(", "));
}

void printError(const QString &text)
{
    std::fprintf(stderr, "tessel-cli: %s\n", text.toLocal8Bit().constData());
}

int exportList(TableFile &table, int list, const QString &outFile, QChar separator)
{
    QString error;
    if (!writeFileAtomically(outFile, exportListCsv(table, list, separator), &error, OutputPath::UserChosen)) {
        printError(error);
        return 1;
    }
    return 0;
}

int importList(TableFile &table, int list, const QString &projectDir, const QString &path, const QString &inFile)
{
    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("%1: cannot be read (%2)").arg(inFile, in.errorString()));
        return 1;
    }
    // One byte more than the limit is enough to tell a file that is too large.
    const QByteArray bytes = in.read(csv::kMaxInputBytes + 1);
    DataSizes sizes;
    if (table.schema().readsDataSizes) {
        try {
            sizes = readDataSizes(joinPath(projectDir, QLatin1StringView(projectfile::kParGen)));
        } catch (const XmlError &) {
            // As in the editor: the bounds fall back to their defaults.
        }
    }
    const StringTable strings; // built-in English texts: the tool reads no settings
    if (const std::optional<QString> fault = importListCsvChecked(table, list, bytes, strings, sizes)) {
        printError(QStringLiteral("%1: %2 (nothing written)").arg(inFile, *fault));
        return 1;
    }
    const QChar separator = csv::detectSeparator(csv::decodeUtf8(bytes));
    std::printf("%s\n",
                TableText{Str::CsvReadWith, {inFile, separatorName(separator, strings)}}.builtin().toLocal8Bit().constData());
    QString error;
    if (!table.save(path, &error)) {
        printError(error);
        return 1;
    }
    return 0;
}

// The separator named after --separator.
std::optional<QChar> separatorNamed(const QString &name)
{
    if (name == QLatin1String("comma"))
        return u',';
    if (name == QLatin1String("semicolon"))
        return u';';
    if (name == QLatin1String("tab"))
        return u'\t';
    return std::nullopt;
}

} // namespace

// tessel-cli csv export PROJECT_DIR LIST FILE [--separator comma|semicolon|tab]
// tessel-cli csv import PROJECT_DIR LIST FILE (the separator read from the header)
int runCsv(QStringList args)
{
    QChar separator = u',';
    if (args.size() == 6 && args[0] == QLatin1String("export") && args[4] == QLatin1String("--separator")) {
        const std::optional<QChar> named = separatorNamed(args[5]);
        if (!named)
            return usageError();
        separator = *named;
        args = args.mid(0, 4);
    }
    if (args.size() != 4)
        return usageError();
    const QString &mode = args[0];
    const bool exporting = mode == QLatin1String("export");
    if (!exporting && mode != QLatin1String("import"))
        return usageError();
    const QString &projectDir = args[1];
    if (!QFileInfo(projectDir).isDir()) {
        printError(QStringLiteral("%1: not a project folder").arg(projectDir));
        return 1;
    }
    const std::optional<projecttables::NamedList> named = projecttables::findList(args[2]);
    if (!named) {
        printError(QStringLiteral("%1: not a list; the lists are %2").arg(args[2], listNames()));
        return 2;
    }
    TableFile table(*named->schema);
    const QString path = joinPath(projectDir, table.schema().fileName);
    try {
        table.load(path);
    } catch (const XmlError &e) {
        // Import replaces one list only: the others must be read first.
        printError(QString::fromStdString(e.what()));
        return 1;
    }
    return exporting ? exportList(table, named->list, args[3], separator)
                     : importList(table, named->list, projectDir, path, args[3]);
}

} // namespace cli
