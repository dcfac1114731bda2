// tessel-cli inspect and decompile on bank images written by tessel-cli compile.
#include "CompilerFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using testsupport::CliRun;
using testsupport::runCli;

// A project with a row in every table, compiled by tessel-cli.
struct CompiledProject
{
    // The project folder holds the XML sources and, after the constructor, the compiled images
    // under bin.
    ProjectFolder project;
    QString bank1, bank2;

    // Writes one file per table and compiles the folder, so every test that builds a
    // CompiledProject starts from freshly compiled images.
    CompiledProject()
    {
        const char *root = "EtherNetIP_to_SDO_CANopen";
        project.write("ParGen.xml", parGenXml({{"PROFINET_IP1", "10"}, {"PROFINET_EN_GAT", "1"}, {"PROFINET_GAT1", "10"},
                                               {"PROFINET_NAME_STA", "hall 3"}, {"CANopen_BAUDRATE", "6"},
                                               {"SNMP_Contact", "ops"}, {"CANopen_HeartBeat_Time", "250"}}));
        // Index is written in decimal here (8192) and inspect must print it as 0x2000, while the
        // Mnemonic "speed" must not appear in its output.
        project.write("SDO_Server_CANopen.xml",
                      tableXml(root, {{"SDO_Read", {R"(Index="8192" SubIndex="1" NByte="2" Address_B1="10" Address_B2="11" Mnemonic="speed")"}},
                                      {"SDO_Write", {}}}));
        project.write("SDO_Client_CANopen.xml",
                      tableXml(root, {{"SDO_Read", {}},
                                      {"SDO_Write", {R"(Device_ID="3" Index="0x6200" SubIndex="1" NByte="1" Poll_Time="0" On_Change="Y" Address_B1="2")"}}}));
        // The transmit PDO sets Send_Time 7 with EnableSync Y, and inspect shows Send_Time=0 for
        // that row.
        project.write("PDO_CANopen.xml",
                      tableXml(root, {{"Receive_PDO", {R"(COB-ID="0x201" Dimension="1" Address_B1="9" TimeOut="5")"}},
                                      {"Transmit_PDO", {R"(COB-ID="0x181" Dimension="1" Address_B1="12" Send_Time="7" EnableSync="Y" NumSync="3")"}}}));
        project.write("NodeGuard.xml", flatXml("Node_Guarding", {R"(NodeID="4" GuardTime="100" LifeTimeFactor="2")"}));
        // Only the second row is enabled, so inspect reports a count of 1 and lists that row as
        // row 2.
        project.write("ReStart_CANopen.xml", flatXml("Enable_ReStart_CANopen", {R"(Enable_ReStart="N")", R"(Enable_ReStart="Y")"}));
        project.write("SNMP_Trap.xml",
                      tableXml("SNMP_Trap", {{"SNMP_Trap_Read", {R"(Enable="Y" Community_Name="public" Type="Int" NumBits="8" IP_Address="127.0.0.1" Description="temp 1" Conversion="Float / 10")",
                                                                 R"(Enable="N" Community_Name="public" Type="Int" NumBits="8" Description="off")"}},
                                             {"SNMP_Trap_Write", {R"(Enable="Y" Community_Name="private" Type="String" NumBits="4" Description="set")"}}}));
        // A failed compile is only recorded with its stderr here; the tests still go on and run
        // against the bank1 and bank2 paths.
        const CliRun r = runCli({"compile", project.path()});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        bank1 = project.file("bin/bank1.bin");
        bank2 = project.file("bin/bank2.bin");
    }
};

TEST(CliBanks, InspectShowsParametersAndTheUsedRowsByTheirFileNames)
{
    const CompiledProject p;
    const CliRun r = runCli({"inspect", p.bank1, p.bank2});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each expected line is matched as a substring of stdout, so the lines may appear in any order
    // and among other output.
    for (const char *line : {"  PROFINET_NAME_STA                      hall 3", "  CANopen_BAUDRATE                       6 (500K)",
                             "SDO_Server_CANopen.xml SDO_Read: 1 of 512",
                             "  1: Index=0x2000 SubIndex=1 NByte=2 Address_B1=10 Address_B2=11",
                             "SDO_Client_CANopen.xml SDO_Write: 1 of 256",
                             "  1: Device_ID=3 Index=0x6200 SubIndex=1 NByte=1 Poll_Time=0 On_Change=Y Address_B1=2",
                             "PDO_CANopen.xml Transmit_PDO: 1 of 128",
                             "  1: COB-ID=0x181 ADD_ID=N Dimension=1 Address_B1=12 Send_Time=0 On_Change=N EnableSync=Y NumSync=3",
                             "ReStart_CANopen.xml Enable_ReStart_CANopen: 1 of 128 restart enabled\n  2: Enable_ReStart=Y\n",
                             "SNMP_Trap.xml SNMP_Trap_Read: 1 of 256",
                             R"(Description="temp 1" IP_Address=127.0.0.1 Conversion="Float / 10")",
                             "SNMP_Trap.xml SNMP_Trap_Write: 1 of 256"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(line))) << line << "\n" << r.out.toStdString();
    // What the images do not hold is not shown as if they did.
    for (const char *absent : {"SNMP_Contact", "HeartBeat", "Mnemonic", "speed", "off"})
        EXPECT_FALSE(r.out.contains(QLatin1StringView(absent))) << absent;
}

