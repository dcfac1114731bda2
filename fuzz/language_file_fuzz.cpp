// Any bytes as a language file: decoding and every line rule must hold up.
// Each run starts from a copy of the built-in table (built once: building
// its 2100 texts cost more than the rest of a run).
#include "core/lang/StringTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const StringTable defaults;
    StringTable table = defaults;
    table.applyLanguageText(decodeLanguageFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    if (table.size() != StringTable::kSize)
        __builtin_trap();
    return 0;
}
