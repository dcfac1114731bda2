/*
 * Drives the whole compile, from a project folder of XML files to the two bank images, the list of
 * dropped rows and the bank files under bin. fillProject writes all seven files with n identical
 * rows per list. The tests check that both images keep their fixed sizes, that compiling is
 * repeatable and keeps nothing from an earlier compile, and that the four builders, chained by
 * their returned positions, rebuild the images byte for byte. They also check that rows beyond a
 * table's size are cut and reported, that a malformed file stops the compile with an XmlError
 * naming it, and how writing bank files fails.
 */
#include "CompilerFixture.h"

#include "core/base/Xml.h"

#include <QFile>
#include <QFileInfo>

using namespace compiler;

namespace {

// Root element of the two SDO files and the PDO file.
const char *kSdoRoot = "EtherNetIP_to_SDO_CANopen";

// Returns n copies of one row's attributes.
QList<QByteArray> repeat(const QByteArray &row, int n)
{
    QList<QByteArray> rows;
    for (int i = 0; i < n; ++i)
        rows << row;
    return rows;
}

// A project with rows in every table; `n` rows per table (capped by the editors' limits).
void fillProject(ProjectFolder &project, int n, const char *name)
{
    project.write("ParGen.xml", parGenXml({{"PROFINET_NAME_STA", name}, {"CANopen_BAUDRATE", "6"}}));
    project.write("SDO_Server_CANopen.xml",
                  tableXml(kSdoRoot, {{"SDO_Read", repeat(R"(Index="0x2000" SubIndex="1" NByte="4" Address_B1="1" Address_B2="2" Address_B3="3" Address_B4="4")", n)},
                                      {"SDO_Write", repeat(R"(Index="0x2100" SubIndex="2" NByte="2" Address_B1="5" Address_B2="6")", n)}}));
    project.write("SDO_Client_CANopen.xml",
                  tableXml(kSdoRoot, {{"SDO_Read", repeat(R"(Device_ID="2" Index="0x3000" SubIndex="1" NByte="1" Poll_Time="10" Address_B1="7")", n)},
                                      {"SDO_Write", repeat(R"(Device_ID="3" Index="0x3100" SubIndex="1" NByte="1" Poll_Time="10" On_Change="Y" Address_B1="8")", n)}}));
    project.write("PDO_CANopen.xml",
                  tableXml(kSdoRoot, {{"Receive_PDO", repeat(R"(COB-ID="0x201" Dimension="2" Address_B1="9" Address_B2="10" TimeOut="5")", n)},
                                      {"Transmit_PDO", repeat(R"(COB-ID="0x181" Dimension="1" Address_B1="11" Send_Time="6")", n)}}));
    // The node guarding and restart files hold one list of rows under their root, written with
    // flatXml; the others hold named lists, written with tableXml.
    project.write("NodeGuard.xml", flatXml("Node_Guarding", repeat(R"(NodeID="4" GuardTime="100" LifeTimeFactor="2")", n)));
    project.write("ReStart_CANopen.xml", flatXml("Enable_ReStart_CANopen", repeat(R"(Enable_ReStart="Y")", n)));
    project.write("SNMP_Trap.xml",
                  tableXml("SNMP_Trap", {{"SNMP_Trap_Read", repeat(R"(Enable="Y" Community_Name="public" Type="INT" NumBits="8" IP_Address="127.0.0.1" Description="d")", n)},
                                         {"SNMP_Trap_Write", repeat(R"(Enable="Y" Community_Name="private" Type="INT" NumBits="8" Description="e")", n)}}));
}

} // namespace

TEST(CompilePipeline, ImagesHaveFixedSizes)
{
    ProjectFolder empty;
    const Compilation c = empty.compile();
    // Even with no files, both images have their full size.
    EXPECT_EQ(c.bank1.size(), 27136);
    EXPECT_EQ(c.bank2.size(), 57344);
    EXPECT_TRUE(c.dropped.isEmpty());

    ProjectFolder full;
    // With 127 rows in every list, each table count read back from the record is 127, so no table
    // cuts at that size.
    fillProject(full, 127, "full");
    const Compilation f = full.compile();
    EXPECT_EQ(f.bank1.size(), 27136);
    EXPECT_EQ(f.bank2.size(), 57344);
    for (const TableCount &t : tableCounts(f.record()))
        EXPECT_EQ(t.count, 127u) << t.table.toStdString();
}

