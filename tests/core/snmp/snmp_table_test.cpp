/*
 * Tests the SNMP trap table. Controllo_dati checks the read grid and then the write grid row by
 * row, stopping at the first failing cell, and only when every row passes does it check that
 * descriptions differ among enabled rows. A row failure reads as text 1060, the 1-based row number
 * and the check's own text, which rowError rebuilds. Other tests cover usedRowCount,
 * Index_Row_Build numbering, and serialize, save and load, which must give exact bytes and fill
 * absent attributes with defaults.
 */
#include "TestSupport.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace snmp;

namespace {

// One default StringTable shared by every test, built on first use as a function-local static; the
// same texts serve the code under test and the expected messages.
const StringTable &strings()
{
    static const StringTable table; // built-in English texts
    return table;
}

using Cells = std::vector<std::pair<int, const char *>>;

// Overwrites only the listed columns, in list order, and leaves every other cell as it was, so
// callers can lay changes over a row filled before.
void setCells(Row &row, const Cells &cells)
{
    for (const auto &[column, text] : cells)
        row[column] = QString::fromUtf8(text);
}

// A read row that passes every check.
void fillRead(Row &row, const char *description)
{
    // OnTimer is N so the empty Time passes. The caller's description must pass the description
    // check too, as lowercase-led names like "first" do.
    setCells(row, {{rd::Enable, "Y"},       {rd::CommunityName, "public"}, {rd::Type, "Int"},
                   {rd::OnChange, "N"},     {rd::OnCommand, "N"},          {rd::OnTimer, "N"},
                   {rd::Time, ""},          {rd::Position, "10"},          {rd::StartBit, "0"},
                   {rd::NumBits, "16"},     {rd::Description, description}, {rd::IpAddress, "10.0.0.1"},
                   {rd::Conversion, "None"}, {rd::Mnemonic, ""}});
}

// A write row that passes every check.
void fillWrite(Row &row, const char *description)
{
    // Sets no On flags, Time or IP_Address, matching the attributes a serialized write row
    // carries.
    setCells(row, {{wr::Enable, "Y"},
                   {wr::CommunityName, "private"},
                   {wr::Type, "Int"},
                   {wr::Position, "20"},
                   {wr::StartBit, "0"},
                   {wr::NumBits, "8"},
                   {wr::Description, description},
                   {wr::Conversion, "None"},
                   {wr::Mnemonic, ""}});
}

// Builds the message expected for a row failure; for example rowError(3, 1076) is text(1060), then
// "3", then text(1076).
QString rowError(int row, int message)
{
    return strings().text(1060) + QString::number(row) + strings().text(message);
}

// One row to check: message 0 means the row must pass; otherwise message is the string-table text
// of the expected failure and column is the cell it must point at.
struct RowCase
{
    Cells cells;    // changes to a valid row
    int message;    // 0: the row passes
    int column = 0; // column of the failing cell
};

// Puts the case's row at row 3 of `grid`, below two valid rows, and checks.
std::optional<CheckFailure> checkRowCase(Grid grid, const RowCase &c)
{
    // Two valid rows come first so the case row is reported as row 3. The three descriptions
    // differ, so the uniqueness check cannot fire on valid cases. The overrides are laid over the
    // third row after it has been filled.
    Table t = resetTable();
    if (grid == Grid::Read) {
        fillRead(t.read[0], "first");
        fillRead(t.read[1], "second");
        fillRead(t.read[2], "third");
        setCells(t.read[2], c.cells);
    } else {
        fillWrite(t.write[0], "first");
        fillWrite(t.write[1], "second");
        fillWrite(t.write[2], "third");
        setCells(t.write[2], c.cells);
    }
    return Controllo_dati(t, strings());
}

void runRowCases(Grid grid, const std::vector<RowCase> &cases)
{
    // Each case gets a fresh table, and SCOPED_TRACE adds its index to any failure output.
    for (size_t i = 0; i < cases.size(); ++i) {
        const RowCase &c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        const std::optional<CheckFailure> f = checkRowCase(grid, c);
        if (c.message == 0) {
            // The streamed message is evaluated only when the expectation fails, which is when f
            // holds a failure.
            EXPECT_FALSE(f.has_value()) << f->message.toStdString();
            continue;
        }
        // ASSERT_TRUE returns from this helper on failure, so once a case unexpectedly passes, the
        // remaining cases do not run.
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->message, rowError(3, c.message));
        EXPECT_EQ(f->grid, grid);
        EXPECT_EQ(f->row, 3);
        EXPECT_EQ(f->column, c.column);
    }
}

