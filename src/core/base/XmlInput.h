#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The step before the DOM parser: a file's bytes are decoded to UTF-8 by
// their byte-order mark or declared encoding, and checked against every
// well-formedness rule of XML 1.0. The DOM parser alone is lenient (it takes
// a doubled attribute, an unknown entity or a second root element); nothing
// reaches it that this step refuses. A fast scan (XmlScan.h) settles plain
// files; the stream checker of Qt decides the rest and words every fault.
namespace xml {

// Why and where (byte offset in the file) the bytes are refused.
struct InputFault
{
    QString reason;
    qint64 offset = -1;
    bool markup = false; // the markup is at fault, not the bytes or the encoding
};

// How the file's bytes were read; maps offsets back into the file.
class DecodedInput
{
public:
    enum class Form { Utf8, SingleByte, Utf16 };

    // The document as UTF-8: the file's own bytes when they are UTF-8
    // (a byte-order mark left in place), otherwise the decoded text.
    const QByteArray &utf8() const { return m_utf8; }

    // How the file's bytes were read.
    Form form() const { return m_form; }

    // A processing instruction stands inside the root element.
    bool hasInnerInstruction() const { return m_innerInstruction; }

    // Byte offset in the file of the byte at `utf8Offset` in utf8().
    qint64 fileOffset(qint64 utf8Offset) const;

private:
    friend std::optional<InputFault> decodeAndCheck(const QByteArray &bytes, DecodedInput &out);

    QByteArray m_utf8;
    Form m_form = Form::Utf8;
    qint64 m_prefix = 0; // bytes of a byte-order mark not in utf8()
    bool m_innerInstruction = false;
};

// Decodes `bytes` and checks them. A file without byte-order mark and
// without declared encoding is UTF-8. Declared encodings read are UTF-8,
// UTF-16 (with its byte-order mark), ISO-8859-1, windows-1252 and US-ASCII;
// any other is refused. Returns the first fault, or nullopt with `out` filled.
std::optional<InputFault> decodeAndCheck(const QByteArray &bytes, DecodedInput &out);

} // namespace xml