TEST(CliBanks, InspectJsonIsOneDocumentWithEveryField)
{
    const CompiledProject p;
    const CliRun r = runCli({"inspect", "--json", p.bank1, p.bank2});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["bank1"].toString(), p.bank1);
    const QJsonObject params = o["parameters"].toObject();
    // Every element the compiler reads: 28 with the gateway on.
    EXPECT_EQ(params.size(), 28);
    EXPECT_EQ(params["PROFINET_GAT1"].toString(), QStringLiteral("10"));
    EXPECT_EQ(params["CANopen_BAUDRATE"].toString(), QStringLiteral("6"));
    const QJsonArray tables = o["tables"].toArray();
    // tables[5] is the Transmit_PDO list and tables[8] the SNMP_Trap_Read list, so this count
    // fixes the order of the list.
    ASSERT_EQ(tables.size(), 10);
    const QJsonObject pdo = tables[5].toObject();
    EXPECT_EQ(pdo["file"].toString(), QStringLiteral("PDO_CANopen.xml"));
    EXPECT_EQ(pdo["list"].toString(), QStringLiteral("Transmit_PDO"));
    EXPECT_EQ(pdo["count"].toInt(), 1);
    EXPECT_EQ(pdo["capacity"].toInt(), 128);
    const QJsonObject row = pdo["rows"].toArray()[0].toObject();
    // QJsonObject returns its keys sorted, so the expected list is in alphabetical order and
    // includes the row number key "row".
    EXPECT_EQ(row.keys(), (QStringList{"ADD_ID", "Address_B1", "COB-ID", "Dimension", "EnableSync", "NumSync",
                                       "On_Change", "Send_Time", "row"}));
    EXPECT_EQ(row["NumSync"].toString(), QStringLiteral("3"));
    const QJsonObject snmpRead = tables[8].toObject()["rows"].toArray()[0].toObject();
    EXPECT_EQ(snmpRead.size(), 14); // the row number and the 13 columns but Mnemonic
    EXPECT_EQ(snmpRead["Description"].toString(), QStringLiteral("temp 1"));
    // The project above gives at least one note, for example for the disabled SNMP row.
    EXPECT_FALSE(o["notes"].toArray().isEmpty());
}

TEST(CliBanks, DecompileWritesFilesThatCompileToTheSameImages)
{
    const CompiledProject p;
    QTemporaryDir out;
    const QString dir = out.filePath("restored");
    const CliRun r = runCli({"decompile", p.bank1, p.bank2, dir});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One note line per kind of loss, each kind once.
    const QStringList notes = r.out.split(u'\n').filter(QRegularExpression("^note: "));
    // Putting the notes into a QSet removes any repeats, so equal sizes mean that no note line is
    // printed twice.
    EXPECT_EQ(notes.size(), QSet<QString>(notes.begin(), notes.end()).size());
    for (const char *kind : {"Mnemonic", "SNMP agent settings", "disabled rows", "Transmit_PDO rows 1 are sent on SYNC",
                             "ReStart_CANopen.xml"})
        EXPECT_TRUE(r.out.contains(QLatin1StringView(kind))) << kind << "\n" << r.out.toStdString();

    const CliRun again = runCli({"compile", dir});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(testsupport::readAll(dir + "/bin/bank1.bin"), testsupport::readAll(p.bank1));
    EXPECT_EQ(testsupport::readAll(dir + "/bin/bank2.bin"), testsupport::readAll(p.bank2));
    // What is not in the images comes back as the dialog's defaults.
    const QByteArray parGen = testsupport::readAll(dir + "/ParGen.xml");
    // Both forms of the empty element are accepted, since only emptiness is being checked.
    EXPECT_TRUE(parGen.contains("<SNMP_Contact />") || parGen.contains("<SNMP_Contact/>")) << parGen.constData();
    EXPECT_TRUE(parGen.contains("<CANopen_HeartBeat_Time>1000</CANopen_HeartBeat_Time>"));
}

TEST(CliBanks, RefusalsNameFileReasonAndOffsetAndWriteNothing)
{
    const CompiledProject p;
    QTemporaryDir dir;
    QByteArray bad = testsupport::readAll(p.bank1);
    // Byte 200 lies inside the parameter block, whose checksum is reported at offset 2044 (0x7FC).
    bad[200] = char(bad[200] + 1); // breaks the checksum
    const QString badPath = dir.filePath("bad1.bin");
    ASSERT_TRUE(testsupport::writeAll(badPath, bad));
    const QString target = dir.filePath("out");

    const struct
    {
        QStringList args;
        QString message;
    } cases[] = {
        {{"inspect", p.bank2, p.bank2}, p.bank2 + ": offset 27136 (0x6A00): 57344 bytes; a bank 1 image has 27136"},
        {{"inspect", "--json", badPath, p.bank2}, badPath + ": offset 2044 (0x7FC): the parameter block's checksum is 0x"},
        {{"decompile", badPath, p.bank2, target}, badPath + ": offset 2044 (0x7FC): the parameter block's checksum"},
        {{"decompile", p.bank1, p.bank1, target}, p.bank1 + ": offset 27136 (0x6A00): 27136 bytes; a bank 2 image has 57344"},
        {{"decompile", p.bank1, dir.filePath("none.bin"), target}, dir.filePath("none.bin") + ": offset 0 (0x0): "},
        {{"decompile", p.bank1, p.bank2, p.project.path()}, p.project.path() + ": not empty"},
    };
    // Every refusal must exit with 1, print only to stderr and print nothing to stdout, not even
    // with --json.
    for (const auto &c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tessel-cli: ") + c.message))
            << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    // Only the corrupted image that the test itself wrote may be left in the temporary folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"bad1.bin"});

    // A missing or extra argument is a usage error and exits with 2, unlike the refusals above,
    // which exit with 1.
    for (const QStringList &args : {QStringList{"inspect", p.bank1}, QStringList{"decompile", p.bank1, p.bank2},
                                    QStringList{"inspect", p.bank1, p.bank2, "extra"}})
        EXPECT_EQ(runCli(args).exitCode, 2) << args.join(' ').toStdString();
}

} // namespace