TEST(SnmpCheck, ReadRowsInCheckOrder)
{
    using namespace rd;
    // Cases follow the check order, and a case with two bad cells shows which check comes first: a
    // bad community name with an empty Type is reported on CommunityName. Time is checked only
    // when On_Timer is Y in either case, runs from 1 to 1000000000, and takes hex but no trailing
    // blank. Int takes 1 to 64 bits whatever the case of its name, String at most 16, and Float
    // fails at 32. A description starts lowercase, with letters and digits only. An IP address
    // needs four decimal parts from 0 to 255.
    runRowCases(Grid::Read, {
        {{}, 0},
        // 1 community name: letters and digits only
        {{{CommunityName, "pub lic"}}, 1076, CommunityName},
        {{{CommunityName, "pub_lic"}}, 1076, CommunityName},
        {{{CommunityName, "Public2"}}, 0},
        {{{CommunityName, "publ\xc3\xa8"}}, 1076, CommunityName},
        {{{CommunityName, "pub lic"}, {Type, ""}}, 1076, CommunityName},
        // 2 type
        {{{Type, ""}}, 1061, Type},
        {{{Type, "  "}}, 1061, Type},
        {{{Type, ""}, {Position, ""}}, 1061, Type},
        // 3 time only with On Timer
        {{{OnTimer, "N"}, {Time, ""}}, 0},
        {{{OnTimer, "Y"}, {Time, "0"}}, 1062, Time},
        {{{OnTimer, "y"}, {Time, ""}}, 1062, Time},
        {{{OnTimer, "Y"}, {Time, "1"}}, 0},
        {{{OnTimer, "Y"}, {Time, "1000000000"}}, 0},
        {{{OnTimer, "Y"}, {Time, "1000000001"}}, 1062, Time},
        {{{OnTimer, "Y"}, {Time, "0x3E8"}}, 0},
        {{{OnTimer, "Y"}, {Time, "100 "}}, 1062, Time},
        {{{OnTimer, "Y"}, {Time, "0"}, {Position, ""}}, 1062, Time},
        // 4 position, 5 start bit
        {{{Position, ""}}, 1063, Position},
        {{{Position, " "}, {StartBit, ""}}, 1063, Position},
        {{{StartBit, ""}}, 1064, StartBit},
        {{{StartBit, "7"}}, 0},
        // 6 start bit of a String row
        {{{Type, "String"}, {StartBit, "3"}}, 1065, StartBit},
        {{{Type, "String"}, {StartBit, "0"}, {NumBits, "4"}}, 0},
        // 7 bits for Int (any case), bytes for every other type
        {{{NumBits, "64"}}, 0},
        {{{NumBits, "65"}}, 1066, NumBits},
        {{{NumBits, "0"}}, 1066, NumBits},
        {{{NumBits, ""}}, 1066, NumBits},
        {{{NumBits, "16 "}}, 1066, NumBits},
        {{{Type, "int"}, {NumBits, "64"}}, 0},
        {{{Type, "String"}, {NumBits, "16"}}, 0},
        {{{Type, "String"}, {NumBits, "17"}}, 1067, NumBits},
        {{{Type, "Float"}, {NumBits, "32"}}, 1067, NumBits},
        {{{NumBits, "65"}, {Description, "Temp1"}}, 1066, NumBits},
        // 8 description
        {{{Description, "Temp1"}}, 1077, Description},
        {{{Description, "temp1"}}, 0},
        {{{Description, "temp_1"}}, 1077, Description},
        {{{Description, "1temp"}}, 1077, Description},
        {{{Description, "tempAB9"}}, 0},
        {{{Description, "Temp1"}, {IpAddress, ""}}, 1077, Description},
        // 10 trap destination
        {{{IpAddress, "192.168.1"}}, 1068, IpAddress},
        {{{IpAddress, "192.168.1.256"}}, 1068, IpAddress},
        {{{IpAddress, "192.168.1.255"}}, 0},
        {{{IpAddress, "0.0.0.0"}}, 0},
        {{{IpAddress, ""}}, 1068, IpAddress},
        {{{IpAddress, "1.2.3.4.5"}}, 1068, IpAddress},
        {{{IpAddress, "10.0..1"}}, 1068, IpAddress},
        {{{IpAddress, "10.0.0.1 "}}, 1068, IpAddress},
        {{{IpAddress, "10.0.0.-1"}}, 1068, IpAddress},
        {{{IpAddress, "10.0.0.0x1"}}, 1068, IpAddress},
        {{{IpAddress, "10.0.0.1"}, {Conversion, ""}}, 1085, Conversion},
        {{{IpAddress, "1.2.3"}, {Conversion, ""}}, 1068, IpAddress},
        // 11 conversion
        {{{Conversion, " "}}, 1085, Conversion},
        {{{Conversion, "Int * 1000"}}, 0},
    });
}

