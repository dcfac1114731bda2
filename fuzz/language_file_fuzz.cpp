// Any bytes as a language file: decoding and every line rule must hold up.
#include "core/lang/StringTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static StringTable table;
    table.buildDefaults();
    table.applyLanguageText(decodeLanguageFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    if (table.size() != StringTable::kSize)
        __builtin_trap();
    return 0;
}
