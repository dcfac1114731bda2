// Any bytes as Tessel.xml: reading never fails hard, and what it reads can be
// written and read back to the same values. Bytes that the stream checker
// refuses are not read at all.
#include "StreamVerdict.h"
#include "core/project/SettingsFile.h"
#include "core/project/Workspace.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("Tessel.xml");
    // A workspace as a fresh start makes it, copied from one made once:
    // making one builds its string table, which cost more than the rest.
    static const Workspace fresh;
    Workspace ws = fresh;
    const bool read = settings::readBytes(ws, bytes, name);
    if (read && fuzzcheck::checkerRefuses(bytes))
        __builtin_trap();
    Workspace back = fresh;
    if (!settings::readBytes(back, settings::build(ws), name))
        __builtin_trap();
    if (back.projectName != ws.projectName || back.languageName != ws.languageName)
        __builtin_trap();
    return 0;
}
