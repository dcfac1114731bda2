// What the parse step refuses before the DOM sees a file, where it says the
// fault is, and how it decodes what it accepts.
#include "core/base/Xml.h"
#include "core/base/XmlScan.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The XmlError thrown for `bytes`, or nullopt when they parse.
std::optional<XmlError> parseError(const QByteArray &bytes)
{
    pugi::xml_document doc;
    try {
        xml::parse(doc, bytes, QStringLiteral("f.xml"));
    } catch (const XmlError &e) {
        return e;
    }
    return std::nullopt;
}

// Parses bytes that must be accepted, since parse throws otherwise. Returns the text of the root's
// first child named name, or the marker <missing> when childText finds none.
QString parsedText(const QByteArray &bytes, const char *name = "A")
{
    pugi::xml_document doc;
    xml::parse(doc, bytes, QStringLiteral("f.xml"));
    return xml::childText(xml::root(doc), name).value_or(QStringLiteral("<missing>"));
}

// Builds UTF-16 bytes behind a byte-order mark: FF FE for little-endian, FE FF for big-endian.
// Each UTF-16 unit is then written as two bytes in that order. Units are copied one at a time, so
// a lone surrogate can be written.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

} // namespace

// Each row gives the bytes, a fragment of the reason, and the byte offset the error must report,
// which also appears in the message as "at byte N". For the éé row, 13 ASCII bytes plus two
// two-byte é put the end of <S/> at byte 17, where counting characters would give 15. In the
// klingon row, byte 30 is where the encoding name begins, just after encoding=".
TEST(XmlInput, NotWellFormedFilesAreRefusedWithReasonAndPosition)
{
    const struct
    {
        QByteArray bytes;
        const char *reason;
        qint64 offset; // byte offset in the file where the fault is reported
    } cases[] = {
        {R"(<R><row Extra="" Extra=""/></R>)", "Attribute 'Extra' redefined", 27},
        {R"(<R><row Enable="Y" Enable="N"/></R>)", "Attribute 'Enable' redefined", 31},
        {"<R><A>&foo;</A></R>", "Entity 'foo' not declared", 11},
        {R"(<R><row a="<"/></R>)", "Unexpected '<'", 12},
        {R"(<R><row a="x & y"/></R>)", "Expected '#' or '[a-zA-Z]'", 15},
        {"<R><A>&#1;</A></R>", "Invalid character reference", 10},
        {"<R><A>&#31;</A></R>", "Invalid character reference", 11},
        {"<R><A>&#x110000;</A></R>", "Invalid character reference", 16},
        {"<R/><S/>", "Extra content at end of document", 8},
        {"<R/><!--SW_VERSION = 1.002-->\ntrailing", "Extra content at end of document", 31},
        {"<R><!-- a -- b --></R>", "Expected '>'", 13},
        {"<R><A>a]]>b</A></R>", "Sequence ']]>' not allowed in content", 10},
        {"<R><A>\x01</A></R>", "character U+0001 is not allowed", 6},
        {"<R><A>\xEF\xBF\xBF</A></R>", "character U+FFFF is not allowed", 6},
        {"<R><A>d\xE9v</A></R>", "byte 0xE9 is not valid UTF-8", 7},
        {"<R><A>\xC0\xAF</A></R>", "byte 0xC0 is not valid UTF-8", 6},      // overlong
        {"<R><A>\xED\xA0\x80</A></R>", "byte 0xED is not valid UTF-8", 6},  // surrogate
        {"<R a=\"\xC3\xA9\xC3\xA9\"/><S/>", "Extra content", 17},           // offset counts bytes
        {"<?xml version=\"1.0\" encoding=\"klingon\"?><R/>", "encoding klingon is not supported", 30},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><R/>", "no UTF-16 byte-order mark", 30},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><R>\x81</R>", "byte 0x81 is not a character", 48},
        {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><R>\xE9</R>", "byte 0xE9 is not a character", 44},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R/>", "UTF-8 byte-order mark", 33},
        {"<R/>\n<?xml version=\"1.0\"?>", "XML declaration not at start", 26},
        {"", "Premature end of document", 0},
    };
    // SCOPED_TRACE attaches the row's bytes to any failure inside the loop, so the failing row can
    // be identified.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const std::optional<XmlError> e = parseError(c.bytes);
        ASSERT_TRUE(e.has_value());
        EXPECT_TRUE(e->reason().contains(QLatin1String(c.reason))) << e->reason().toStdString();
        // The offset must match exactly; a matching reason alone is not enough.
        EXPECT_EQ(e->offset(), c.offset);
        EXPECT_EQ(e->file(), QStringLiteral("f.xml"));
        EXPECT_TRUE(e->message().contains(QStringLiteral("at byte %1").arg(c.offset))) << e->what();
    }
}

