#include "cli/Commands.h"

#include "core/base/ConsoleOutput.h"
#include "core/base/FileNames.h"
#include "core/compiler/BankReader.h"
#include "core/compiler/Decompiler.h"
#include "core/params/CommParams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace cli {

namespace {

// A list is the restart list when its element name equals the restart root element; shownRows and
// the text header key on this.
bool isRestart(const compiler::DecodedList &list)
{
    return list.element == QLatin1String(elem::kRestartRoot);
}

// The rows inspect shows: the used entries; for the restart file the rows
// whose restart is enabled.
QList<const compiler::DecodedRow *> shownRows(const compiler::DecodedList &list)
{
    QList<const compiler::DecodedRow *> rows;
    // Rows of other lists are all kept, but restart rows only when the enable attribute is exactly
    // "Y", so "N" or "y" hides the row. The pointers are into list.rows and live only as long as
    // the list.
    for (const compiler::DecodedRow &r : list.rows)
        if (!isRestart(list) || r.value(QString::fromLatin1(attr::kEnableRestart)) == QLatin1String("Y"))
            rows.append(&r);
    return rows;
}

// A value as name=text; texts that are empty or hold blanks, quotes or '='
// are quoted.
QString cell(const compiler::DecodedValue &v)
{
    // Quoting is needed for an empty text, any whitespace, a double quote, '=' or a character
    // below 0x20. For example, a b gives name="a b", while abc stays name=abc.
    bool quote = v.text.isEmpty();
    for (QChar c : v.text)
        quote = quote || c.isSpace() || c == u'"' || c == u'=' || c.unicode() < 0x20;
    if (!quote)
        return v.name + u'=' + v.text;
    QString t = v.text;
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again: x"y becomes name="x\"y".
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return v.name + QStringLiteral("=\"") + t + u'"';
}

void printText(const compiler::DecodedProject &p)
{
    printLine(stdout, QStringLiteral("ParGen.xml"));
    for (const compiler::DecodedValue &v : p.parameters) {
        // The width -38 left-justifies the name in 38 columns, so the values line up.
        QString line = QStringLiteral("  %1 %2").arg(v.name, -38).arg(v.text);
        // For the baud rate parameter, the stored number is followed by baudRateText's reading of
        // it in parentheses.
        if (v.name == QLatin1String(params::elementName(params::Field::BaudRate)))
            line += QStringLiteral(" (%1)").arg(params::baudRateText(v.text.toInt()));
        printLine(stdout, line);
    }
    for (const compiler::DecodedList &l : p.lists) {
        const QList<const compiler::DecodedRow *> rows = shownRows(l);
        // One header per list, e.g. "FILE ELEMENT: 3 of 16", with " restart enabled" added for the
        // restart list. The first number counts shown rows, not all rows.
        printLine(stdout, QStringLiteral("%1 %2: %3 of %4%5")
                              .arg(l.file, l.element)
                              .arg(rows.size())
                              .arg(l.capacity)
                              .arg(isRestart(l) ? QStringLiteral(" restart enabled") : QString()));
        for (const compiler::DecodedRow *r : rows) {
            QStringList cells;
            for (const compiler::DecodedValue &v : r->values)
                cells.append(cell(v));
            printLine(stdout, QStringLiteral("  %1: %2").arg(r->number).arg(cells.join(u' ')));
        }
    }
}

void printJson(const compiler::DecodedProject &p, const QString &bank1, const QString &bank2)
{
    QJsonObject parameters;
    for (const compiler::DecodedValue &v : p.parameters)
        parameters.insert(v.name, v.text);
    QJsonArray tables;
    for (const compiler::DecodedList &l : p.lists) {
        QJsonArray rows;
        const QList<const compiler::DecodedRow *> shown = shownRows(l);
        for (const compiler::DecodedRow *r : shown) {
            QJsonObject row{{QStringLiteral("row"), r->number}};
            for (const compiler::DecodedValue &v : r->values)
                row.insert(v.name, v.text);
            rows.append(row);
        }
        tables.append(QJsonObject{{QStringLiteral("file"), l.file},
                                  {QStringLiteral("list"), l.element},
                                  {QStringLiteral("count"), int(shown.size())},
                                  {QStringLiteral("capacity"), l.capacity},
                                  {QStringLiteral("rows"), rows}});
    }
    const QJsonObject doc{{QStringLiteral("bank1"), bank1},
                          {QStringLiteral("bank2"), bank2},
                          {QStringLiteral("parameters"), parameters},
                          {QStringLiteral("tables"), tables},
                          {QStringLiteral("notes"), QJsonArray::fromStringList(p.notes)}};
    std::fputs(QJsonDocument(doc).toJson(QJsonDocument::Indented).constData(), stdout);
}

} // namespace

// tessel-cli inspect BANK1 BANK2 [--json]: the configuration the images
// hold, by the element and attribute names of the project files.
int runInspect(const QStringList &args)
{
    // Flags may stand anywhere. Exactly two bank file words must remain, or the call is wrong and
    // exits with 2.
    const CallWords call = takeFlags(args, {kJsonFlag});
    const QStringList &rest = call.rest;
    if (rest.size() != 2)
        return usageError();
    std::unique_ptr<compiler::BankContents> contents;
    // A BankImageError from either file ends the command with exit 1 and its message on stderr,
    // before anything reaches stdout.
    try {
        contents = compiler::readBankFiles(rest[0], rest[1]);
    } catch (const compiler::BankImageError &e) {
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(e.message()));
        return 1;
    }
    const compiler::DecodedProject project = compiler::decodeProject(*contents);
    if (call.has(kJsonFlag))
        printJson(project, rest[0], rest[1]);
    else
        printText(project);
    return 0;
}

// tessel-cli decompile BANK1 BANK2 OUT_DIR: the seven project files that
// compile to the two images, written as one step into a new or empty folder,
// and one note line per kind of information the images do not hold.
int runDecompile(const QStringList &args)
{
    // Exactly three words are needed: two bank files and the output folder. No flags are taken
    // here.
    if (args.size() != 3)
        return usageError();
    QStringList notes;
    QString error;
    // On failure only the error is printed, to stderr, with exit 1. Notes are printed only after
    // success.
    if (!compiler::decompileBankFiles(args[0], args[1], args[2], &notes, &error)) {
        printLine(stderr, QStringLiteral("tessel-cli: %1").arg(error));
        return 1;
    }
    for (const QString &n : notes)
        printLine(stdout, QStringLiteral("note: %1").arg(n));
    printLine(stdout, QStringLiteral("wrote the 7 project files into %1").arg(args[2]));
    return 0;
}

} // namespace cli