TEST(SnmpCheck, WriteRowsInCheckOrder)
{
    using namespace wr;
    // The write grid has its own message numbers but the same order of checks. Here "-1" bits
    // fails while "$40" passes, and a bad description is reported before an empty Conversion.
    runRowCases(Grid::Write, {
        {{}, 0},
        {{{CommunityName, "pri-vate"}}, 1078, CommunityName},
        {{{CommunityName, "pri vate"}, {Type, ""}}, 1078, CommunityName},
        {{{Type, " "}}, 1069, Type},
        {{{Type, ""}, {Position, ""}}, 1069, Type},
        {{{Position, ""}}, 1070, Position},
        {{{Position, ""}, {StartBit, ""}}, 1070, Position},
        {{{StartBit, ""}}, 1071, StartBit},
        {{{Type, "String"}, {StartBit, "1"}}, 1072, StartBit},
        {{{Type, "String"}, {StartBit, "0"}, {NumBits, "16"}}, 0},
        {{{Type, "String"}, {NumBits, "17"}}, 1074, NumBits},
        {{{Type, "INT"}, {NumBits, "64"}}, 0},
        {{{NumBits, "65"}}, 1073, NumBits},
        {{{NumBits, "-1"}}, 1073, NumBits},
        {{{NumBits, "$40"}}, 0},
        {{{NumBits, "65"}, {Description, "Temp1"}}, 1073, NumBits},
        {{{Description, "Temp1"}}, 1079, Description},
        {{{Description, "temp1"}}, 0},
        {{{Description, "temp_1"}}, 1079, Description},
        {{{Description, "temp_1"}, {Conversion, ""}}, 1079, Description},
        {{{Conversion, ""}}, 1086, Conversion},
        {{{Conversion, "Float / 10"}}, 0},
    });
}

// Treats both grids as one set of names, checked only after every row check has passed.
TEST(SnmpCheck, DescriptionsDifferAcrossBothGridsAmongEnabledRows)
{
    Table t = resetTable();
    fillRead(t.read[0], "temp1");
    fillRead(t.read[1], "temp2");
    fillWrite(t.write[0], "tempa");
    fillWrite(t.write[1], "tempA"); // case counts: different
    EXPECT_FALSE(Controllo_dati(t, strings()).has_value());

    // The same name in the write grid: no row prefix, the later row is shown.
    Table dup = t;
    // Write row 2 now repeats read row 2's temp2. The read grid comes first, so the write row is
    // the later one and is reported as grid Write, row 2.
    dup.write[1][wr::Description] = QStringLiteral("temp2");
    std::optional<CheckFailure> f = Controllo_dati(dup, strings());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->message, QStringLiteral("Error!! The Descriptions must be all differents"));
    EXPECT_EQ(f->grid, Grid::Write);
    EXPECT_EQ(f->row, 2);
    EXPECT_EQ(f->column, int(wr::Description));

    // A disabled duplicate is not counted.
    Table disabled = dup;
    disabled.write[1][wr::Enable] = QStringLiteral("N");
    EXPECT_FALSE(Controllo_dati(disabled, strings()).has_value());

    // Two enabled rows without description are two equal descriptions.
    Table empty = t;
    // Row checks let an empty description through, so the empty descriptions of read row 1 and
    // write row 1 reach the uniqueness test as two equal names.
    empty.read[0][rd::Description].clear();
    empty.write[0][wr::Description].clear();
    f = Controllo_dati(empty, strings());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->message, strings().text(1080));

    // A row failure anywhere comes before the description test.
    Table both = dup;
    // Write row 1 loses its Type while the duplicate from dup remains, and the row failure is the
    // one reported.
    both.write[0][wr::Type].clear();
    f = Controllo_dati(both, strings());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->message, rowError(1, 1069));
}