TEST(XmlInput, UtfSixteenPositionsCountTheFilesBytes)
{
    // Two bytes per character and two for the byte-order mark.
    for (const bool le : {true, false}) {
        const std::optional<XmlError> e = parseError(utf16(QStringLiteral("<R/><S/>"), le));
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->offset(), 2 + 2 * 8);
    }
    // A stray byte after <R/>: 2 bytes for the mark plus 4 characters of 2 bytes each put it at
    // byte 10, and the leftover odd byte must be reported there.
    const std::optional<XmlError> odd = parseError(utf16(QStringLiteral("<R/>"), true) + "x");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->offset(), 10);
    // A lone high surrogate right after <R>: the mark plus three characters place it at byte 8.
    const std::optional<XmlError> lone = parseError(utf16(QStringLiteral("<R>") + QChar(0xD800) + "</R>", true));
    ASSERT_TRUE(lone.has_value());
    EXPECT_EQ(lone->offset(), 2 + 2 * 3);
    // A UTF-16 mark in front of a declaration naming a single-byte encoding is refused, and the
    // reason names the mark.
    const std::optional<XmlError> wrong =
        parseError(utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?><R/>"), true));
    ASSERT_TRUE(wrong.has_value());
    EXPECT_TRUE(wrong->reason().contains(QLatin1String("UTF-16 byte-order mark"))) << wrong->what();
}

TEST(XmlInput, DeclaredOrMarkedEncodingsAreDecoded)
{
    // The expected text is d, é, v, €. windows-1252 stores é as E9 and € as 80; UTF-8 stores them
    // as C3 A9 and E2 82 AC.
    const QString e = QStringLiteral("d\u00e9v\u20ac");
    EXPECT_EQ(parsedText("<?xml version=\"1.0\" encoding=\"windows-1252\"?><R><A>d\xE9v\x80</A></R>"), e);
    // Encoding names are matched regardless of case, and single quotes and a blank before ?> are
    // accepted.
    EXPECT_EQ(parsedText("<?xml version='1.0' encoding='Windows-1252' ?>\n<R><A>d\xE9v\x80</A></R>"), e);
    EXPECT_EQ(parsedText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><A>d\xE9v</A></R>"),
              QStringLiteral("d\u00e9v"));
    EXPECT_EQ(parsedText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><A>d\xC3\xA9v\xE2\x82\xAC</A></R>"), e);
    EXPECT_EQ(parsedText("\xEF\xBB\xBF<R><A>d\xC3\xA9v\xE2\x82\xAC</A></R>"), e);
    // A four-byte UTF-8 sequence decodes to one character outside the Basic Multilingual Plane,
    // which QString holds as a surrogate pair.
    EXPECT_EQ(parsedText("<R><A>\xF0\x9F\x99\x82</A></R>"), QStringLiteral("\U0001F642"));
    // Both byte orders are tried, once with the mark alone and once with a declaration naming
    // UTF-16.
    for (const bool le : {true, false}) {
        EXPECT_EQ(parsedText(utf16(QStringLiteral("<R><A>") + e + QStringLiteral("</A></R>"), le)), e);
        EXPECT_EQ(parsedText(utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><R><A>") + e
                                       + QStringLiteral("</A></R>"),
                                   le)),
                  e);
    }
    // After a decoded part, a fault is still placed at its byte in the file.
    const std::optional<XmlError> late =
        parseError("<?xml version=\"1.0\" encoding=\"windows-1252\"?><R a=\"\xE9\"/><S/>");
    // The declaration is 45 bytes, <R a=" brings that to 51, the single byte E9 to 52, and "/><S/>
    // ends at 59. Counting é as its two UTF-8 bytes would give 60.
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->offset(), 59);
}

TEST(XmlInput, EveryNodeBeforeTheRootElementTakesItsPlace)
{
    // The declaration is not a node: the element after it is the root.
    EXPECT_EQ(parsedText("<?xml version=\"1.0\"?>\n<R><A>1</A></R>"), QStringLiteral("1"));
    // A comment, a processing instruction or a document type declaration
    // first: it is the root, and every value reads as missing.
    for (const QByteArray &first : {QByteArray("<!-- note -->"), QByteArray("<?style sheet?>"),
                                   QByteArray("<!DOCTYPE R>"), QByteArray("<!DOCTYPE R [<!ENTITY e \"x\">]>")}) {
        SCOPED_TRACE(first.toStdString());
        pugi::xml_document doc;
        // Parsing still succeeds here; only the root changes, so the values fail to be found
        // without any error being thrown.
        xml::parse(doc, "<?xml version=\"1.0\"?>" + first + "<R><A>1</A></R>", QStringLiteral("f.xml"));
        EXPECT_NE(xml::root(doc).type(), pugi::node_element);
        EXPECT_FALSE(xml::childText(xml::root(doc), "A").has_value());
        // The same happens without the declaration in front.
        EXPECT_EQ(parsedText(first + "<R><A>1</A></R>"), QStringLiteral("<missing>"));
    }
    // Inside the root, a processing instruction is passed over as before.
    EXPECT_EQ(parsedText("<R><A>a<?x y?>b</A><?z?></R><?after?>"), QStringLiteral("ab"));
}