TEST(CompilePipeline, SameProjectTwiceAndBigThenSmallGiveTheSameImages)
{
    ProjectFolder small;
    fillProject(small, 2, "small");
    const Compilation first = small.compile();
    const Compilation second = small.compile();
    // Compiling the same folder twice gives the same bytes.
    EXPECT_EQ(first.bank1, second.bank1);
    EXPECT_EQ(first.bank2, second.bank2);

    ProjectFolder big;
    // 128 rows and a 16-character name fill every table and the whole station field. Compiling the
    // small project afterwards must give its first images again, so nothing is left over from the
    // big one.
    fillProject(big, 128, "abcdefghijklmnop");
    const Compilation bigImages = big.compile();
    EXPECT_NE(bigImages.bank1, first.bank1);
    const Compilation after = small.compile();
    EXPECT_EQ(after.bank1, first.bank1);
    EXPECT_EQ(after.bank2, first.bank2);

    // And through the files.
    QString error;
    ASSERT_TRUE(writeBankFiles(big.path(), bigImages, &error)) << error.toStdString();
    ASSERT_TRUE(writeBankFiles(small.path(), small.compile(), &error)) << error.toStdString();
    // The bank files written for the small project read back as its first images.
    EXPECT_EQ(testsupport::readAll(bank1Path(small.path())), first.bank1);
    EXPECT_EQ(testsupport::readAll(bank2Path(small.path())), first.bank2);
}

TEST(CompilePipeline, BuildersWriteEveryByte)
{
    ProjectFolder project;
    fillProject(project, 3, "gw");
    const Compilation c = project.compile();
    // Filled with 0xA5 and 0x5A so that any byte no builder writes would differ from the compiled
    // images.
    QByteArray bank1(layout::kBank1Size, char(0xA5));
    QByteArray bank2(layout::kBank2Size, char(0x5A));
    // Each builder returns the position after what it wrote, and the next one starts there. The
    // block ends at 2048, node guarding at 2560 and SNMP at 27136, the end of bank 1; the access
    // image alone fills bank 2.
    qsizetype pos = buildParGenBlock(c.record(), bank1, 0);
    EXPECT_EQ(pos, 2048);
    pos = buildNodeGuardImage(c.tables->canopen, bank1, pos);
    EXPECT_EQ(pos, 2560);
    EXPECT_EQ(buildSnmpImage(c.tables->snmp, bank1, pos), 27136);
    EXPECT_EQ(buildAccessImage(c.tables->canopen, bank2, 0), 57344);
    EXPECT_EQ(bank1, c.bank1);
    EXPECT_EQ(bank2, c.bank2);
}

TEST(CompilePipeline, RowsBeyondATableAreDroppedAndNamed)
{
    ProjectFolder project;
    // SDO_Read has 514 rows against 512 entries, and Transmit_PDO 129 and Node_Guarding 130
    // against 128. There are also 140 restart rows and, below, 10 disabled plus 257 enabled SNMP
    // read rows.
    project.write("SDO_Server_CANopen.xml",
                  tableXml(kSdoRoot, {{"SDO_Read", repeat(R"(Index="1" SubIndex="1" NByte="1" Address_B1="1")", 514)}}));
    project.write("PDO_CANopen.xml",
                  tableXml(kSdoRoot, {{"Transmit_PDO", repeat(R"(COB-ID="1" Dimension="1" Address_B1="1" Send_Time="1")", 129)}}));
    project.write("NodeGuard.xml", flatXml("Node_Guarding", repeat(R"(NodeID="1")", 130)));
    project.write("ReStart_CANopen.xml", flatXml("Enable_ReStart_CANopen", repeat(R"(Enable_ReStart="Y")", 140)));
    project.write("SNMP_Trap.xml",
                  tableXml("SNMP_Trap", {{"SNMP_Trap_Read", repeat(R"(Enable="N")", 10) + repeat(R"(Enable="Y" NumBits="1" Type="INT")", 257)}}));
    const Compilation c = project.compile();

    // Each count stops at its table size: 512, 128, 128 and 256. All 128 restart bits are set, so
    // the 16 bytes at 540 are 0xFF.
    EXPECT_EQ(u32At(c.bank1, 172), 512u);
    EXPECT_EQ(u32At(c.bank1, 192), 128u);
    EXPECT_EQ(u32At(c.bank1, 556), 128u);
    EXPECT_EQ(u32At(c.bank1, 416), 256u);
    EXPECT_EQ(bytesAt(c.bank1, 540, 16), QByteArray(16, char(0xFF)));
    // The table after the full one is untouched.
    EXPECT_EQ(bytesAt(c.bank2, 0x4000, 32), hex("000000000000000000000000ffffffffffffffffffffffffffffffff00000000"));
    // 256 SNMP read entries of 48 bytes end at 0x0A00 + 0x3000 = 0x3A00, the write table's start,
    // which stays zero.
    EXPECT_EQ(quint8(c.bank1[0x3A00]), 0);
    EXPECT_EQ(c.bank1.size(), 27136);
    EXPECT_EQ(c.bank2.size(), 57344);

    QStringList messages;
    for (const DroppedRows &d : c.dropped)
        messages << d.message();
    // There is one report per cut list, in the order checked below.
    ASSERT_EQ(messages.size(), 5) << messages.join('\n').toStdString();
    EXPECT_EQ(c.dropped[0].list, QStringLiteral("SDO_Read"));
    // dropped() here is 514 - 512 = 2.
    EXPECT_EQ(c.dropped[0].dropped(), 2);
    // A range names its first and last dropped row; a single dropped row is named alone, as for
    // Transmit_PDO.
    EXPECT_EQ(messages[0], project.file("SDO_Server_CANopen.xml")
                               + QStringLiteral(": SDO_Read holds 514 rows, the table only 512: rows 513 to 514 are not compiled"));
    EXPECT_EQ(c.dropped[1].list, QStringLiteral("Transmit_PDO"));
    EXPECT_TRUE(messages[1].endsWith(QLatin1String(": Transmit_PDO holds 129 rows, the table only 128: row 129 is not compiled")))
        << messages[1].toStdString();
    EXPECT_EQ(c.dropped[2].list, QStringLiteral("Node_Guarding"));
    EXPECT_EQ(c.dropped[3].rows, 140);
    // The SNMP report counts 257, the enabled rows only, although the file holds 267.
    EXPECT_EQ(c.dropped[4].rows, 257);
}

