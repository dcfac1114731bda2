// File layout of the five CANopen tables, and how odd files load.
#include "core/canopen/CanopenTables.h"
#include "core/tables/TableFile.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each string becomes one line ending in '\n', so the expected bytes also end with a newline after
// the version comment, as serialize() writes them.
QByteArray lines(std::initializer_list<const char *> ls)
{
    QByteArray out;
    for (const char *l : ls)
        out += QByteArray(l) + '\n';
    return out;
}

// Row 3 is left empty, and serialize stops at the first row whose first cell is empty, so row 4
// never reaches the file. A leading space in " 8192" is kept. & and quotes in the mnemonic are
// escaped. The untouched SDO_Write list still appears as an empty element.
TEST(CanopenFiles, SdoServerLayout)
{
    TableFile t(canopen::sdoServerSchema());
    t.grid(0).setRowTexts(1, {"0x2000", "1", "2", "10", "11", "", "", "Speed"});
    t.grid(0).setRowTexts(2, {" 8192", "0", "1", "", "", "", "", "a&b \"q\""});
    t.grid(0).setRowTexts(4, {"0x2001", "0", "1", "0", "", "", "", "after the end"});
    EXPECT_EQ(t.serialize(),
              lines({"<EtherNetIP_to_SDO_CANopen>",
                     "\t<SDO_Read>",
                     "\t\t<row Index=\"0x2000\" SubIndex=\"1\" NByte=\"2\" Address_B1=\"10\" Address_B2=\"11\" "
                     "Address_B3=\"\" Address_B4=\"\" Mnemonic=\"Speed\" />",
                     "\t\t<row Index=\" 8192\" SubIndex=\"0\" NByte=\"1\" Address_B1=\"\" Address_B2=\"\" "
                     "Address_B3=\"\" Address_B4=\"\" Mnemonic=\"a&amp;b &quot;q&quot;\" />",
                     "\t</SDO_Read>",
                     "\t<SDO_Write />",
                     "</EtherNetIP_to_SDO_CANopen>",
                     "<!--SW_VERSION = 1.002-->"}));
}

// Read rows carry ten attributes and write rows eleven: On_Change sits after Poll_Time only in
// SDO_Write.
TEST(CanopenFiles, SdoClientLayout)
{
    TableFile t(canopen::sdoClientSchema());
    t.grid(0).setRowTexts(1, {"1", "0x1000", "0", "1", "10", "5", "", "", "", "r"});
    t.grid(1).setRowTexts(1, {"2", "0x1001", "1", "2", "0", "", "6", "7", "", "", "w"});
    EXPECT_EQ(t.serialize(),
              lines({"<EtherNetIP_to_SDO_CANopen>",
                     "\t<SDO_Read>",
                     "\t\t<row Device_ID=\"1\" Index=\"0x1000\" SubIndex=\"0\" NByte=\"1\" Poll_Time=\"10\" "
                     "Address_B1=\"5\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"r\" />",
                     "\t</SDO_Read>",
                     "\t<SDO_Write>",
                     "\t\t<row Device_ID=\"2\" Index=\"0x1001\" SubIndex=\"1\" NByte=\"2\" Poll_Time=\"0\" "
                     "On_Change=\"\" Address_B1=\"6\" Address_B2=\"7\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"w\" />",
                     "\t</SDO_Write>",
                     "</EtherNetIP_to_SDO_CANopen>",
                     "<!--SW_VERSION = 1.002-->"}));
}

// Receive rows end with TimeOut. Transmit rows end with Send_Time, On_Change, EnableSync and
// NumSync before the mnemonic. Both list eight address bytes.
TEST(CanopenFiles, PdoLayout)
{
    TableFile t(canopen::pdoSchema());
    t.grid(0).setRowTexts(1, {"0x181", "Y", "1", "0", "", "", "", "", "", "", "", "0", "rx"});
    t.grid(1).setRowTexts(1, {"0x201", "N", "2", "0", "1", "", "", "", "", "", "", "100", "Y", "", "128", "tx"});
    EXPECT_EQ(t.serialize(),
              lines({"<EtherNetIP_to_SDO_CANopen>",
                     "\t<Receive_PDO>",
                     "\t\t<row COB-ID=\"0x181\" ADD_ID=\"Y\" Dimension=\"1\" Address_B1=\"0\" Address_B2=\"\" "
                     "Address_B3=\"\" Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" "
                     "TimeOut=\"0\" Mnemonic=\"rx\" />",
                     "\t</Receive_PDO>",
                     "\t<Transmit_PDO>",
                     "\t\t<row COB-ID=\"0x201\" ADD_ID=\"N\" Dimension=\"2\" Address_B1=\"0\" Address_B2=\"1\" "
                     "Address_B3=\"\" Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" "
                     "Send_Time=\"100\" On_Change=\"Y\" EnableSync=\"\" NumSync=\"128\" Mnemonic=\"tx\" />",
                     "\t</Transmit_PDO>",
                     "</EtherNetIP_to_SDO_CANopen>",
                     "<!--SW_VERSION = 1.002-->"}));
}