// Runs each case through the fast scan and through QXmlStreamReader as the full checker. A
// WellFormed verdict must match a reader with no error, a Fault verdict must match a reader error,
// and Unsure rows are not compared.
TEST(XmlScan, FastVerdictNeverAcceptsWhatTheFullCheckerRefuses)
{
    using xml::scan::Verdict;
    // WellFormed rows cover entity and character references, CDATA, ']' and ']>' in text, comments
    // with a single '-', and processing instructions before and after the root. Unsure rows hold a
    // document type, namespaces, non-ASCII names and version 1.1. Fault rows include an empty
    // input and an input holding only a comment, since neither has a root element.
    const struct
    {
        QByteArray bytes;
        Verdict expected;
    } cases[] = {
        // Files as the system writes them, and hand edits that stay whole: settled by the scan.
        {"<R>\n\t<L>\n\t\t<row A=\"1\" B='x &amp; &#233;&#x10FFFF;' C=\"\" />\n\t</L>\n</R>\n<!--SW_VERSION = 1.002-->\n",
         Verdict::WellFormed},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?>\r\n<R><A><![CDATA[<x>]]></A>a]b]>c</R>",
         Verdict::WellFormed},
        {"<?pi x?><!-- c - d --><R><A>\xC3\xA9\xF0\x9F\x99\x82</A></R><?after?>", Verdict::WellFormed},
        // Left to the full checker.
        {"<!DOCTYPE R><R/>", Verdict::Unsure},
        {"<a:R xmlns:a=\"u\"/>", Verdict::Unsure},
        {"<R xmlns=\"u\"/>", Verdict::Unsure},
        {"<\xC3\xA9/>", Verdict::Unsure},
        {"<?xml version=\"1.1\"?><R/>", Verdict::Unsure},
        // Refused.
        {"<R a=\"1\"b=\"2\"/>", Verdict::Fault},
        {"<R a=\"1\" a=\"2\"/>", Verdict::Fault},
        {"<R>&foo;</R>", Verdict::Fault},
        {"<R>&#0;</R>", Verdict::Fault},
        {"<R>&#xD800;</R>", Verdict::Fault},
        {"<R>&#99999999999;</R>", Verdict::Fault},
        {"<R>&#x;</R>", Verdict::Fault},
        {"<R></S>", Verdict::Fault},
        {"<R><S></R></S>", Verdict::Fault},
        {"<R>", Verdict::Fault},
        {"<R/>x", Verdict::Fault},
        {"<R></R>x", Verdict::Fault},
        {"<R><A>t</A></R>C#--x-->", Verdict::Fault},
        {"x<R/>", Verdict::Fault},
        {"<R><!-- a--b --></R>", Verdict::Fault},
        {"<R><!-- a ---></R>", Verdict::Fault},
        {"<R>]]></R>", Verdict::Fault},
        {"<R a=\"<\"/>", Verdict::Fault},
        {"<R a=b/>", Verdict::Fault},
        {"<R><?xml version=\"1.0\"?></R>", Verdict::Fault},
        {"<R><!X></R>", Verdict::Fault},
        {"<R>\x0B</R>", Verdict::Fault},
        {"<R>\xEF\xBF\xBE</R>", Verdict::Fault},
        {"<!-- only -->", Verdict::Fault},
        {"", Verdict::Fault},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const xml::scan::Result r = xml::scan::scan(c.bytes);
        EXPECT_EQ(r.verdict, c.expected) << r.reason.toStdString();
        // The reader is run to the end so that hasError reflects the whole input, not just its
        // first token.
        QXmlStreamReader reader(c.bytes);
        while (!reader.atEnd())
            reader.readNext();
        // What the scan leaves open, the full checker may take or refuse.
        if (c.expected != Verdict::Unsure) {
            EXPECT_EQ(reader.hasError(), c.expected == Verdict::Fault) << reader.errorString().toStdString();
        }
    }
}
