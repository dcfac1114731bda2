// Top-level element texts changed in a file's own bytes: only the named
// texts change, whatever else the file holds.
#include "core/base/XmlEdit.h"

#include <gtest/gtest.h>

namespace {

using Texts = QList<std::pair<QByteArray, QString>>;

// One edit case: the bytes before, the name-and-text pairs to set in order, and the exact bytes
// expected after.
struct Edited
{
    const char *what;
    QByteArray before;
    Texts texts;
    QByteArray after;
};

// Only the first direct child of the root with a given name changes. A name that is not found is
// appended directly before the root's end tag, in the order asked. Markup inside comments, CDATA,
// processing instructions and deeper elements is passed over, and attribute values may hold '>'.
// Everything outside the replaced text is copied unchanged, including the byte-order mark, the
// declaration, a trailing comment and non-UTF-8 bytes.
const QList<Edited> kEdited = {
    {"a text replaced", "<R><A>1</A><B>2</B></R>", {{"A", "7"}}, "<R><A>7</A><B>2</B></R>"},
    {"an empty element gets its text", "<R>\r\n\t<A/>\r\n</R>", {{"A", "7"}}, "<R>\r\n\t<A>7</A>\r\n</R>"},
    {"an empty pair gets its text", "<R><A ></A ></R>", {{"A", "7"}}, "<R><A >7</A ></R>"},
    {"a missing element added before the root's end, in order", "<R><B>2</B>\n</R><!--v-->",
     {{"C", "3"}, {"A", "1"}}, "<R><B>2</B>\n<C>3</C><A>1</A></R><!--v-->"},
    {"the first of two", "<R><A>1</A><A>2</A></R>", {{"A", "7"}}, "<R><A>7</A><A>2</A></R>"},
    {"not inside a comment, CDATA or a deeper element",
     "<R><!--<A>0</A>--><X><A>0</A><![CDATA[</X><A>]]></X><?p <A>?><A>1</A></R>", {{"A", "7"}},
     "<R><!--<A>0</A>--><X><A>0</A><![CDATA[</X><A>]]></X><?p <A>?><A>7</A></R>"},
    {"attributes holding '>' and quotes", "<R a=\">\" b='\"/>'><A c='>'>1</A></R>", {{"A", "7"}},
     "<R a=\">\" b='\"/>'><A c='>'>7</A></R>"},
    {"a text with markup characters is escaped", "<R><A>1</A></R>", {{"A", "a & <b>"}},
     "<R><A>a &amp; &lt;b&gt;</A></R>"},
    {"a nested element's text is replaced whole", "<R><A>1<i>x</i>2</A></R>", {{"A", "7"}}, "<R><A>7</A></R>"},
    {"declaration and byte-order mark kept", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R><A>1</A></R>\n",
     {{"A", "7"}}, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R><A>7</A></R>\n"},
    {"UTF-8 before the element", "<R><N>caf\xC3\xA9 \xE2\x82\xAC</N><A>1</A></R>", {{"A", "7"}},
     "<R><N>caf\xC3\xA9 \xE2\x82\xAC</N><A>7</A></R>"},
    {"single-byte text before the element: the file's offsets",
     "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R><N>caf\xE9 \x80</N><A>1</A></R>", {{"A", "7"}},
     "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R><N>caf\xE9 \x80</N><A>7</A></R>"},
    {"nothing asked, nothing changed", "<R><A>1</A></R>", {}, "<R><A>1</A></R>"},
};

// The editor is built once for each case from the bytes. ok() must hold before withTexts is used,
// and the reason is printed if it does not.
TEST(XmlEdit, TableOfEditsChangeOnlyTheNamedTexts)
{
    for (const Edited &c : kEdited) {
        const xml::ChildTextEditor editor(c.before);
        ASSERT_TRUE(editor.ok()) << c.what << ": " << editor.reason().toStdString();
        EXPECT_EQ(editor.withTexts(c.texts), c.after) << c.what;
    }
}

// A document the editor refuses, with a fragment of the reason it must give; the empty fragment of
// the first case matches any reason.
struct Refused
{
    const char *what;
    QByteArray bytes;
    const char *reason;
};

TEST(XmlEdit, WhatTheScanCannotFollowIsRefusedWithTheReason)
{
    const QList<Refused> cases = {
        {"not well-formed", "<R><A>1</R>", ""},
        {"a document type declaration", "<!DOCTYPE R>\n<R><A>1</A></R>", "document type declaration"},
        {"a name with a colon", "<R><x:A xmlns:x=\"u\">1</x:A></R>", "colons"},
        {"UTF-16", QByteArray("\xFF\xFE<\0R\0>\0<\0/\0R\0>\0", 16), "UTF-16"},
        {"an empty root", "<R/>", "root element is empty"},
    };
    for (const Refused &c : cases) {
        const xml::ChildTextEditor editor(c.bytes);
        EXPECT_FALSE(editor.ok()) << c.what;
        EXPECT_TRUE(editor.reason().contains(QLatin1String(c.reason))) << c.what << ": " << editor.reason().toStdString();
        // A refused editor gives an empty byte array, not the unchanged input.
        EXPECT_TRUE(editor.withTexts({{"A", "7"}}).isEmpty()) << c.what;
    }
}

} // namespace
