// Any bytes as Tessel.xml: reading never fails hard, and what it reads can be
// written and read back to the same values. Bytes that the stream checker
// refuses are not read at all.
#include "StreamVerdict.h"
#include "core/project/SettingsFile.h"
#include "core/project/Workspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tessel.xml"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // A workspace as a fresh start makes it, copied from one made once:
    // making one builds its string table, which cost more than the rest.
    static const Workspace fresh;
    Workspace ws = fresh;
    const bool read = settings::read(ws, path);
    if (read && fuzzcheck::checkerRefuses(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        __builtin_trap();
    const QByteArray again = settings::build(ws);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(again);
    }
    Workspace back = fresh;
    settings::read(back, path);
    if (back.projectName != ws.projectName || back.languageName != ws.languageName)
        __builtin_trap();
    return 0;
}
