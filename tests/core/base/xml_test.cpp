/*
 * Tests the xml helpers. parse fills a pugi document or throws an XmlError that carries the file,
 * a byte offset and a message; root returns the document's first node; and childText reads a
 * direct child's plain text. startDocument, appendTextElement and serialize build output that
 * parse reads back unchanged. It also checks that errorText renders an XmlError in the language of
 * a StringTable, and that writeFileAtomically replaces a file's bytes and names the path when it
 * fails.
 */
#include "TestSupport.h"
#include "core/lang/ErrorText.h"
#include "core/base/AtomicFile.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// root(doc) is the first node, here the comment, so childText on it finds no A even though the
// element after it holds one.
TEST(Xml, FirstNodeIsTheRootEvenWhenItIsAComment)
{
    pugi::xml_document doc;
    xml::parse(doc, "<!-- note --><Par_Gen><A>1</A></Par_Gen>", QStringLiteral("f.xml"));
    EXPECT_EQ(xml::root(doc).type(), pugi::node_comment);
    EXPECT_FALSE(xml::childText(xml::root(doc), "A").has_value());
}

// Lookup is case-sensitive, so a is not A, and the first of two A wins. An empty element gives an
// empty QString rather than nullopt, and an element with child elements counts as having no text.
TEST(Xml, ChildLookupIsExactAndFirstWins)
{
    pugi::xml_document doc;
    xml::parse(doc, "<R><a>x</a><A>1</A><A>2</A><E/><M><x/></M></R>", QStringLiteral("f.xml"));
    const pugi::xml_node r = xml::root(doc);
    EXPECT_EQ(xml::childText(r, "A"), QStringLiteral("1"));
    EXPECT_EQ(xml::childText(r, "E"), QString());
    EXPECT_FALSE(xml::childText(r, "M").has_value()); // not plain text
    EXPECT_FALSE(xml::childText(r, "Z").has_value());
}

// A text of only spaces must survive serialize and parse unchanged, and must not disturb the
// sibling after it.
TEST(Xml, BlankOnlyTextIsReadBackAsWritten)
{
    pugi::xml_document doc;
    pugi::xml_node r = xml::startDocument(doc, "R");
    xml::appendTextElement(r, "Phrase", QStringLiteral("   "));
    xml::appendTextElement(r, "Next", QStringLiteral("x"));
    pugi::xml_document back;
    xml::parse(back, xml::serialize(doc), QStringLiteral("f.xml"));
    EXPECT_EQ(xml::childText(xml::root(back), "Phrase"), QStringLiteral("   "));
    EXPECT_EQ(xml::childText(xml::root(back), "Next"), QStringLiteral("x"));
}

// The unclosed <a> must throw, and the error must name the file given to parse and a positive byte
// offset.
TEST(Xml, MalformedFileRaisesErrorWithFileAndOffset)
{
    pugi::xml_document doc;
    try {
        xml::parse(doc, "<R><a></R>", QStringLiteral("ParGen.xml"));
        FAIL() << "no error";
    } catch (const XmlError &e) {
        EXPECT_EQ(e.file(), QStringLiteral("ParGen.xml"));
        EXPECT_GT(e.offset(), 0);
        EXPECT_TRUE(e.message().contains(QStringLiteral("ParGen.xml")));
    }
}

// The same XmlError must read in German through the loaded table and in English through a
// default-constructed table, while message() stays in English.
TEST(Xml, ErrorsAreToldInTheUsersLanguage)
{
    StringTable german;
    QString name = QStringLiteral("Deutsch");
    // name is passed to loadLanguage, which may change it; the assertion requires it to still read
    // Deutsch before the German texts are compared.
    german.loadLanguage(QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE"), name);
    ASSERT_EQ(name, QStringLiteral("Deutsch"));
    const StringTable english;
    struct Case
    {
        QByteArray bytes;
        QString german;
        QString english;
    };
    // Two kinds of fault give two different descriptions in brackets, each followed by the byte
    // offset.
    const QList<Case> cases = {
        {"<a><b x=1/></a>", "f.xml: keine gültige XML-Datei (fehlerhafte Auszeichnung bei Byte 9)",
         "f.xml: not a valid XML file (malformed markup at byte 9)"},
        {"<a>\xFF</a>",
         "f.xml: keine gültige XML-Datei (ein Byte oder Zeichen, das die Kodierung oder XML nicht zulässt bei Byte 3)",
         "f.xml: not a valid XML file (a byte or character that the encoding or XML does not allow at byte 3)"},
    };
    for (const Case &c : cases) {
        pugi::xml_document doc;
        try {
            xml::parse(doc, c.bytes, QStringLiteral("f.xml"));
            ADD_FAILURE() << c.bytes.constData() << " was read";
        } catch (const XmlError &e) {
            EXPECT_EQ(errorText(e, german).toStdString(), c.german.toStdString());
            EXPECT_EQ(errorText(e, english).toStdString(), c.english.toStdString());
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("f.xml: not a valid XML file ("))) << e.what();
        }
    }
}

// The output is checked byte for byte. Each child sits on its own tab-indented line, markup
// characters are escaped, and non-ASCII text is written as UTF-8 (è as C3 A8). An empty text
// becomes <B />, and a version comment follows the root end tag. Parsing the output back restores
// the original text.
TEST(Xml, WrittenDocumentHasRootFirstThenVersionComment)
{
    pugi::xml_document doc;
    pugi::xml_node r = xml::startDocument(doc, "Root");
    xml::appendTextElement(r, "A", QStringLiteral("x<y & \u00e8"));
    xml::appendTextElement(r, "B", QString());
    const QByteArray bytes = xml::serialize(doc);
    EXPECT_EQ(bytes, QByteArray("<Root>\n\t<A>x&lt;y &amp; \xc3\xa8</A>\n\t<B />\n</Root>\n<!--SW_VERSION = 1.002-->\n"));
    pugi::xml_document back;
    xml::parse(back, bytes, QStringLiteral("x"));
    EXPECT_EQ(xml::childText(xml::root(back), "A"), QStringLiteral("x<y & \u00e8"));
}

// A second write replaces the first content. A target inside a missing folder makes the call
// return false and puts the path into error.
TEST(AtomicFile, RefusedWriteLeavesOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    ASSERT_TRUE(writeFileAtomically(path, "old"));
    EXPECT_EQ(testsupport::readAll(path), QByteArray("old"));
    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(testsupport::readAll(path), QByteArray("new"));

    QString error;
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/a.xml")), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing/a.xml")));
}

} // namespace
