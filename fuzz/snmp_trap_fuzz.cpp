// Any bytes as SNMP_Trap.xml: reading either raises XmlError or gives a
// table; what it gives is written and read back to the same document, and
// the check runs on it without failing hard. Bytes that the stream checker
// refuses always raise XmlError.
#include "StreamVerdict.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const StringTable strings;
    const QString path = dir.filePath(QString::fromLatin1(snmp::kFileName));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!writeFile(path, bytes))
        return 0;

    snmp::Table table = snmp::resetTable();
    try {
        snmp::load(table, path);
    } catch (const XmlError &) {
        return 0;
    }
    if (fuzzcheck::checkerRefuses(bytes))
        __builtin_trap();
    if (table.read.size() != snmp::kRowCount || table.write.size() != snmp::kRowCount)
        __builtin_trap();
    (void)snmp::Controllo_dati(table, strings);

    const QByteArray written = snmp::serialize(table);
    if (!writeFile(path, written))
        return 0;
    snmp::Table back = snmp::resetTable();
    snmp::load(back, path); // our own output must always read
    if (snmp::serialize(back) != written)
        __builtin_trap();
    return 0;
}
