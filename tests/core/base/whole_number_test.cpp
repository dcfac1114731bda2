/*
 * Checks readWholeNumber against a table of texts and the 32-bit value each must give, or nullopt
 * when the text is not a number, and checks that the systemTrim functions strip only blanks and
 * control characters. Each table row becomes one parameterized test, and PrintTo shows that row's
 * text when it fails.
 */
#include "core/base/Trim.h"
#include "core/base/WholeNumber.h"

#include <gtest/gtest.h>

namespace {

// expected is nullopt for texts that must be refused.
struct NumberCase
{
    const char16_t *text;
    std::optional<qint32> expected;
};

// GoogleTest calls this to print a parameter, so a failing row shows its text in quotes rather
// than raw bytes.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

class WholeNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(WholeNumberTest, ReadsByTheSystemRule)
{
    const NumberCase c = GetParam();
    EXPECT_EQ(readWholeNumber(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

// Accepted: leading zeros, leading spaces, a sign, and hex after $, x, X or 0x, up to the exact
// qint32 range. Refused: any trailing or inner blank, a leading tab, a bare sign or prefix,
// 0x80000000 (not wrapped to a negative) and non-ASCII digits. The minimum is written -2147483647
// - 1 because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeNumberTest,
    ::testing::Values(NumberCase{u"0", 0}, NumberCase{u"161", 161}, NumberCase{u"0161", 161},
                      NumberCase{u"  42", 42}, NumberCase{u"+7", 7}, NumberCase{u"-1", -1},
                      NumberCase{u"$1F", 31}, NumberCase{u"x10", 16}, NumberCase{u"X10", 16},
                      NumberCase{u"0x2000", 0x2000}, NumberCase{u"0XaBc", 0xABC}, NumberCase{u"-0x10", -16},
                      NumberCase{u"2147483647", 2147483647}, NumberCase{u"-2147483648", qint32(-2147483647 - 1)},
                      NumberCase{u"0x7FFFFFFF", 2147483647},
                      // not numbers
                      NumberCase{u"", std::nullopt}, NumberCase{u"   ", std::nullopt}, NumberCase{u"16 ", std::nullopt},
                      NumberCase{u"1 6", std::nullopt}, NumberCase{u"\t5", std::nullopt}, NumberCase{u"-", std::nullopt},
                      NumberCase{u"$", std::nullopt}, NumberCase{u"0x", std::nullopt}, NumberCase{u"12a", std::nullopt},
                      NumberCase{u"0x1G", std::nullopt}, NumberCase{u"2147483648", std::nullopt},
                      NumberCase{u"-2147483649", std::nullopt}, NumberCase{u"0x80000000", std::nullopt},
                      NumberCase{u"1.5", std::nullopt}, NumberCase{u"+-1", std::nullopt},
                      NumberCase{u"\u0661", std::nullopt}));

// Spaces, tab, CR, LF and other control characters are removed from the ends, but U+00A0 stays. An
// all-blank text gives an empty QString, and the Left and Right forms strip only their own end.
TEST(Trim, RemovesBlanksAndControlCharactersOnly)
{
    EXPECT_EQ(systemTrim(u" \t\r\n abc \x01\x1f"), QStringLiteral("abc"));
    EXPECT_EQ(systemTrim(u"\u00a0abc\u00a0"), QStringLiteral("\u00a0abc\u00a0")); // no-break space stays
    EXPECT_EQ(systemTrim(u"   "), QString());
    EXPECT_EQ(systemTrimLeft(u"  a "), QStringLiteral("a "));
    EXPECT_EQ(systemTrimRight(u"  a "), QStringLiteral("  a"));
}

} // namespace
