// Any bytes as SNMP_Trap.xml, PDO_CANopen.xml or SDO_Server_CANopen.xml (the
// first byte chooses): the MIB and EDS writers either stop with their error
// or give an ASCII text of CR LF lines; the EDS never holds a section twice.
// Bytes that the stream checker refuses always stop both with XmlError.
#include "StreamVerdict.h"
#include "core/base/Xml.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/LeftOutRows.h"
#include "core/devfiles/Mib.h"

#include <QSet>
#include <cstddef>
#include <cstdint>

namespace {

// Every line ends with CR LF, and nothing but printable ASCII stands in it
// (a tab only at the start of a line).
void requireAsciiLines(const QByteArray &text)
{
    if (!text.endsWith("\r\n"))
        __builtin_trap();
    const QList<QByteArray> lines = text.chopped(2).split('\n');
    for (const QByteArray &raw : lines) {
        if (raw == "\r") // an empty line
            continue;
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (&raw != &lines.last() && !raw.endsWith('\r'))
            __builtin_trap();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (!(c >= 0x20 && c < 0x7F) && !(c == '\t' && i == 0))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The chosen file holds the bytes; the other two are missing.
    const int which = data[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    auto file = [&](int k) { return k == which ? std::optional<QByteArray>(bytes) : std::nullopt; };
    const std::optional<QByteArray> snmpTrap = file(0), pdo = file(1), sdoServer = file(2);
    const bool refused = fuzzcheck::checkerRefuses(bytes);

    (void)devfiles::leftOutRowsFromBytes(snmpTrap, pdo);

    try {
        const devfiles::MibLists lists = devfiles::mibListsFromBytes(snmpTrap);
        if (refused && which == 0)
            __builtin_trap();
        if (lists.read.size() > devfiles::kMibListCapacity || lists.write.size() > devfiles::kMibListCapacity)
            __builtin_trap();
        requireAsciiLines(devfiles::mibText(lists));
    } catch (const XmlError &) {
    }

    try {
        const devfiles::EdsInput input = devfiles::edsInputFromBytes(pdo, sdoServer);
        if (refused && which != 0)
            __builtin_trap();
        if (input.pdos.receive.size() > devfiles::kPdoListCapacity
            || input.pdos.transmit.size() > devfiles::kPdoListCapacity)
            __builtin_trap();
        const QByteArray text = devfiles::edsText(input, QDateTime(QDate(2025, 7, 25), QTime(15, 5)));
        requireAsciiLines(text);
        QSet<QByteArray> headers;
        for (const QByteArray &line : text.split('\n')) {
            if (!line.startsWith('['))
                continue;
            if (headers.contains(line))
                __builtin_trap();
            headers.insert(line);
        }
    } catch (const XmlError &) {
    } catch (const devfiles::EdsInputError &) {
        if (refused && which != 0)
            __builtin_trap();
    }
    return 0;
}