TEST(SnmpCheck, ReadGridIsCheckedBeforeWriteGridAndRowsCountPerGrid)
{
    Table t = resetTable();
    fillRead(t.read[0], "a");
    fillRead(t.read[1], "b");
    fillWrite(t.write[0], "c");
    // Only write row 1 fails; its number counts from 1 within the write grid, although two read
    // rows precede it.
    t.write[0][wr::Position].clear();
    std::optional<CheckFailure> f = Controllo_dati(t, strings());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->message, rowError(1, 1070));
    EXPECT_EQ(f->grid, Grid::Write);

    // Once a read row fails as well, the read grid's failure is the one reported, even though the
    // write row still fails.
    t.read[1][rd::Position].clear();
    f = Controllo_dati(t, strings());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->message, rowError(2, 1063));
    EXPECT_EQ(f->grid, Grid::Read);
}

TEST(SnmpCheck, DisabledRowsAreSkippedButSaved)
{
    Table t = resetTable();
    fillRead(t.read[0], "temp1");
    // Both N and n disable a row. The read row with no Type and the write row with a bad community
    // name would each fail a check if they were enabled.
    setCells(t.read[1], {{rd::Enable, "N"}, {rd::CommunityName, "public"}}); // empty Type
    setCells(t.write[0], {{wr::Enable, "n"}, {wr::CommunityName, "bad name!"}});
    EXPECT_FALSE(Controllo_dati(t, strings()).has_value());

    // serialize still writes the disabled rows with all their cells, including an empty Type
    // attribute.
    const QByteArray bytes = serialize(t);
    pugi::xml_document doc;
    xml::parse(doc, bytes, QStringLiteral("x"));
    const pugi::xml_node second = xml::child(xml::child(xml::root(doc), "SNMP_Trap_Read"), "row").next_sibling();
    EXPECT_EQ(xml::attribute(second, "Enable"), QStringLiteral("N"));
    EXPECT_EQ(xml::attribute(second, "Type"), QString());
    const pugi::xml_node w = xml::child(xml::child(xml::root(doc), "SNMP_Trap_Write"), "row");
    EXPECT_EQ(xml::attribute(w, "Community_Name"), QStringLiteral("bad name!"));
}

TEST(SnmpCheck, FirstEmptyCommunityNameEndsTheTable)
{
    Table t = resetTable();
    fillRead(t.read[0], "a");
    fillRead(t.read[1], "b");
    fillRead(t.read[2], "c");
    // Row 4 is empty (its reset "Y" is not data); row 5 would fail every test.
    setCells(t.read[4], {{rd::CommunityName, "x y"}, {rd::Description, "a"}});
    fillWrite(t.write[0], "d");
    t.write[1][wr::CommunityName] = QStringLiteral("  "); // blanks end it as well
    setCells(t.write[2], {{wr::CommunityName, "z"}, {wr::Type, ""}});

    // Read row 4 has an empty community name and ends the grid at 3 rows, so row 5 is neither
    // checked nor saved. In the write grid, the blank name of row 2 leaves one row.
    EXPECT_EQ(usedRowCount(t.read), 3);
    EXPECT_EQ(usedRowCount(t.write), 1);
    EXPECT_FALSE(Controllo_dati(t, strings()).has_value());

    pugi::xml_document doc;
    xml::parse(doc, serialize(t), QStringLiteral("x"));
    const pugi::xml_node root = xml::root(doc);
    auto count = [](pugi::xml_node list) {
        int n = 0;
        for (pugi::xml_node r = list.first_child(); r; r = r.next_sibling())
            ++n;
        return n;
    };
    EXPECT_EQ(count(xml::child(root, "SNMP_Trap_Read")), 3);
    EXPECT_EQ(count(xml::child(root, "SNMP_Trap_Write")), 1);

    // A first row without community name: an empty table, which passes.
    Table none = resetTable();
    setCells(none.read[1], {{rd::CommunityName, "x y"}});
    EXPECT_FALSE(Controllo_dati(none, strings()).has_value());
}

