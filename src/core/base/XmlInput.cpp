/*
 * Turns a file's bytes into a checked UTF-8 document and maps positions in it back to file bytes.
 * decodeAndCheck takes the encoding from a UTF-16 byte-order mark, or else from a UTF-8 mark and
 * the encoding declared in the first 256 bytes, and validates or decodes the bytes accordingly. It
 * then runs the fast scan on the UTF-8. Only when the scan does not settle the file does it run
 * QXmlStreamReader over the decoded text, translating the checker's UTF-16 position into a file
 * byte offset. DecodedInput keeps the form and prefix that fileOffset needs for that translation.
 */
#include "core/base/XmlInput.h"

#include "core/base/XmlScan.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <array>

namespace xml {
namespace {

using Form = DecodedInput::Form;

enum class Charset { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252, Ascii };

// windows-1252 bytes 0x80..0x9F; 0 marks the five bytes that have no character.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString hexByte(quint8 b)
{
    // The byte is written as two uppercase hex digits: 0x9 gives "0x09" and 0xab gives "0xAB".
    return QStringLiteral("0x") + QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The name given by encoding="..." in an XML declaration at the start of
// `head` (ASCII), and its offset in `head`; nullopt when there is none. A
// declaration that does not have this shape is left to the checker.
std::optional<std::pair<QByteArray, qsizetype>> declaredEncoding(QByteArrayView head)
{
    // A blank must follow "<?xml", so an instruction such as "<?xml-stylesheet" is not taken for a
    // declaration; the size test keeps head[5] in range.
    if (!head.startsWith("<?xml") || head.size() < 6 || !isXmlSpace(head[5]))
        return std::nullopt;
    const qsizetype end = head.indexOf("?>");
    // Without "?>" in the head, the whole head is searched.
    const QByteArrayView decl = end < 0 ? head : head.first(end);
    qsizetype i = decl.indexOf("encoding");
    // decl starts with "<?xml", so any match is at index 5 or later and decl[i - 1] is in range.
    // The blank required before the match keeps a longer word ending in "encoding" from matching.
    if (i < 0 || !isXmlSpace(decl[i - 1]))
        return std::nullopt;
    i += 8;
    while (i < decl.size() && isXmlSpace(decl[i]))
        ++i;
    if (i >= decl.size() || decl[i] != '=')
        return std::nullopt;
    ++i;
    while (i < decl.size() && isXmlSpace(decl[i]))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return std::nullopt;
    const char quote = decl[i++];
    const qsizetype close = decl.indexOf(quote, i);
    if (close < 0)
        return std::nullopt;
    // The offset is that of the value's first character. For <?xml version="1.0"
    // encoding="latin1"?> the result is ("latin1", 30).
    return std::make_pair(decl.sliced(i, close - i).toByteArray(), i);
}

std::optional<Charset> charsetNamed(const QByteArray &name)
{
    // Names are compared without regard to case, so "UTF-8" and "Latin1" match.
    const QByteArray n = name.toLower();
    if (n == "utf-8" || n == "utf8")
        return Charset::Utf8;
    if (n == "iso-8859-1" || n == "iso8859-1" || n == "iso_8859-1" || n == "latin1" || n == "latin-1" || n == "l1")
        return Charset::Latin1;
    if (n == "windows-1252" || n == "cp1252")
        return Charset::Windows1252;
    if (n == "us-ascii" || n == "ascii")
        return Charset::Ascii;
    return std::nullopt;
}

bool isUtf16Name(const QByteArray &name)
{
    const QByteArray n = name.toLower();
    return n == "utf-16" || n == "utf-16le" || n == "utf-16be";
}

// Offset of the first byte from `from` on that does not start a valid UTF-8
// sequence (overlong forms, surrogates and values above U+10FFFF included),
// or -1 when all are valid.
qsizetype firstInvalidUtf8(QByteArrayView bytes, qsizetype from)
{
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = from;
    while (i < n) {
        const quint8 b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        // The lead byte narrows the second byte's range. After 0xE0 it must be at least 0xA0 and
        // after 0xF0 at least 0x90, which rejects overlong forms. After 0xED it must be at most
        // 0x9F, which rejects surrogates. After 0xF4 it must be at most 0x8F, which stays within
        // U+10FFFF. Leads 0x80..0xC1 and 0xF5..0xFF fall to the final else.
        quint8 lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF)
            len = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else
            return i;
        // A sequence cut short by the end of the bytes is reported at its lead byte; testing the
        // length first keeps the reads in range.
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi)
            return i;
        for (int k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        i += len;
    }
    return -1;
}

// UTF-16 code units taken by the UTF-8 bytes [from, to).
qint64 utf16Units(QByteArrayView utf8, qsizetype from, qsizetype to)
{
    qint64 units = 0;
    for (qsizetype i = from; i < to && i < utf8.size(); ++i) {
        const quint8 b = quint8(utf8[i]);
        // Only lead bytes are counted. A four-byte sequence is a surrogate pair, so it counts as
        // two units, while C3 A9 counts as one.
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Byte offset, from `from`, of UTF-16 code unit `index` of valid UTF-8.
qsizetype utf8OffsetOfUnit(QByteArrayView utf8, qsizetype from, qint64 index)
{
    qint64 units = 0;
    qsizetype i = from;
    while (i < utf8.size() && units < index) {
        const quint8 b = quint8(utf8[i]);
        // The length is taken from the lead byte alone, which assumes valid UTF-8; index 0 returns
        // `from` unchanged.
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return i;
}

struct Decoding
{
    QString text;
    std::optional<InputFault> fault;
};

Decoding decodeSingleByte(QByteArrayView bytes, Charset charset, const QByteArray &name)
{
    Decoding d;
    if (charset == Charset::Latin1) {
        // Latin-1 maps every byte to the code point of the same value, so it cannot fail.
        d.text = QString::fromLatin1(bytes);
        return d;
    }
    d.text.resize(bytes.size());
    char16_t *out = reinterpret_cast<char16_t *>(d.text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        char16_t c = b;
        // In US-ASCII, a byte of 0x80 or above gets 0, the marker for "no character".
        if (b >= 0x80 && charset == Charset::Ascii)
            c = 0;
        else if (b >= 0x80 && b <= 0x9F)
            c = kWindows1252High[b - 0x80];
        // A NUL byte maps to 0 legitimately and passes here; the XML checks refuse it later. A
        // single-byte file never has a byte-order mark, so i is also the file offset.
        if (c == 0 && b != 0) {
            d.fault = InputFault{QStringLiteral("byte %1 is not a character of the declared encoding %2")
                                     .arg(hexByte(b), QString::fromLatin1(name)),
                                 i};
            return d;
        }
        out[i] = c;
    }
    return d;
}

Decoding decodeUtf16(QByteArrayView bytes, qsizetype bom, bool littleEndian)
{
    Decoding d;
    // An odd number of bytes after the mark cannot form whole 16-bit units; the fault is placed at
    // the last byte.
    if ((bytes.size() - bom) % 2 != 0) {
        d.fault = InputFault{QStringLiteral("the UTF-16 text ends in half a character"), bytes.size() - 1};
        return d;
    }
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    d.text = decoder(bytes.sliced(bom));
    for (qsizetype i = 0; i < d.text.size(); ++i) {
        const QChar c = d.text.at(i);
        // A high surrogate followed by a low one is skipped as a pair. Any other surrogate is a
        // fault at byte bom + 2 * i, so unit 5 is byte 12.
        if (c.isHighSurrogate() && i + 1 < d.text.size() && d.text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            d.fault = InputFault{QStringLiteral("unpaired UTF-16 surrogate"), bom + 2 * i};
            return d;
        }
    }
    return d;
}

// A character that may not stand anywhere in an XML document.
bool isForbiddenChar(char16_t c)
{
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// The checker's message without its full stop.
QString checkerReason(const QString &message)
{
    QString reason = message;
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

struct CheckResult
{
    std::optional<qint64> errorUnit; // UTF-16 unit where the checker stopped
    QString reason;
    bool innerInstruction = false;
};

// Reads the whole text with QXmlStreamReader, counting element depth so that a processing
// instruction inside the root can be flagged.
CheckResult check(const QString &text)
{
    CheckResult result;
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            // Only depth above zero counts. An instruction before the root is kept, and parse() in
            // Xml.cpp drops only the inner ones when this flag is set.
            if (depth > 0)
                result.innerInstruction = true;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // The offset is clamped into [0, size] so that the two lookups below stay within the text.
        result.errorUnit = qBound<qint64>(0, reader.characterOffset(), text.size());
        result.reason = checkerReason(reader.errorString());
        // The checker stops just after a character it does not allow and
        // does not name it; name it, at its own place.
        for (qint64 at : {*result.errorUnit - 1, *result.errorUnit}) {
            if (at >= 0 && at < text.size() && isForbiddenChar(text.at(at).unicode())) {
                result.errorUnit = at;
                result.reason = QStringLiteral("character U+%1 is not allowed in XML")
                                    .arg(QString::number(text.at(at).unicode(), 16).toUpper().rightJustified(
                                        4, QLatin1Char('0')));
                break;
            }
        }
    }
    return result;
}

} // namespace

qint64 DecodedInput::fileOffset(qint64 utf8Offset) const
{
    switch (m_form) {
    case Form::Utf8:
        return utf8Offset;
    case Form::SingleByte:
        // Each single-byte character became one UTF-16 unit, so counting units back gives bytes.
        // For "é<", encoded as C3 A9 3C, offset 2 is one unit, which is file byte 1; m_prefix is 0
        // in this form.
        return m_prefix + utf16Units(m_utf8, 0, qsizetype(utf8Offset)); // one byte per character
    case Form::Utf16:
        // Two bytes per unit after the 2-byte mark: offset 3 after "a" and "é" is two units, so
        // file byte 6.
        return m_prefix + 2 * utf16Units(m_utf8, 0, qsizetype(utf8Offset));
    }
    return utf8Offset;
}

std::optional<InputFault> decodeAndCheck(const QByteArray &bytes, DecodedInput &out)
{
    // out is cleared first, so a refused input leaves nothing from an earlier call.
    out = DecodedInput{};
    const QByteArrayView all(bytes);
    Decoding decoded;
    if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        out.m_form = Form::Utf16;
        out.m_prefix = 2;
        decoded = decodeUtf16(all, 2, all.startsWith("\xFF\xFE"));
        if (decoded.fault)
            return decoded.fault;
        // The declared encoding is looked for in the first 256 characters. Its character offset is
        // doubled into bytes after the mark.
        const auto declared = declaredEncoding(decoded.text.left(256).toLatin1());
        if (declared && !isUtf16Name(declared->first))
            return InputFault{QStringLiteral("the file starts with a UTF-16 byte-order mark but declares encoding %1")
                                  .arg(QString::fromLatin1(declared->first)),
                              2 + 2 * qint64(declared->second)};
    } else {
        const qsizetype bom = all.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        // Only the first 256 bytes after any UTF-8 mark are searched; qMin keeps a shorter file in
        // range.
        const auto declared = declaredEncoding(all.sliced(bom).first(qMin<qsizetype>(all.size() - bom, 256)));
        Charset charset = Charset::Utf8;
        if (declared) {
            const qint64 at = bom + declared->second;
            const QString name = QString::fromLatin1(declared->first);
            if (isUtf16Name(declared->first))
                return InputFault{QStringLiteral("encoding %1 is declared but the file has no UTF-16 byte-order mark")
                                      .arg(name),
                                  at};
            const std::optional<Charset> named = charsetNamed(declared->first);
            if (!named)
                return InputFault{QStringLiteral("encoding %1 is not supported (UTF-8, UTF-16, ISO-8859-1, "
                                                 "windows-1252 and US-ASCII are)")
                                      .arg(name),
                                  at};
            // A UTF-8 mark with a single-byte declaration is refused, so the single-byte form
            // always has m_prefix 0.
            if (bom && *named != Charset::Utf8)
                return InputFault{
                    QStringLiteral("the file starts with a UTF-8 byte-order mark but declares encoding %1").arg(name),
                    at};
            charset = *named;
        }
        if (charset == Charset::Utf8) {
            const qsizetype bad = firstInvalidUtf8(all, bom);
            if (bad >= 0)
                return InputFault{QStringLiteral("byte %1 is not valid UTF-8").arg(hexByte(quint8(all[bad]))), bad};
            out.m_form = Form::Utf8;
            // The UTF-8 form keeps the file's bytes, mark included, so its offsets in utf8() are
            // already file offsets.
            out.m_utf8 = bytes;
        } else {
            // A charset other than UTF-8 can only come from a declaration, so declared is present
            // here.
            decoded = decodeSingleByte(all, charset, declared->first);
            if (decoded.fault)
                return decoded.fault;
            out.m_form = Form::SingleByte;
        }
        out.m_prefix = bom;
    }

    // The fast scan settles the usual file; the full checker decides what
    // the scan leaves open and words the reason for a fault.
    if (out.m_form != Form::Utf8)
        out.m_utf8 = decoded.text.toUtf8();
    // utf8() keeps the mark only in the UTF-8 form, so only there must the scan skip it.
    const qsizetype start = out.m_form == Form::Utf8 ? out.m_prefix : 0;
    const scan::Result scanned = scan::scan(QByteArrayView(out.m_utf8).sliced(start));
    if (scanned.verdict == scan::Verdict::WellFormed) {
        out.m_innerInstruction = scanned.innerInstruction;
        return std::nullopt;
    }
    if (out.m_form == Form::Utf8)
        decoded.text = QString::fromUtf8(all.sliced(out.m_prefix));
    const CheckResult checked = check(decoded.text);
    if (checked.errorUnit) {
        const qint64 unit = *checked.errorUnit;
        // In the single-byte form, each unit is one byte. UTF-8 walks the bytes: unit 2 of "é<"
        // after a 3-byte mark is byte 6. UTF-16 doubles the unit.
        qint64 at = out.m_prefix + unit;
        if (out.m_form == Form::Utf8)
            at = utf8OffsetOfUnit(all, out.m_prefix, unit);
        else if (out.m_form == Form::Utf16)
            at = out.m_prefix + 2 * unit;
        return InputFault{checked.reason, at, true};
    }
    // The checker accepted the text but the scan had found a fault, so the scan's reason is
    // reported at its offset mapped into the file.
    if (scanned.verdict == scan::Verdict::Fault) // the stricter verdict stands
        return InputFault{scanned.reason, out.fileOffset(start + scanned.offset), true};
    // Any other scan verdict is settled by the checker, which also supplies the inner-instruction
    // flag.
    out.m_innerInstruction = checked.innerInstruction;
    return std::nullopt;
}

} // namespace xml
