// Any bytes as a device's EDS: the reader either refuses the text with its
// error or gives variables whose sizes fit their types and whose access is
// known, and warnings that each name a line of the text; the import steps
// take whatever it gives.
#include "core/devfiles/EdsImport.h"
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
            devfiles::sdoRefusal(v);
        }
        const qsizetype lines = text.count('\n') + 1;
        for (const devfiles::EdsWarning &w : device.warnings)
            if (w.line < 0 || w.line > lines || w.message.isEmpty())
                __builtin_trap();
        for (const devfiles::DevicePdo &pdo : devfiles::devicePdos(device, 1)) {
            if (pdo.refusal.isEmpty() && (pdo.bytes < 1 || pdo.bytes > 8 || pdo.dataBytes() < 1))
                __builtin_trap();
        }
        devfiles::pdoRows(devfiles::devicePdos(device, 127), {0, 0});
    } catch (const devfiles::EdsReadError &) {
    }
    return 0;
}