TEST(SnmpTable, RunningNumbersCountEnabledRows)
{
    Rows rows = resetRows(Grid::Read);
    EXPECT_EQ(rows[0][0], QStringLiteral("1"));
    EXPECT_EQ(rows[255][0], QStringLiteral("256"));

    // Disabling row 2 blanks its number and moves every later number down by one, so the last row
    // becomes 255.
    rows[1][rd::Enable] = QStringLiteral("N");
    Index_Row_Build(rows);
    EXPECT_EQ((QStringList{rows[0][0], rows[1][0], rows[2][0]}), (QStringList{"1", "", "2"}));
    EXPECT_EQ(rows[255][0], QStringLiteral("255"));

    // Enable is compared without case, so y counts, while an empty Enable and Yes both leave the
    // row unnumbered.
    rows[1][rd::Enable] = QStringLiteral("y");
    rows[3][rd::Enable] = QString();
    rows[4][rd::Enable] = QStringLiteral("Yes");
    Index_Row_Build(rows);
    EXPECT_EQ((QStringList{rows[0][0], rows[1][0], rows[2][0], rows[3][0], rows[4][0], rows[5][0]}),
              (QStringList{"1", "2", "3", "", "", "4"}));
}

// Exact bytes serialize must produce for smallTable. Rows are tab-indented, with attributes in a
// fixed order and every column present even when empty. In attribute values &, < and quotes are
// escaped while > stays. The Mnemonic bytes go out unescaped, followed by a trailing comment line.
const QByteArray kSmallFile = "<SNMP_Trap>\n"
                              "\t<SNMP_Trap_Read>\n"
                              "\t\t<row Enable=\"Y\" Community_Name=\"public\" Type=\"Int\" On_Change=\"Y\" "
                              "On_Command=\"N\" On_Timer=\"Y\" Time=\"1000\" Position=\"10\" Bit=\"0\" "
                              "NumBits=\"16\" Description=\"temp1\" IP_Address=\"192.168.1.20\" "
                              "Conversion=\"Float / 10\" Mnemonic=\"Oil &amp; &lt;water> &quot;A&quot;\" />\n"
                              "\t\t<row Enable=\"N\" Community_Name=\" Private\" Type=\"\" On_Change=\"\" "
                              "On_Command=\"\" On_Timer=\"\" Time=\"\" Position=\"\" Bit=\"\" NumBits=\"\" "
                              "Description=\"\" IP_Address=\"\" Conversion=\"\" Mnemonic=\"\" />\n"
                              "\t</SNMP_Trap_Read>\n"
                              "\t<SNMP_Trap_Write>\n"
                              "\t\t<row Enable=\"Y\" Community_Name=\"private\" Type=\"String\" Position=\"1023\" "
                              "Bit=\"0\" NumBits=\"4\" Description=\"nameX\" Conversion=\"None\" "
                              "Mnemonic=\"\xc3\xa8\" />\n"
                              "\t</SNMP_Trap_Write>\n"
                              "</SNMP_Trap>\n"
                              "<!--SW_VERSION = 1.002-->\n";

// Index_Row_Build fills column 0 with the running numbers that load also produces, so whole grids
// compare equal after a round trip.
Table smallTable()
{
    Table t = resetTable();
    setCells(t.read[0], {{rd::Enable, "Y"},
                         {rd::CommunityName, "public"},
                         {rd::Type, "Int"},
                         {rd::OnChange, "Y"},
                         {rd::OnCommand, "N"},
                         {rd::OnTimer, "Y"},
                         {rd::Time, "1000"},
                         {rd::Position, "10"},
                         {rd::StartBit, "0"},
                         {rd::NumBits, "16"},
                         {rd::Description, "temp1"},
                         {rd::IpAddress, "192.168.1.20"},
                         {rd::Conversion, "Float / 10"},
                         {rd::Mnemonic, "Oil & <water> \"A\""}});
    // The leading blank in this community name is kept in the file and does not end the grid.
    setCells(t.read[1], {{rd::Enable, "N"}, {rd::CommunityName, " Private"}});
    setCells(t.write[0], {{wr::Enable, "Y"},
                          {wr::CommunityName, "private"},
                          {wr::Type, "String"},
                          {wr::Position, "1023"},
                          {wr::StartBit, "0"},
                          {wr::NumBits, "4"},
                          {wr::Description, "nameX"},
                          {wr::Conversion, "None"},
                          {wr::Mnemonic, "\xc3\xa8"}});
    Index_Row_Build(t.read);
    Index_Row_Build(t.write);
    return t;
}

