// Every check of the five CANopen tables, in order, with its boundaries.
#include "core/canopen/CanopenTables.h"
#include "core/tables/TableFile.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

namespace {

// A changed cell: its column in the row and the text put there.
struct Cell
{
    int column;
    const char *text;
};

struct CheckCase
{
    const char *name;
    int list;             // grid of the row under test
    int row;              // rows before it hold the valid row
    QList<Cell> cells;    // changes to the valid row
    int message;          // string index of the expected failure; 0: passes
    int column;           // failing column
    const char *bound;    // text after the message (address checks)
    // The sizes passed to check. Rows that leave this at its default expect 1439 as the address
    // bound.
    DataSizes sizes = {};
};

// Fills every grid's rows 1.. with the valid row of that grid, applies the
// case's changes to its row and runs the table's check.
void runCases(const TableSchema &schema, const QList<QStringList> &validRows, const QList<CheckCase> &cases)
{
    const StringTable strings;
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new table, so no case sees another case's changes.
        TableFile table(schema);
        for (int li = 0; li < table.gridCount(); ++li) {
            // The grid under test gets c.row valid rows and every other grid gets one, so any
            // failure can only come from the case's changes.
            const int rows = li == c.list ? c.row : 1;
            for (int r = 1; r <= rows; ++r)
                table.grid(li).setRowTexts(r, validRows.at(li));
        }
        // The changes go to the last valid row, which is the row the failure must name.
        for (const Cell &cell : c.cells)
            table.grid(c.list).setText(c.row, cell.column, QString::fromLatin1(cell.text));
        const std::optional<CheckFailure> f = table.check(strings, c.sizes);
        // Message 0 means the row must pass.
        if (c.message == 0) {
            EXPECT_FALSE(f.has_value()) << (f ? f->message.toStdString() : std::string());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        // The expected text joins the table's error-row text, the row number within its grid, the
        // message text and, for address checks only, the bound.
        const QString expected = strings.text(schema.errorRow) + QString::number(c.row) + strings.text(c.message) +
                                 QString::fromLatin1(c.bound);
        EXPECT_EQ(f->message, expected);
        EXPECT_EQ(f->list, c.list);
        EXPECT_EQ(f->row, c.row);
        EXPECT_EQ(f->column, c.column);
    }
}

// Input size 1439 and output size 100. Cells checked against these sizes get bounds of 1438 and
// 99, as the rows that use kSmallOut show.
const DataSizes kSmallOut{1439, 100};

TEST(CanopenChecks, SdoServer)
{
    const QStringList valid{"0x2000", "1", "4", "0", "1", "2", "3", "Speed"};
    // The index must lie in 0x2000..0x7FFF (529) and outside 0x7000..0x701D and 0x7050..0x706D
    // (530); the values on either side of each edge are tried, and '$706D' shows that the $ prefix
    // is read. An unreadable index such as '8192 ' fails the range check. Sizes 1, 2 and 4 pass,
    // and only the first size addresses are checked. Grid 0 is bounded by the input size and grid
    // 1 by the output size. A row whose index is blank after trimming ends the table, so the junk
    // after it is never checked.
    runCases(canopen::sdoServerSchema(), {valid, valid},
             {
                 {"valid rows pass", 0, 3, {}, 0, 0, ""},
                 {"index 0x1FFF", 0, 1, {{1, "0x1FFF"}}, 529, 1, ""},
                 {"index 0x8000", 0, 1, {{1, "0x8000"}}, 529, 1, ""},
                 {"index 8192", 0, 1, {{1, "8192"}}, 0, 0, ""},
                 {"index 0x7FFF", 0, 1, {{1, "0x7FFF"}}, 0, 0, ""},
                 {"index 0x6FFF", 0, 1, {{1, "0x6FFF"}}, 0, 0, ""},
                 {"index 0x7000", 0, 2, {{1, "0x7000"}}, 530, 1, ""},
                 {"index 0x701D", 0, 1, {{1, "0x701D"}}, 530, 1, ""},
                 {"index 0x701E", 0, 1, {{1, "0x701E"}}, 0, 0, ""},
                 {"index 0x704F", 0, 1, {{1, "0x704F"}}, 0, 0, ""},
                 {"index 0x7050", 0, 1, {{1, "0x7050"}}, 530, 1, ""},
                 {"index 0x706D", 0, 1, {{1, "$706D"}}, 530, 1, ""},
                 {"index 0x706E", 0, 1, {{1, "0x706E"}}, 0, 0, ""},
                 {"index with a trailing blank", 0, 1, {{1, "8192 "}}, 529, 1, ""},
                 {"sub-index 256", 0, 1, {{2, "256"}}, 531, 2, ""},
                 {"sub-index 0xFF", 0, 1, {{2, "0xFF"}}, 0, 0, ""},
                 {"sub-index empty", 0, 1, {{2, ""}}, 531, 2, ""},
                 {"size 3 with valid addresses", 0, 1, {{3, "3"}}, 532, 3, ""},
                 {"size 0", 0, 1, {{3, "0"}}, 532, 3, ""},
                 {"address 1 at the default bound", 0, 1, {{4, "1439"}}, 0, 0, ""},
                 {"address 1 past the default bound", 0, 1, {{4, "1440"}}, 533, 4, "1439"},
                 {"address 1 negative", 0, 1, {{4, "-1"}}, 533, 4, "1439"},
                 {"input size 1439: 1438 passes", 0, 1, {{4, "1438"}}, 0, 0, "", {1439, 1439}},
                 {"input size 1439: 1439 fails", 0, 1, {{4, "1439"}}, 533, 4, "1438", {1439, 1439}},
                 {"size 1: addresses 2-4 unchecked", 0, 1, {{3, "1"}, {5, "x"}, {6, "y"}, {7, "z"}}, 0, 0, ""},
                 {"size 2: address 2 checked", 0, 1, {{3, "2"}, {5, "1440"}}, 534, 5, "1439"},
                 {"size 2: addresses 3-4 unchecked", 0, 1, {{3, "2"}, {6, "x"}, {7, "y"}}, 0, 0, ""},
                 {"size 4: address 3", 0, 1, {{6, ""}}, 535, 6, "1439"},
                 {"size 4: address 4", 0, 1, {{7, "0x5A0"}}, 536, 7, "1439"},
                 {"write grid: reserved index, row counted in its grid", 1, 2, {{1, "0x706D"}}, 538, 1, ""},
                 {"write grid: index range", 1, 1, {{1, "0x8000"}}, 537, 1, ""},
                 {"write grid: sub-index", 1, 1, {{2, "x"}}, 539, 2, ""},
                 {"write grid: size", 1, 1, {{3, "8"}}, 540, 3, ""},
                 {"write grid bounded by the output size", 1, 1, {{4, "100"}}, 541, 4, "99", kSmallOut},
                 {"write grid: address 2", 1, 1, {{5, "100"}}, 542, 5, "99", kSmallOut},
                 {"write grid: address 3", 1, 1, {{6, "100"}}, 543, 6, "99", kSmallOut},
                 {"write grid: address 4", 1, 1, {{7, "100"}}, 544, 7, "99", kSmallOut},
                 {"read grid keeps the input bound", 0, 1, {{4, "1438"}}, 0, 0, "", kSmallOut},
                 {"a blank key ends the table", 0, 2, {{1, " \t"}, {2, "junk"}}, 0, 0, ""},
             });
}

TEST(CanopenChecks, SdoClient)
{
    const QStringList read{"1", "0x1000", "0", "4", "1", "0", "1", "2", "3", "m"};
    const QStringList write{"127", "0xFFFF", "255", "4", "0", "Y", "0", "1", "2", "3", "m"};
    // Device 1..127, index 0x1000..0xFFFF, sub-index 0..255. The read poll time must lie in
    // 1..100000000, while the write poll time accepts 0 and refuses -1. Read address 1 is bounded
    // by the output size and write address 1 by the input size, so kSmallOut gives 99 and 1438.
    // Sizes 1 and 2 leave the higher addresses unchecked, and the write grid's column 6 is never
    // checked.
    runCases(canopen::sdoClientSchema(), {read, write},
             {
                 {"valid rows pass", 1, 2, {}, 0, 0, ""},
                 {"device 0", 0, 1, {{1, "0"}}, 483, 1, ""},
                 {"device 128", 0, 1, {{1, "128"}}, 483, 1, ""},
                 {"device 127", 0, 1, {{1, "127"}}, 0, 0, ""},
                 {"index 0x0FFF", 0, 1, {{2, "0x0FFF"}}, 484, 2, ""},
                 {"index 0xFFFF", 0, 1, {{2, "0xFFFF"}}, 0, 0, ""},
                 {"index 0x10000", 0, 1, {{2, "0x10000"}}, 484, 2, ""},
                 {"sub-index 256", 0, 1, {{3, "256"}}, 485, 3, ""},
                 {"size 3", 0, 1, {{4, "3"}}, 486, 4, ""},
                 {"read poll time 0", 0, 1, {{5, "0"}}, 487, 5, ""},
                 {"read poll time 100000000", 0, 1, {{5, "100000000"}}, 0, 0, ""},
                 {"read poll time 100000001", 0, 1, {{5, "100000001"}}, 487, 5, ""},
                 {"read address 1 bounded by the output size", 0, 1, {{6, "100"}}, 488, 6, "99", kSmallOut},
                 {"read address 1 at the output bound", 0, 1, {{6, "99"}}, 0, 0, "", kSmallOut},
                 {"read size 2: address 2", 0, 1, {{4, "2"}, {7, "-5"}}, 489, 7, "1439"},
                 {"read size 2: address 3 unchecked", 0, 1, {{4, "2"}, {8, "-5"}}, 0, 0, ""},
                 {"read address 3", 0, 1, {{8, "1440"}}, 490, 8, "1439"},
                 {"read address 4", 0, 1, {{9, "1440"}}, 491, 9, "1439"},
                 {"write device", 1, 3, {{1, "0"}}, 492, 1, ""},
                 {"write index", 1, 1, {{2, "0x0FFF"}}, 493, 2, ""},
                 {"write sub-index", 1, 1, {{3, "-1"}}, 494, 3, ""},
                 {"write size", 1, 1, {{4, "0"}}, 495, 4, ""},
                 {"write poll time 0 passes", 1, 1, {{5, "0"}}, 0, 0, ""},
                 {"write poll time -1", 1, 1, {{5, "-1"}}, 496, 5, ""},
                 {"write On Change is not checked", 1, 1, {{6, "whatever"}}, 0, 0, ""},
                 {"write address 1 bounded by the input size", 1, 1, {{7, "1438"}}, 0, 0, "", kSmallOut},
                 {"write address 1 past the input size", 1, 1, {{7, "1439"}}, 497, 7, "1438", kSmallOut},
                 {"write address 2", 1, 1, {{8, "1439"}}, 498, 8, "1438", kSmallOut},
                 {"write address 3", 1, 1, {{9, "1439"}}, 499, 9, "1438", kSmallOut},
                 {"write address 4", 1, 1, {{10, "1439"}}, 500, 10, "1438", kSmallOut},
                 {"write size 1: addresses 2-4 unchecked", 1, 1, {{4, "1"}, {8, "a"}, {9, "b"}, {10, "c"}}, 0, 0, ""},
             });
}

TEST(CanopenChecks, Pdo)
{
    const QStringList rx{"0x181", "Y", "8", "0", "1", "2", "3", "4", "5", "6", "7", "0", "m"};
    const QStringList tx{"0x201", "", "8", "0", "1", "2", "3", "4", "5", "6", "7", "100", "Y", "Y", "127", "m"};
    // COB-ID 0..0x7FF is accepted. A dimension of 1..8 is checked before any byte, even when a
    // byte holds 'x', and only the first dimension bytes are checked. Grid 0 bytes are bounded by
    // the output size and grid 1 bytes by the input size. The grid 0 time-out passes at 100000000
    // and fails above that or when empty. The grid 1 sync count of 128 fails only when column 14
    // is exactly 'Y', so 'y' and 'N' skip the check.
    runCases(canopen::pdoSchema(), {rx, tx},
             {
                 {"valid rows pass", 1, 2, {}, 0, 0, ""},
                 {"COB-ID 0", 0, 1, {{1, "0"}}, 0, 0, ""},
                 {"COB-ID 0x7FF", 0, 1, {{1, "0x7FF"}}, 0, 0, ""},
                 {"COB-ID 0x800", 0, 1, {{1, "0x800"}}, 428, 1, ""},
                 {"dimension 0 before any address", 0, 1, {{3, "0"}, {4, "x"}}, 429, 3, ""},
                 {"dimension 9", 0, 1, {{3, "9"}}, 429, 3, ""},
                 {"dimension 3: byte 3 checked", 0, 1, {{3, "3"}, {6, "1440"}}, 432, 6, "1439"},
                 {"dimension 3: bytes 4-8 unchecked", 0, 1, {{3, "3"}, {7, "x"}, {11, "y"}}, 0, 0, ""},
                 {"byte 1 bounded by the output size", 0, 1, {{4, "100"}}, 430, 4, "99", kSmallOut},
                 {"byte 2", 0, 1, {{5, "-1"}}, 431, 5, "1439"},
                 {"byte 4", 0, 1, {{7, "-1"}}, 433, 7, "1439"},
                 {"byte 5", 0, 1, {{8, "-1"}}, 434, 8, "1439"},
                 {"byte 6", 0, 1, {{9, "-1"}}, 435, 9, "1439"},
                 {"byte 7", 0, 1, {{10, "-1"}}, 436, 10, "1439"},
                 {"byte 8", 0, 1, {{11, "1440"}}, 437, 11, "1439"},
                 {"time-out 100000000", 0, 1, {{12, "100000000"}}, 0, 0, ""},
                 {"time-out 100000001", 0, 1, {{12, "100000001"}}, 438, 12, ""},
                 {"time-out empty", 0, 1, {{12, ""}}, 438, 12, ""},
                 {"transmit COB-ID", 1, 1, {{1, "2048"}}, 439, 1, ""},
                 {"transmit dimension", 1, 1, {{3, ""}}, 440, 3, ""},
                 {"transmit byte 1 bounded by the input size", 1, 1, {{4, "1439"}}, 441, 4, "1438", kSmallOut},
                 {"transmit byte 8", 1, 1, {{11, "1439"}}, 448, 11, "1438", kSmallOut},
                 {"transmit send time", 1, 1, {{12, "-1"}}, 449, 12, ""},
                 {"sync on, count 128", 1, 1, {{15, "128"}}, 2005, 15, ""},
                 {"sync on, count 0", 1, 1, {{15, "0"}}, 0, 0, ""},
                 {"sync off, count 128", 1, 1, {{14, "N"}, {15, "128"}}, 0, 0, ""},
                 {"sync lower-case y counts as off", 1, 1, {{14, "y"}, {15, "128"}}, 0, 0, ""},
                 {"On Change and Add ID are not checked", 1, 1, {{2, "?"}, {13, "?"}}, 0, 0, ""},
             });
}

TEST(CanopenChecks, NodeGuard)
{
    const QStringList valid{"1", "100", "3", "m"};
    // Node 1..127, guard time 1..0xFFFF, life time factor 1..255; all 32 valid rows pass.
    runCases(canopen::nodeGuardSchema(), {valid},
             {
                 {"valid rows pass", 0, 32, {}, 0, 0, ""},
                 {"node 0", 0, 1, {{1, "0"}}, 1712, 1, ""},
                 {"node 128", 0, 2, {{1, "128"}}, 1712, 1, ""},
                 {"node 127", 0, 1, {{1, "127"}}, 0, 0, ""},
                 {"guard time 0", 0, 1, {{2, "0"}}, 1713, 2, ""},
                 {"guard time 65536", 0, 1, {{2, "65536"}}, 1713, 2, ""},
                 {"guard time 0xFFFF", 0, 1, {{2, "0xFFFF"}}, 0, 0, ""},
                 {"guard time 1", 0, 1, {{2, "1"}}, 0, 0, ""},
                 {"life time factor 256", 0, 1, {{3, "256"}}, 1714, 3, ""},
                 {"life time factor 0", 0, 1, {{3, "0"}}, 1714, 3, ""},
                 {"life time factor 255", 0, 1, {{3, "255"}}, 0, 0, ""},
             });
}

// Shows the English text the user sees: row 3 of the write grid, where DataSizes{1440, 1439} sets
// the write bound to 1438. Changing the index to 0x7001 then brings the reserved-range message,
// with both ranges spelled out.
TEST(CanopenChecks, MessagesReadAsTheUserSeesThem)
{
    const StringTable strings;
    TableFile table(canopen::sdoServerSchema());
    const QStringList valid{"0x2000", "1", "4", "0", "1", "2", "3", ""};
    table.grid(1).setRowTexts(1, valid);
    table.grid(1).setRowTexts(2, valid);
    table.grid(1).setRowTexts(3, valid);
    table.grid(1).setText(3, 4, QStringLiteral("1439"));
    const auto f = table.check(strings, DataSizes{1440, 1439});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, QStringLiteral("Error row 3!! [SDO in Write] Address Byte1 must be between 0 and 1438"));
    table.grid(1).setText(3, 1, QStringLiteral("0x7001"));
    EXPECT_EQ(table.check(strings, DataSizes{})->message,
              QStringLiteral("Error row 3!! [SDO in Write] Index must be different from 0x7000 to 0x701D and from "
                             "0x7050 to 0x706D"));
}

