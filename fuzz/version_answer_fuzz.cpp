// Any bytes as the version service's answer: parsing, decoding and the
// answer rule must hold up.
#include "core/base/Trim.h"
#include "core/options/VersionAnswer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString body = version::answerBody(raw);
    const int remote = version::convVersion(systemTrim(body));
    if (remote < -1 || remote > 9999)
        __builtin_trap();
    const bool newer = version::answerNamesNewerVersion(body, QStringLiteral("1.002"));
    if (newer && remote <= 1002)
        __builtin_trap();
    // The raw bytes as an answer body too (no HTTP framing).
    version::answerNamesNewerVersion(QString::fromLatin1(raw), QStringLiteral("1.002"));
    return 0;
}
