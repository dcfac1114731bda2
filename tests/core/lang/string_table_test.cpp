/*
 * Tests StringTable. A new table holds 2100 entries, filled with the built-in texts and with a
 * single blank wherever there is none. The built-in indices must rise strictly and stay below
 * kSize. One table of cases checks how applyLanguageText reads a single line. applyLanguageFile
 * must choose its decoding from the byte-order mark. loadLanguage must start again from the
 * built-ins each time and, when a language file is missing, fall back to English.lng.
 */
#include "TestSupport.h"
#include "core/lang/BuiltinStrings.h"
#include "core/lang/StringTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(StringTable, BuiltInTextsAndBlanks)
{
    StringTable t;
    EXPECT_EQ(t.size(), 2100);
    // Entry 9 ends in a blank and entry 57 has blanks on both sides, so the built-in texts are
    // stored untrimmed.
    EXPECT_EQ(t.text(9), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(t.text(57), QStringLiteral(" / "));
    EXPECT_EQ(t.text(1100), QStringLiteral("Row Already used. Do you want to overwrite the values?"));
    // Entries without a built-in text hold a single blank.
    EXPECT_EQ(t.text(15), QStringLiteral(" "));
    EXPECT_EQ(t.text(2099), QStringLiteral(" "));
}

TEST(StringTable, BuiltInIndicesAreUniqueAndInRange)
{
    // Starting at -1 lets index 0 pass; a strict greater-than catches a repeated index (12 after
    // 12) and a misordered one in the same check.
    int previous = -1;
    for (int i = 0; i < kBuiltinStringCount; ++i) {
        const int index = kBuiltinStrings[i].index;
        EXPECT_GT(index, previous) << "entry " << index << " is listed out of order or twice";
        EXPECT_LT(index, StringTable::kSize);
        previous = index;
    }
}

struct LineCase
{
    const char *name;
    const char16_t *line;
    int index;              // entry to look at
    const char16_t *expect; // its text afterwards; nullptr = unchanged
};

// gtest finds this overload and prints only the case name in failure output.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class LanguageLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LanguageLineTest, AppliesLineRules)
{
    const LineCase c = GetParam();
    StringTable t;
    // Taking the text before the line is applied lets a nullptr expectation prove that the line
    // left the entry as it was.
    const QString before = t.text(c.index);
    t.applyLanguageText(QString::fromUtf16(c.line));
    const QString expected = c.expect ? QString::fromUtf16(c.expect) : before;
    EXPECT_EQ(t.text(c.index), expected);
}

// "STR12=Info" with no blank before '=' changes entry 1, not 12, because the character just before
// '=' is dropped. Pilcrows mark where a text ends, so "¶None ¶" keeps its trailing blank, while a
// lone pilcrow, or two, gives an empty text. "/#/" starts a note. A bare empty value changes
// nothing, but a value that is only a note empties the entry. Indices 2100, -1 and "$C" are all
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageLineTest,
    ::testing::Values(
        LineCase{"plain", u"STR12 = Info", 12, u"Info"},
        LineCase{"pilcrowKeepsBlank", u"STR9 = \u00b6None \u00b6", 9, u"None "},
        LineCase{"comment", u"STR40 = Name /#/ shown above the edit box", 40, u"Name"},
        LineCase{"charBeforeEqualsIsDropped", u"STR12=Info", 1, u"Info"},
        LineCase{"charBeforeEqualsLeaves12Alone", u"STR12=Info", 12, nullptr},
        LineCase{"lowerCasePrefix", u"str12 = Info", 12, nullptr},
        LineCase{"emptyValue", u"STR12 = ", 12, nullptr},
        LineCase{"outOfRange", u"STR2100 = Info", 2099, nullptr},
        LineCase{"negative", u"STR-1 = Info", 0, nullptr},
        LineCase{"blanksAroundIndex", u"STR 12 = Info", 12, u"Info"},
        LineCase{"wordAfterIndex", u"STR12 x = Info", 12, nullptr},
        LineCase{"noEquals", u"STR12 Info", 12, nullptr},
        LineCase{"leadingControlsTrimmed", u"\t  STR12 = Info \t", 12, u"Info"},
        LineCase{"onlyPilcrow", u"STR12 = \u00b6", 12, u""},
        LineCase{"twoPilcrowsThenLetter", u"STR12 = \u00b6\u00b6A", 12, u""},
        LineCase{"letterPilcrowLetter", u"STR12 = A\u00b6B", 12, u"A"},
        LineCase{"emptyAfterComment", u"STR5 = /#/ note", 5, u""},
        LineCase{"laterLineWins", u"STR12 = One\r\nSTR12 = Two", 12, u"Two"},
        LineCase{"valueKeepsInnerEquals", u"STR12 = a = b", 12, u"a = b"},
        LineCase{"hexIndexIsNotDecimal", u"STR$C = Info", 12, nullptr}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

TEST(LanguageFile, ByteOrderMarksSelectTheEncoding)
{
    // The é and € must come back the same from four encodings: UTF-8 with its mark, UTF-16 in both
    // byte orders with their marks, and single bytes with no mark.
    const QString text = QStringLiteral("STR12 = Caf\u00e9 \u20ac\r\n");
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Each code unit is split into its low and high byte. Every character here fits in one
        // unit.
        utf16le.append(char(u & 0xFF)).append(char(u >> 8));
        utf16be.append(char(u >> 8)).append(char(u & 0xFF));
    }
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    const QByteArray cp1252("STR12 = Caf\xE9 \x80\r\n");
    for (const QByteArray &bytes : {utf8, utf16le, utf16be, cp1252}) {
        // A fresh folder each round ensures the file being read is the one written for this
        // encoding.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Italiano.lng"));
        ASSERT_TRUE(testsupport::writeAll(path, bytes));
        StringTable t;
        t.applyLanguageFile(path);
        EXPECT_EQ(t.text(12), QStringLiteral("Caf\u00e9 \u20ac"));
    }
}

TEST(LanguageFile, LoadStartsFromBuiltInsAndFallsBackToEnglish)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath(QStringLiteral("Deutsch.lng")), "STR12 = Hinweis\nSTR13 = Optionen\n");
    testsupport::writeAll(dir.filePath(QStringLiteral("Francais.lng")), "STR12 = Info FR\n");

    StringTable t;
    QString name = QStringLiteral("Deutsch");
    // name is passed by reference because loadLanguage may rewrite it.
    t.loadLanguage(dir.path(), name);
    EXPECT_EQ(name, QStringLiteral("Deutsch"));
    EXPECT_EQ(t.text(13), QStringLiteral("Optionen"));

    // A new language starts again from the built-in texts.
    name = QStringLiteral("Francais");
    // Entry 13 goes back to "Options" even though Francais.lng has no STR13: the table is reset to
    // the built-ins rather than layered on top of Deutsch.
    t.loadLanguage(dir.path(), name);
    EXPECT_EQ(t.text(12), QStringLiteral("Info FR"));
    EXPECT_EQ(t.text(13), QStringLiteral("Options"));

    // Missing file: the name becomes English; without English.lng the built-ins stay.
    name = QStringLiteral("Klingon");
    // Klingon.lng does not exist, so name becomes English; with no English.lng either, entry 12
    // shows its built-in text.
    t.loadLanguage(dir.path(), name);
    EXPECT_EQ(name, QStringLiteral("English"));
    EXPECT_EQ(t.text(12), QStringLiteral("Information"));

    testsupport::writeAll(dir.filePath(QStringLiteral("English.lng")), "STR12 = About\n");
    name = QStringLiteral("Klingon");
    // Now that English.lng exists, the fallback reads it.
    t.loadLanguage(dir.path(), name);
    EXPECT_EQ(t.text(12), QStringLiteral("About"));
}

} // namespace
