// Any bytes as a device's EDS: the reader either stops with its error or
// gives variables whose sizes fit their types and whose access is known.
#include "core/devfiles/EdsReader.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QStringList access = {QStringLiteral("ro"),  QStringLiteral("wo"),  QStringLiteral("rw"),
                                       QStringLiteral("rwr"), QStringLiteral("rww"), QStringLiteral("const")};
    try {
        const devfiles::EdsDevice device = devfiles::parseEds(text);
        for (const devfiles::EdsVariable &v : device.variables) {
            if (v.bytes != devfiles::edsTypeBytes(v.dataType) || !access.contains(v.access))
                __builtin_trap();
            devfiles::shownEdsDefault(v.defaultValue, 127);
        }
    } catch (const devfiles::EdsReadError &) {
    }
    return 0;
}
