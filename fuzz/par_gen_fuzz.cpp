// Any bytes as ParGen.xml: reading either succeeds or raises XmlError, the
// checks run on whatever was read, and what was read is written and read
// back to the same values. Bytes that the stream checker refuses always raise
// XmlError.
#include "StreamVerdict.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/params/CommParams.h"
#include "core/params/CommParamsCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const StringTable strings;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    pugi::xml_document doc;
    try {
        xml::parse(doc, bytes, QStringLiteral("ParGen.xml"));
    } catch (const XmlError &) {
        return 0;
    }
    if (fuzzcheck::checkerRefuses(bytes))
        __builtin_trap();
    const params::CommParams values = params::fromDocument(doc);
    const params::CheckResult result = params::check(values, strings);
    if (result.step < 0 || result.step > params::kCheckCount || result.passed() != result.message.isEmpty())
        __builtin_trap();

    pugi::xml_document again;
    xml::parse(again, params::serialize(values), QStringLiteral("saved"));
    if (!(params::fromDocument(again) == values))
        __builtin_trap();
    return 0;
}