TEST(SnmpFile, SmallTableIsWrittenByteForByteAndReadsBack)
{
    const Table t = smallTable();
    EXPECT_EQ(serialize(t).toStdString(), kSmallFile.toStdString());
    // An empty table still writes both list elements, each self-closing.
    EXPECT_EQ(serialize(resetTable()),
              QByteArray("<SNMP_Trap>\n\t<SNMP_Trap_Read />\n\t<SNMP_Trap_Write />\n</SNMP_Trap>\n"
                         "<!--SW_VERSION = 1.002-->\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kFileName));
    QString error;
    // save must write exactly the bytes serialize gives, and loading into a fresh reset table must
    // restore both grids cell for cell.
    ASSERT_TRUE(save(t, path, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readAll(path), kSmallFile);

    Table back = resetTable();
    load(back, path);
    EXPECT_EQ(back.read, t.read);
    EXPECT_EQ(back.write, t.write);
}

TEST(SnmpFile, MissingAttributesTakeTheirDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SNMP_Trap.xml"));
    // Elements other than row are passed over; whitespace does not matter.
    ASSERT_TRUE(testsupport::writeAll(
        path, "<Any><SNMP_Trap_Write><row Community_Name=\"w\"/></SNMP_Trap_Write>"
              "<SNMP_Trap_Read><note/><row/><row Enable=\"N\" Time=\"5\"/></SNMP_Trap_Read></Any>"));
    Table t = resetTable();
    load(t, path);

    // A row with no attributes gets Enable Y, the three On flags N and Conversion None, with every
    // other cell empty. Being enabled, it gets number 1.
    Row expected(rd::ColumnCount);
    setCells(expected, {{rd::Number, "1"}, {rd::Enable, "Y"}, {rd::OnChange, "N"}, {rd::OnCommand, "N"},
                        {rd::OnTimer, "N"}, {rd::Conversion, "None"}});
    EXPECT_EQ(t.read[0], expected);
    // setCells keeps the earlier cells of expected, so the second row is those same defaults with
    // Enable N, Time 5 and no number.
    setCells(expected, {{rd::Number, ""}, {rd::Enable, "N"}, {rd::Time, "5"}});
    EXPECT_EQ(t.read[1], expected);
    EXPECT_EQ(t.read[2][rd::Number], QStringLiteral("2")); // reset rows stay enabled
    // Rows beyond the file keep their reset state, and a reset Conversion is empty, unlike the
    // None a loaded row gets.
    EXPECT_EQ(t.read[2][rd::Conversion], QString());

    Row w(wr::ColumnCount);
    // A loaded write row gets Enable Y and Conversion None, and all its other cells stay empty.
    setCells(w, {{wr::Number, "1"}, {wr::Enable, "Y"}, {wr::CommunityName, "w"}, {wr::Conversion, "None"}});
    EXPECT_EQ(t.write[0], w);
}

TEST(SnmpFile, OddFilesLeaveTheGridsSound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SNMP_Trap.xml"));
    const Table reset = resetTable();

    // Missing file: the reset contents stay.
    Table t = resetTable();
    load(t, path);
    EXPECT_EQ(t.read, reset.read);

    // Not well-formed: an error naming the file and position, nothing changed.
    ASSERT_TRUE(testsupport::writeAll(path, "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"N\"/>"));
    // load throws XmlError with the file path and a non-negative offset. Both grids keep their
    // reset contents, so nothing goes into them before the whole file has parsed.
    try {
        load(t, path);
        FAIL() << "no error";
    } catch (const XmlError &e) {
        EXPECT_EQ(e.file(), path);
        EXPECT_GE(e.offset(), 0);
    }
    EXPECT_EQ(t.read, reset.read);
    EXPECT_EQ(t.write, reset.write);

    // A comment standing first is the root: no lists are found.
    ASSERT_TRUE(testsupport::writeAll(path, "<!--x--><SNMP_Trap><SNMP_Trap_Read><row Enable=\"N\"/>"
                                            "</SNMP_Trap_Read></SNMP_Trap>"));
    load(t, path);
    EXPECT_EQ(t.read, reset.read);

    // More rows than the grid holds: the first 256 are taken.
    QByteArray many = "<SNMP_Trap><SNMP_Trap_Read>";
    // 300 rows with distinct community names: only the first kRowCount are kept, and since none is
    // empty, every grid row counts as used.
    for (int i = 0; i < 300; ++i)
        many += "<row Community_Name=\"c" + QByteArray::number(i) + "\"/>";
    many += "</SNMP_Trap_Read></SNMP_Trap>";
    ASSERT_TRUE(testsupport::writeAll(path, many));
    load(t, path);
    EXPECT_EQ(t.read.size(), kRowCount);
    EXPECT_EQ(t.read[255][rd::CommunityName], QStringLiteral("c255"));
    EXPECT_EQ(usedRowCount(t.read), kRowCount);
}

} // namespace