// The restart table has no check, so even garbage passes. Every other table with no rows passes,
// even with sizes of 1.
TEST(CanopenChecks, RestartHasNoCheckAndEmptyTablesPass)
{
    const StringTable strings;
    TableFile restart(canopen::restartSchema());
    restart.grid(0).setText(1, 1, QStringLiteral("garbage"));
    EXPECT_FALSE(restart.check(strings, DataSizes{}));
    for (const TableSchema *s : {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(), &canopen::pdoSchema(),
                                 &canopen::nodeGuardSchema()}) {
        TableFile empty(*s);
        EXPECT_FALSE(empty.check(strings, DataSizes{1, 1})) << s->fileName.toStdString();
    }
}

} // namespace

namespace {

struct Step
{
    int message;     // expected failure
    int column;      // its column
    const char *fix; // text that mends the cell for the next step
};

// Starts from a row that fails every check and mends one cell after each
// failure: the failures must come in the table's order, then the row passes.
void walk(const TableSchema &schema, int list, const QStringList &badRow, const QList<Step> &steps,
          const DataSizes &sizes, const QString &bound)
{
    const StringTable strings;
    TableFile table(schema);
    // Only row 1 of the chosen grid is filled. The other grids stay empty, which passes, as the
    // test above shows.
    table.grid(list).setRowTexts(1, badRow);
    for (const Step &s : steps) {
        const auto f = table.check(strings, sizes);
        ASSERT_TRUE(f) << "expected string " << s.message;
        // Only address messages end with 'between 0 and ', and only those get the bound appended.
        const bool address = strings.text(s.message).endsWith(QStringLiteral("between 0 and "));
        EXPECT_EQ(f->message, strings.text(schema.errorRow) + QStringLiteral("1") + strings.text(s.message) +
                                  (address ? bound : QString()));
        EXPECT_EQ(f->list, list);
        EXPECT_EQ(f->column, s.column);
        // Mending the failing cell lets the next check reach the following rule. A fix can itself
        // cause the next failure, as 0x7000 does for the reserved range.
        table.grid(list).setText(1, s.column, QString::fromLatin1(s.fix));
    }
    // Once every step is mended, the row must pass.
    const auto last = table.check(strings, sizes);
    EXPECT_FALSE(last) << last->message.toStdString();
}

// Input size 200 and output size 100, which give bounds of 199 and 99.
const DataSizes kSizes{200, 100};

TEST(CanopenCheckOrder, SdoServer)
{
    const QStringList bad{"0x1FFF", "256", "3", "-1", "-1", "-1", "-1", ""};
    // In grid 0, 0x1FFF fails the range; its fix, 0x7000, then fails the reserved range, and
    // 0x2000 passes. The last address fix, 199, sits exactly on the input bound.
    walk(canopen::sdoServerSchema(), 0, bad,
         {{529, 1, "0x7000"}, {530, 1, "0x2000"}, {531, 2, "0"}, {532, 3, "4"}, {533, 4, "0"}, {534, 5, "0"},
          {535, 6, "0"}, {536, 7, "199"}},
         kSizes, QStringLiteral("199"));
    // The same bad row is run through grid 1, which uses messages 537..544 and the output bound of
    // 99.
    walk(canopen::sdoServerSchema(), 1, bad,
         {{537, 1, "0x7050"}, {538, 1, "0x2000"}, {539, 2, "0"}, {540, 3, "4"}, {541, 4, "0"}, {542, 5, "0"},
          {543, 6, "0"}, {544, 7, "99"}},
         kSizes, QStringLiteral("99"));
}

TEST(CanopenCheckOrder, SdoClient)
{
    // Grid 0 addresses end at the output bound of 99 and grid 1 addresses at the input bound of
    // 199. In the grid 1 walk, column 6 is skipped because it is never checked.
    walk(canopen::sdoClientSchema(), 0, {"0", "0", "-1", "3", "0", "-1", "-1", "-1", "-1", ""},
         {{483, 1, "1"}, {484, 2, "0x1000"}, {485, 3, "0"}, {486, 4, "4"}, {487, 5, "1"}, {488, 6, "0"},
          {489, 7, "0"}, {490, 8, "0"}, {491, 9, "99"}},
         kSizes, QStringLiteral("99"));
    walk(canopen::sdoClientSchema(), 1, {"0", "0", "-1", "3", "-1", "", "-1", "-1", "-1", "-1", ""},
         {{492, 1, "1"}, {493, 2, "0x1000"}, {494, 3, "0"}, {495, 4, "4"}, {496, 5, "0"}, {497, 7, "0"},
          {498, 8, "0"}, {499, 9, "0"}, {500, 10, "199"}},
         kSizes, QStringLiteral("199"));
}

TEST(CanopenCheckOrder, Pdo)
{
    // Step k for k = 1..8 expects message 429 + k at column 3 + k, so byte 1 gives 430 at column 4
    // and byte 8 gives 437 at column 11. The dimension is mended to 8 first so that all eight
    // bytes are checked.
    QList<Step> rx{{428, 1, "0"}, {429, 3, "8"}};
    for (int k = 1; k <= 8; ++k)
        rx.append({429 + k, 3 + k, "99"});
    rx.append({438, 12, "0"});
    walk(canopen::pdoSchema(), 0, {"-1", "", "9", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", ""}, rx, kSizes,
         QStringLiteral("99"));

    // Grid 1 follows the same pattern with 441..448. It then checks the send time (449) and,
    // because column 14 holds 'Y', the sync count (2005), where 128 fails and 127 passes.
    QList<Step> tx{{439, 1, "0x7FF"}, {440, 3, "8"}};
    for (int k = 1; k <= 8; ++k)
        tx.append({440 + k, 3 + k, "199"});
    tx.append({449, 12, "0"});
    tx.append({2005, 15, "127"});
    walk(canopen::pdoSchema(), 1,
         {"0x800", "", "0", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "", "Y", "128", ""}, tx, kSizes,
         QStringLiteral("199"));
}

TEST(CanopenCheckOrder, NodeGuard)
{
    // There are no address checks here, so the bound is empty; 65535 is the largest guard time
    // that passes.
    walk(canopen::nodeGuardSchema(), 0, {"128", "0", "0", ""}, {{1712, 1, "127"}, {1713, 2, "65535"}, {1714, 3, "255"}},
         kSizes, QString());
}

} // namespace