TEST(CompilePipeline, MalformedFileStopsTheCompile)
{
    for (const char *name : {"ParGen.xml", "SDO_Server_CANopen.xml", "SDO_Client_CANopen.xml", "PDO_CANopen.xml",
                             "NodeGuard.xml", "ReStart_CANopen.xml", "SNMP_Trap.xml"}) {
        ProjectFolder project;
        fillProject(project, 1, "gw");
        // Each file in turn is replaced by XML whose row element is never closed.
        project.write(name, "<Root><row a=\"1\"></Root>");
        try {
            project.compile();
            // Reached only if compile returned without throwing.
            ADD_FAILURE() << "no error for " << name;
        } catch (const XmlError &e) {
            // The error names the file the compile failed on.
            EXPECT_EQ(e.file(), project.file(name));
        }
    }
}

TEST(CompilePipeline, WriteBankFilesCreatesBinAndReportsFailures)
{
    ProjectFolder project;
    fillProject(project, 1, "gw");
    const Compilation c = project.compile();
    QString error;
    ASSERT_TRUE(writeBankFiles(project.path(), c, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readAll(project.file("bin/bank1.bin")), c.bank1);
    EXPECT_EQ(testsupport::readAll(project.file("bin/bank2.bin")), c.bank2);

    // bin is a file: nothing can be written, and the error names the place.
    ProjectFolder blocked;
    // A file named bin stops the folder from being made.
    blocked.write("bin", "not a folder");
    EXPECT_FALSE(writeBankFiles(blocked.path(), c, &error));
    EXPECT_TRUE(error.contains(blocked.file("bin"))) << error.toStdString();

    // bank1.bin is a folder: the failure names bank1.bin and bank2.bin is not touched.
    ProjectFolder locked;
    // A folder where bank1.bin should go makes that write fail, and bank2.bin keeps its old
    // content after the failure.
    ASSERT_TRUE(QDir().mkpath(locked.file("bin/bank1.bin")));
    locked.write("bin/bank2.bin", "old");
    EXPECT_FALSE(writeBankFiles(locked.path(), c, &error));
    EXPECT_TRUE(error.contains(QLatin1String("bank1.bin"))) << error.toStdString();
    EXPECT_EQ(testsupport::readAll(locked.file("bin/bank2.bin")), QByteArray("old"));
}

TEST(CompilePipeline, ParseOnlyReadsTheFilesThatExist)
{
    ProjectFolder project;
    // parseProjectFiles returns how many project files it found and parsed: none in an empty
    // folder, all seven after fillProject.
    EXPECT_EQ(parseProjectFiles(ProjectPaths::inFolder(project.path())), 0);
    fillProject(project, 1, "gw");
    EXPECT_EQ(parseProjectFiles(ProjectPaths::inFolder(project.path())), 7);
    project.write("PDO_CANopen.xml", "<a>");
    // An unclosed root makes the parse throw rather than count.
    EXPECT_THROW(parseProjectFiles(ProjectPaths::inFolder(project.path())), XmlError);
}