// Rows sit directly under the root, with no list element. A row with only its NodeID is still
// written with every attribute, left empty.
TEST(CanopenFiles, NodeGuardLayoutHasNoListElement)
{
    TableFile t(canopen::nodeGuardSchema());
    t.grid(0).setRowTexts(1, {"5", "100", "3", "pump"});
    t.grid(0).setRowTexts(2, {"6", "", "", ""});
    EXPECT_EQ(t.serialize(),
              lines({"<Node_Guarding>",
                     "\t<row NodeID=\"5\" GuardTime=\"100\" LifeTimeFactor=\"3\" Mnemonic=\"pump\" />",
                     "\t<row NodeID=\"6\" GuardTime=\"\" LifeTimeFactor=\"\" Mnemonic=\"\" />",
                     "</Node_Guarding>",
                     "<!--SW_VERSION = 1.002-->"}));
    // An empty first key saves an empty table whatever follows.
    t.grid(0).setText(1, 1, QString());
    // The emptied key on row 1 ends the table before the filled row 2, so only the self-closing
    // root remains.
    EXPECT_EQ(t.serialize(), lines({"<Node_Guarding />", "<!--SW_VERSION = 1.002-->"}));
}

// This table writes all 127 rows, whatever they hold. A new grid holds "N" in each Enable_ReStart
// cell.
TEST(CanopenFiles, RestartAlwaysSaves127Rows)
{
    TableFile t(canopen::restartSchema());
    QByteArray expected = "<Enable_ReStart_CANopen>\n";
    for (int r = 1; r <= 127; ++r)
        expected += "\t<row Enable_ReStart=\"N\" Mnemonic=\"\" />\n";
    expected += "</Enable_ReStart_CANopen>\n<!--SW_VERSION = 1.002-->\n";
    EXPECT_EQ(t.serialize(), expected) << "a new table: every device unchecked";

    t.grid(0).setRowTexts(3, {"Y", "drive 3"});
    // Clearing row 127's checkbox gives an empty attribute rather than "N", and the row count
    // stays 127.
    t.grid(0).setText(127, 1, QString());
    const QByteArray saved = t.serialize();
    EXPECT_EQ(saved.count("<row "), 127);
    EXPECT_TRUE(saved.contains("\t<row Enable_ReStart=\"N\" Mnemonic=\"\" />\n\t<row Enable_ReStart=\"Y\" Mnemonic=\"drive 3\" />"));
    EXPECT_TRUE(saved.endsWith("<row Enable_ReStart=\"\" Mnemonic=\"\" />\n</Enable_ReStart_CANopen>\n<!--SW_VERSION = 1.002-->\n"));
}

// Rows 1 to 3 of every list get text with edge spaces, a non-ASCII letter, &, <, a quote, a
// newline and a tab, or "Y" in checkbox columns. This checks that escaping survives a save and
// load.
TEST(CanopenFiles, EveryTableRoundTrips)
{
    QTemporaryDir dir;
    for (const TableSchema *s : {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(), &canopen::pdoSchema(),
                                 &canopen::nodeGuardSchema(), &canopen::restartSchema()}) {
        SCOPED_TRACE(s->fileName.toStdString());
        TableFile t(*s);
        for (int li = 0; li < t.gridCount(); ++li) {
            GridModel &g = t.grid(li);
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= g.dataColumnCount(); ++c)
                    g.setText(r, c, g.isCheckBox(c) ? QStringLiteral("Y")
                                                   : QStringLiteral(" %1.%2 \u00fc&<\"\n\t ").arg(r).arg(c));
        }
        const QString path = dir.filePath(s->fileName);
        ASSERT_TRUE(t.save(path));
        TableFile back(*s);
        back.load(path);
        for (int li = 0; li < t.gridCount(); ++li)
            for (int r = 1; r <= t.grid(li).dataRowCount(); ++r)
                ASSERT_EQ(back.grid(li).rowTexts(r), t.grid(li).rowTexts(r)) << "grid " << li << " row " << r;
        // Loading the saved file and serializing again gives exactly the bytes on disk.
        EXPECT_EQ(back.serialize(), testsupport::readAll(path));
    }
}

