// One input split at NUL bytes into the seven project files, in the order
// ParGen, SDO server, SDO client, PDO, node guarding, restart, SNMP (an empty
// or absent part leaves that file out), so that projects with several valid
// files at once are reached. The compile either stops with XmlError or
// ConversionError, or yields two images of the fixed sizes with a correct
// block checksum, and compiling again gives the same bytes. A project with a
// file that the stream checker refuses is never compiled.
#include "StreamVerdict.h"
#include "core/base/Xml.h"
#include "core/compiler/Compiler.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const compiler::ProjectPaths paths = compiler::ProjectPaths::inFolder(dir.path());
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    int i = 0;
    bool refused = false;
    for (const QString *path : {&paths.parGen, &paths.sdoServer, &paths.sdoClient, &paths.pdo, &paths.nodeGuard,
                                &paths.restart, &paths.snmpTrap}) {
        const QByteArray part = i < parts.size() ? parts[i] : QByteArray();
        ++i;
        QFile::remove(*path);
        if (part.isEmpty())
            continue;
        refused = refused || fuzzcheck::checkerRefuses(part);
        QFile f(*path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(part) != part.size())
            __builtin_trap();
    }

    compiler::Compilation first;
    try {
        first = compiler::compileProject(paths);
    } catch (const XmlError &) {
        return 0;
    } catch (const compiler::ConversionError &) {
        // An earlier file may stop the compile before the refused one is read.
        return 0;
    }
    if (refused)
        __builtin_trap();
    if (first.bank1.size() != 27136 || first.bank2.size() != 57344)
        __builtin_trap();
    quint32 sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += quint8(first.bank1[i]);
    const quint32 stored = quint8(first.bank1[2044]) | quint8(first.bank1[2045]) << 8 | quint8(first.bank1[2046]) << 16
                         | quint32(quint8(first.bank1[2047])) << 24;
    if (sum != stored)
        __builtin_trap();
    const compiler::Compilation second = compiler::compileProject(paths);
    if (second.bank1 != first.bank1 || second.bank2 != first.bank2)
        __builtin_trap();
    return 0;
}
