/*
 * Lists the objects of an EDS file. parseCall turns the words into an EdsObjectsCall, and
 * readEdsFile reads the device. The reader's warnings go to stderr, and the variables are printed
 * as a fixed-width table or as JSON. Both forms render defaults through shownEdsDefault, given the
 * optional node number.
 */
#include "cli/Commands.h"

#include "core/devfiles/EdsReader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <optional>

namespace cli {

namespace {

// Holds the parsed call: the EDS path, an optional node number from 1 to 127, and whether JSON was
// asked for.
struct EdsObjectsCall
{
    QString file;
    std::optional<int> node;
    bool json = false;
};

// FILE.eds [--node N] [--json], options in any order; nothing on a wrong call.
std::optional<EdsObjectsCall> parseCall(const QStringList &args)
{
    EdsObjectsCall call;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--json")) {
            call.json = true;
        } else if (args[i] == QLatin1String("--node") && i + 1 < args.size() && !call.node) {
            bool ok = false;
            const int node = args[++i].toInt(&ok);
            // The node must be a whole number from 1 to 127, so "0", "128" or "x" rejects the
            // whole call.
            if (!ok || node < 1 || node > 127)
                return std::nullopt;
            call.node = node;
        } else if (!args[i].startsWith(QLatin1String("--")) && call.file.isEmpty()) {
            call.file = args[i];
        } else {
            return std::nullopt;
        }
    }
    if (call.file.isEmpty())
        return std::nullopt;
    return call;
}

QJsonObject toJson(const devfiles::EdsVariable &v, std::optional<int> node)
{
    return QJsonObject{{QStringLiteral("index"), v.index},
                       {QStringLiteral("sub"), v.sub},
                       {QStringLiteral("name"), v.name},
                       {QStringLiteral("type"), v.dataType},
                       {QStringLiteral("bytes"), v.bytes},
                       {QStringLiteral("access"), v.access},
                       {QStringLiteral("pdo"), v.pdoMappable},
                       {QStringLiteral("default"), devfiles::shownEdsDefault(v.defaultValue, node)}};
}

QString hex(quint32 v, int digits)
{
    // Gives uppercase hex padded on the left with zeros to `digits`: hex(0x1018, 4) gives "1018"
    // and hex(1, 2) gives "01". Longer values are not cut.
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

void printTable(const devfiles::EdsDevice &device, std::optional<int> node)
{
    // The header uses the same widths as the rows; a name over 32 characters pushes the later
    // columns right.
    std::printf("%-9s %-32s %-6s %5s %-6s %-3s %s\n", "object", "name", "type", "bytes", "access", "pdo", "default");
    for (const devfiles::EdsVariable &v : device.variables) {
        // Objects read as index:sub, e.g. 1018:01.
        const QString object = hex(v.index, 4) + QLatin1Char(':') + hex(v.sub, 2);
        std::printf("%-9s %-32s %-6s %5d %-6s %-3s %s\n", qPrintable(object), v.name.toLocal8Bit().constData(),
                    qPrintable(QStringLiteral("0x") + hex(v.dataType, 4)), v.bytes, qPrintable(v.access),
                    v.pdoMappable ? "yes" : "no", devfiles::shownEdsDefault(v.defaultValue, node).toLocal8Bit().constData());
    }
}

} // namespace

// tessel-cli eds-objects FILE.eds [--node N] [--json]: every object and
// sub-object of a device's EDS. What the reader went past goes to stderr
// (with --json also into "warnings"); the exit code is 0 when objects were
// read.
int runEdsObjects(const QStringList &args)
{
    const std::optional<EdsObjectsCall> call = parseCall(args);
    if (!call)
        return usageError();
    devfiles::EdsDevice device;
    try {
        device = devfiles::readEdsFile(call->file);
    } catch (const devfiles::EdsReadError &e) {
        std::fprintf(stderr, "tessel-cli: %s\n", e.what());
        return 1;
    }
    const QString name = QFileInfo(call->file).fileName();
    // Warnings are printed before the empty check, so a file that yields no object still shows
    // what the reader went past.
    for (const devfiles::EdsWarning &w : std::as_const(device.warnings))
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), devfiles::edsWarningText(w).toLocal8Bit().constData());
    // Having no variables means exit 1 even when reading threw no error.
    if (device.variables.isEmpty()) {
        std::fprintf(stderr, "tessel-cli: %s: no object could be read\n", qPrintable(name));
        return 1;
    }
    if (call->json) {
        QJsonArray objects;
        for (const devfiles::EdsVariable &v : device.variables)
            objects.append(toJson(v, call->node));
        QJsonArray warnings;
        for (const devfiles::EdsWarning &w : std::as_const(device.warnings))
            warnings.append(QJsonObject{{QStringLiteral("line"), w.line}, {QStringLiteral("message"), w.message}});
        const QJsonDocument doc(
            QJsonObject{{QStringLiteral("objects"), objects}, {QStringLiteral("warnings"), warnings}});
        std::fputs(doc.toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        printTable(device, call->node);
    }
    return 0;
}

} // namespace cli
