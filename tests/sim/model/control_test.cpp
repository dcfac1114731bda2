// The control lines: answers, and nothing changed by a wrong line.
#include "sim/Control.h"

#include <gtest/gtest.h>

namespace {

using sim::Area;

// Areas of 8 input and 4 output bytes; the trap callback accepts only object 2, recording it in
// traps, and for any other number writes the error and returns false.
struct Fixture
{
    // Declared before control, so the areas exist when control is built from them.
    sim::DataAreas areas{8, 4};
    QList<int> traps;
    sim::Control control{areas, [this](int k, QString *error) {
                             if (k != 2) {
                                 *error = QStringLiteral("no read object %1").arg(k);
                                 return false;
                             }
                             traps.append(k);
                             return true;
                         }};

    QString answer(const QString &line)
    {
        const auto r = control.execute(line);
        // Empty when the line gave no answer lines, as an empty line does.
        return r.lines.isEmpty() ? QString() : r.lines.first().text;
    }
};

TEST(ControlLines, SetGetAndTrapAnswerAsDocumented)
{
    Fixture f;
    // Bytes may be split by spaces or run together in pairs, in either case; the offset may be
    // hex. The writes at 1 and 3 give input 00 01 a0 ff 00, shown in lower case.
    EXPECT_EQ(f.answer(QStringLiteral("set input 1 01 A0")), QStringLiteral("ok"));
    EXPECT_EQ(f.answer(QStringLiteral("set input 0x3 ff00")), QStringLiteral("ok"));
    EXPECT_EQ(f.answer(QStringLiteral("get input 0 5")), QStringLiteral("input 0: 00 01 a0 ff 00"));
    // Leading, trailing and repeated whitespace, tabs included, is passed over.
    EXPECT_EQ(f.answer(QStringLiteral("  set   output 3 7\t")), QStringLiteral("ok"));
    EXPECT_EQ(f.answer(QStringLiteral("get output 2 2")), QStringLiteral("output 2: 00 07"));
    EXPECT_EQ(f.answer(QStringLiteral("trap 2")), QStringLiteral("ok"));
    EXPECT_EQ(f.traps, QList<int>{2});
    EXPECT_TRUE(f.control.execute(QStringLiteral("quit")).quit);
    EXPECT_TRUE(f.control.execute(QString()).lines.isEmpty());
    const auto get = f.control.execute(QStringLiteral("get input 1 2")).lines.first().json;
    EXPECT_EQ(get.value(QStringLiteral("bytes")).toString(), QStringLiteral("01 a0"));
    EXPECT_EQ(get.value(QStringLiteral("offset")).toInt(), 1);
}

TEST(ControlLines, AWrongLineAnswersAnErrorAndChangesNothing)
{
    // Each line runs on a fresh fixture, and after it both areas must still be all zero and no
    // trap recorded, so a line that fails part way must not have written anything.
    const char *lines[] = {
        "set input 7 01 02",    // past the end
        "set output 4 01",      // past the end
        "set input 0 0g",       // not hex
        "set input 0 012",      // odd digits run together
        "set input -1 01",      // negative offset
        "set inputs 0 01",      // no such area
        "set input 0",          // no bytes
        "get input 6 3",        // past the end
        "get input 0 0",        // nothing to read
        "get input 0",          // no count
        "trap 1",               // refused by the agent
        "trap x",
        "quit now",
        "frobnicate",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        Fixture f;
        const auto r = f.control.execute(QLatin1String(line));
        ASSERT_EQ(r.lines.size(), 1);
        EXPECT_TRUE(r.lines.first().text.startsWith(QStringLiteral("error: "))) << r.lines.first().text.toStdString();
        EXPECT_TRUE(r.lines.first().json.contains(QStringLiteral("error")));
        EXPECT_FALSE(r.quit);
        EXPECT_EQ(f.areas.bytes(Area::Input), QByteArray(8, '\0'));
        EXPECT_EQ(f.areas.bytes(Area::Output), QByteArray(4, '\0'));
        EXPECT_TRUE(f.traps.isEmpty());
    }
}

} // namespace
