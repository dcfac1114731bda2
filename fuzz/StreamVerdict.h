#pragma once

// A second opinion on well-formedness for the fuzz targets: the stream
// checker run straight on the raw bytes, apart from the readers' own
// decoding step. It is asked only where both read the bytes alike (no
// byte-order mark, no declared encoding, no NUL in the first bytes that
// could pass for a UTF-16 or UTF-32 pattern): then both take them as UTF-8.
#include <QByteArray>
#include <QXmlStreamReader>

namespace fuzzcheck {

// True when the checker refuses the bytes and they are comparable: a reader
// must then refuse them too, and nothing may be read from them.
inline bool checkerRefuses(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE")
        || bytes.left(4).contains('\0') || bytes.contains("encoding"))
        return false;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError();
}

} // namespace fuzzcheck