// Each list's column names stand where its layout puts the attribute they
// name, and together name every column of it: a column added to a layout
// without its name, or a name that drifted, moves the row checks and cross
// checks to another cell.
TEST(CanopenFiles, ColumnNamesMatchTheLayouts)
{
    using namespace canopen;
    // The column index within a list, and the attribute the layout must put there.
    struct Named
    {
        int column;
        const char *attribute;
    };
    // Which schema list to inspect, its expected column count, and the names of all columns but
    // column 0.
    struct Case
    {
        const TableSchema *schema;
        int list;
        int count;
        QList<Named> named; // every column but the row number
    };
    const QList<Named> server = {{sdoserver::Index, "Index"},           {sdoserver::SubIndex, "SubIndex"},
                                 {sdoserver::NByte, "NByte"},           {sdoserver::AddressB1, "Address_B1"},
                                 {sdoserver::AddressB2, "Address_B2"},   {sdoserver::AddressB3, "Address_B3"},
                                 {sdoserver::AddressB4, "Address_B4"},   {sdoserver::Mnemonic, "Mnemonic"}};
    const QList<Named> client = {{sdoclient::DeviceId, "Device_ID"}, {sdoclient::Index, "Index"},
                                 {sdoclient::SubIndex, "SubIndex"},   {sdoclient::NByte, "NByte"},
                                 {sdoclient::PollTime, "Poll_Time"}};
    const QList<Named> pdos = {{pdo::CobId, "COB-ID"},           {pdo::AddId, "ADD_ID"},
                               {pdo::Dimension, "Dimension"},    {pdo::AddressB1, "Address_B1"},
                               {pdo::AddressB2, "Address_B2"},   {pdo::AddressB3, "Address_B3"},
                               {pdo::AddressB4, "Address_B4"},   {pdo::AddressB5, "Address_B5"},
                               {pdo::AddressB6, "Address_B6"},   {pdo::AddressB7, "Address_B7"},
                               {pdo::AddressB8, "Address_B8"}};
    namespace cr = sdoclient::rd;
    namespace cw = sdoclient::wr;
    namespace rx = pdo::rx;
    namespace tx = pdo::tx;
    // Both server lists share one layout. The client lists share their first five columns and then
    // differ, because the write list adds On_Change before its addresses. The PDO lists share
    // eleven columns.
    const Case cases[] = {
        {&sdoServerSchema(), 0, sdoserver::ColumnCount, server},
        {&sdoServerSchema(), 1, sdoserver::ColumnCount, server},
        {&sdoClientSchema(), 0, cr::ColumnCount,
         client + QList<Named>{{cr::AddressB1, "Address_B1"}, {cr::AddressB2, "Address_B2"},
                               {cr::AddressB3, "Address_B3"}, {cr::AddressB4, "Address_B4"}, {cr::Mnemonic, "Mnemonic"}}},
        {&sdoClientSchema(), 1, cw::ColumnCount,
         client + QList<Named>{{cw::OnChange, "On_Change"},     {cw::AddressB1, "Address_B1"},
                               {cw::AddressB2, "Address_B2"}, {cw::AddressB3, "Address_B3"},
                               {cw::AddressB4, "Address_B4"}, {cw::Mnemonic, "Mnemonic"}}},
        {&pdoSchema(), 0, rx::ColumnCount, pdos + QList<Named>{{rx::TimeOut, "TimeOut"}, {rx::Mnemonic, "Mnemonic"}}},
        {&pdoSchema(), 1, tx::ColumnCount,
         pdos + QList<Named>{{tx::SendTime, "Send_Time"},
                             {tx::OnChange, "On_Change"},
                             {tx::EnableSync, "EnableSync"},
                             {tx::NumSync, "NumSync"},
                             {tx::Mnemonic, "Mnemonic"}}},
        {&nodeGuardSchema(), 0, nodeguard::ColumnCount,
         {{nodeguard::NodeId, "NodeID"}, {nodeguard::GuardTime, "GuardTime"},
          {nodeguard::LifeTimeFactor, "LifeTimeFactor"}, {nodeguard::Mnemonic, "Mnemonic"}}},
        {&restartSchema(), 0, restart::ColumnCount,
         {{restart::EnableRestart, "Enable_ReStart"}, {restart::Mnemonic, "Mnemonic"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schema->fileName.toStdString() + " list " + std::to_string(c.list));
        // Column 0 holds the row number and has no attribute, so the named columns number one
        // fewer than the layout. ASSERT_LT keeps at() within range when an index is wrong.
        const QList<ColumnSpec> &columns = c.schema->lists.at(c.list).columns;
        ASSERT_EQ(columns.size(), c.count);
        EXPECT_EQ(c.named.size(), c.count - 1);
        EXPECT_EQ(columns.at(0).attribute, nullptr);
        for (const Named &n : c.named) {
            ASSERT_LT(n.column, columns.size());
            EXPECT_STREQ(columns.at(n.column).attribute, n.attribute) << "column " << n.column;
        }
    }
}

// The root's name is not checked: the SDO_Write list is found inside <Other>. SDO_Read is found
// nowhere and stays empty. Unknown attributes are ignored, and missing ones read as empty.
TEST(CanopenFiles, OddFilesLoad)
{
    // Missing attributes, a missing list, elements that are not rows, extra rows.
    TableFile sdo(canopen::sdoServerSchema());
    sdo.loadBytes("<Other><!-- c --><SDO_Write><row Index=\"0x2000\" Extra=\"x\"/><!--c--><item SubIndex=\"3\"/>"
                  "</SDO_Write></Other>",
                  QStringLiteral("SDO_Server_CANopen.xml"));
    EXPECT_EQ(sdo.contentRows(0), 0) << "SDO_Read is missing: an empty grid";
    EXPECT_EQ(sdo.grid(1).rowTexts(1), QStringList({"0x2000", "", "", "", "", "", "", ""}));
    // Comments are not counted, so the <item> after the comment is the second child element and
    // lands on row 2, even though it is not named row.
    EXPECT_EQ(sdo.grid(1).text(2, 2), QStringLiteral("3")) << "the k-th child element fills row k + 1";
    // Column 0 holds the row number, which the grid fills by itself.
    EXPECT_EQ(sdo.grid(1).text(2, 0), QStringLiteral("2"));

    // 35 rows are offered to a receive list with 30 grid rows. Row 30 takes element 30, COB-ID
    // "29", and elements 31 to 35 are discarded.
    QByteArray many = "<EtherNetIP_to_SDO_CANopen><Receive_PDO>";
    for (int i = 0; i < 35; ++i)
        many += "<row COB-ID=\"" + QByteArray::number(i) + "\"/>";
    many += "</Receive_PDO></EtherNetIP_to_SDO_CANopen>";
    TableFile pdo(canopen::pdoSchema());
    pdo.loadBytes(many, QStringLiteral("PDO_CANopen.xml"));
    EXPECT_EQ(pdo.grid(0).text(30, 1), QStringLiteral("29"));
    EXPECT_EQ(pdo.contentRows(0), 30) << "rows past the grid are dropped";
    EXPECT_EQ(pdo.grid(0).text(1, 2), QString()) << "an absent ADD_ID is an unchecked, empty cell";

    // Row 2 has no GuardTime, so that cell reads empty. The table check then reports row 2's guard
    // time range using the default DataSizes.
    TableFile guard(canopen::nodeGuardSchema());
    guard.loadBytes("<Node_Guarding><row NodeID=\"1\" GuardTime=\"100\" LifeTimeFactor=\"3\"/>"
                    "<row NodeID=\"2\" LifeTimeFactor=\"3\" Mnemonic=\"m\"/></Node_Guarding>",
                    QStringLiteral("NodeGuard.xml"));
    EXPECT_EQ(guard.grid(0).rowTexts(2), QStringList({"2", "", "3", "m"}));
    const StringTable strings;
    const auto failure = guard.check(strings, DataSizes{});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Error row 2!! Guard Time must be between 1 and 65535 ms"));

    // Five rows with missing or empty values come first, then 130 more with "Y". Element 127 comes
    // from that loop and so reads "Y", and every element after it is dropped.
    QByteArray restartBytes = "<Enable_ReStart_CANopen>";
    restartBytes += "<row Enable_ReStart=\"Y\" Mnemonic=\"one\"/><row Mnemonic=\"two\"/><row Enable_ReStart=\"\"/>";
    restartBytes += "<row/><row Enable_ReStart=\"Y\"/>";
    for (int i = 0; i < 130; ++i)
        restartBytes += "<row Enable_ReStart=\"Y\"/>";
    restartBytes += "</Enable_ReStart_CANopen>";
    TableFile restart(canopen::restartSchema());
    restart.loadBytes(restartBytes, QStringLiteral("ReStart_CANopen.xml"));
    EXPECT_EQ(restart.grid(0).rowTexts(1), QStringList({"Y", "one"}));
    EXPECT_EQ(restart.grid(0).rowTexts(2), QStringList({"N", "two"})) << "absent Enable_ReStart reads as N";
    EXPECT_EQ(restart.grid(0).rowTexts(3), QStringList({"", ""})) << "an empty value stays empty";
    EXPECT_EQ(restart.grid(0).text(127, 1), QStringLiteral("Y"));

    // A file with one row leaves rows 2 to 127 at "N", and saving still writes all 127.
    TableFile few(canopen::restartSchema());
    few.loadBytes("<R><row Enable_ReStart=\"Y\"/></R>", QStringLiteral("ReStart_CANopen.xml"));
    EXPECT_EQ(few.grid(0).text(2, 1), QStringLiteral("N")) << "rows the file does not reach stay unchecked";
    EXPECT_EQ(few.serialize().count("<row "), 127);

    // A comment standing first is the root: nothing is found.
    TableFile commented(canopen::nodeGuardSchema());
    commented.loadBytes("<!-- first --><Node_Guarding><row NodeID=\"1\"/></Node_Guarding>", QStringLiteral("NodeGuard.xml"));
    EXPECT_EQ(commented.contentRows(0), 0);
}

// The <row> element is never closed, so the file cannot be parsed.
TEST(CanopenFiles, MalformedFileThrowsAndLeavesTheGridsReset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NodeGuard.xml"));
    ASSERT_TRUE(testsupport::writeAll(path, "<Node_Guarding><row NodeID=\"1\"></Node_Guarding>"));
    TableFile t(canopen::nodeGuardSchema());
    t.grid(0).setText(1, 1, QStringLiteral("7"));
    try {
        t.load(path);
        FAIL() << "no error";
    } catch (const XmlError &e) {
        // The error names the file, has a non-negative offset, and repeats the path in what().
        EXPECT_EQ(e.file(), path);
        EXPECT_GE(e.offset(), 0);
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(path));
    }
    // The failed load has reset the grid. The typed "7" is gone, while column 0 still holds the
    // row number.
    EXPECT_EQ(t.grid(0).text(1, 1), QString());
    EXPECT_EQ(t.grid(0).text(1, 0), QStringLiteral("1"));

    // A missing file is an empty table.
    t.grid(0).setText(1, 1, QStringLiteral("7"));
    // A missing file throws nothing and leaves the table empty, clearing the "7" typed just
    // before.
    t.load(dir.filePath(QStringLiteral("absent.xml")));
    EXPECT_EQ(t.contentRows(0), 0);
}

// Each case writes ParGen.xml or leaves it absent, then reads both sizes. A missing file gives
// 1440 for both. Hex is accepted, so 0x10 gives 16. "12 " with a trailing space and "abc" are
// rejected and give 1440. Another root name is accepted, and a missing element keeps 1440.
TEST(CanopenFiles, DataSizesFromParGen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    struct Case
    {
        const char *file; // nullptr: no file
        qint32 input, output;
    };
    const Case cases[] = {
        {nullptr, 1440, 1440},
        {"<Par_Gen><PROFINET_NB_IN>1439</PROFINET_NB_IN><PROFINET_NB_OUT>100</PROFINET_NB_OUT></Par_Gen>", 1439, 100},
        {"<Par_Gen><PROFINET_NB_OUT>0x10</PROFINET_NB_OUT></Par_Gen>", 1440, 16},
        {"<Par_Gen><PROFINET_NB_IN>12 </PROFINET_NB_IN><PROFINET_NB_OUT>abc</PROFINET_NB_OUT></Par_Gen>", 1440, 1440},
        {"<Other><PROFINET_NB_IN>7</PROFINET_NB_IN></Other>", 7, 1440},
    };
    for (const Case &c : cases) {
        // The previous case's file is removed, so the nullptr case really reads no file.
        QFile::remove(path);
        if (c.file) {
            ASSERT_TRUE(testsupport::writeAll(path, c.file));
        }
        const DataSizes s = readDataSizes(path);
        EXPECT_EQ(s.input, c.input) << (c.file ? c.file : "no file");
        EXPECT_EQ(s.output, c.output) << (c.file ? c.file : "no file");
    }
    // An unclosed element makes readDataSizes throw XmlError instead of returning defaults.
    ASSERT_TRUE(testsupport::writeAll(path, "<Par_Gen><PROFINET_NB_IN>"));
    EXPECT_THROW(readDataSizes(path), XmlError);
}

} // namespace
