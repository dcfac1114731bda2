// tessel-cli compile and check, run as a separate process.
#include "TestSupport.h"

#include "core/lang/StringTable.h"
#include "core/params/CommParams.h"
#include "core/params/CommParamsCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::CliRun;
using testsupport::runCli;

class Project
{
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) { ASSERT_TRUE(testsupport::writeAll(file(name), bytes)); }

private:
    QTemporaryDir m_dir;
};

QByteArray sdoServer(const QByteArray &readRows)
{
    return "<EtherNetIP_to_SDO_CANopen><SDO_Read>" + readRows
        + "</SDO_Read><SDO_Write/></EtherNetIP_to_SDO_CANopen><!--SW_VERSION = 1.002-->";
}

const QByteArray kGoodSdoRow =
    R"(<row Index="0x2000" SubIndex="1" NByte="2" Address_B1="10" Address_B2="11" Address_B3="" Address_B4="" Mnemonic="Speed"/>)";

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The project holds only an SDO server file with two good rows. Every other table file is absent,
// so the compile must fill those tables from defaults and report zero rows for them.
TEST(CliCompile, EmptyProjectWritesBothBanksAndCounts)
{
    Project project;
    project.write("SDO_Server_CANopen.xml", sdoServer(kGoodSdoRow + kGoodSdoRow));
    const CliRun r = runCli({"compile", project.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(project.file("bin/bank1.bin")).size(), 27136);
    EXPECT_EQ(QFileInfo(project.file("bin/bank2.bin")).size(), 57344);
    const QStringList out = lines(r.out);
    // The counts come first, one line per table, in this fixed order. Each line reads "N of
    // capacity". Only SDO server read holds the two rows; every other count is 0.
    const QStringList expectedCounts = {
        "SDO server read: 2 of 512", "SDO server write: 0 of 512", "SDO client read: 0 of 256",
        "SDO client write: 0 of 256", "receive PDO: 0 of 128",    "transmit PDO: 0 of 128",
        "node guarding: 0 of 128",    "restart enabled: 0 of 128", "SNMP read: 0 of 256",
        "SNMP write: 0 of 256",
    };
    // The size assertion comes before mid(), so a short output fails here rather than comparing a
    // truncated list. Lines after the counts, such as the bank summary, are allowed.
    ASSERT_GE(out.size(), expectedCounts.size());
    EXPECT_EQ(out.mid(0, expectedCounts.size()), expectedCounts);
    EXPECT_TRUE(r.out.contains(QStringLiteral("bank1.bin (27136 bytes)")));
    // A valid project must produce no warnings at all.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // A second run gives the same bytes.
    const QByteArray first = testsupport::readAll(project.file("bin/bank2.bin"));
    // The second compile runs over the bin folder left by the first. It must succeed there and
    // give byte-identical output.
    EXPECT_EQ(runCli({"compile", project.path()}).exitCode, 0);
    EXPECT_EQ(testsupport::readAll(project.file("bin/bank2.bin")), first);
    // The content is also pinned at two offsets. A run that writes the same wrong bytes twice
    // therefore still fails.
    EXPECT_EQ(quint8(first[4]), 0x00);
    EXPECT_EQ(quint8(first[5]), 0x20);
}

// Each case starts from a valid project with a stale bank1 and then adds one broken file. The
// compile must exit 1 and name the file's full path and the reason on stderr. It must also leave
// bank1 as it was, create no bank2 and print nothing on stdout.
TEST(CliCompile, ErrorsStopTheCompileAndLeaveTheBanksAlone)
{
    const struct
    {
        const char *file;
        QByteArray content;
        const char *reason;
    } cases[] = {
        {"PDO_CANopen.xml", "<EtherNetIP_to_SDO_CANopen><Receive_PDO>", "not a valid XML file"},
        {"SDO_Server_CANopen.xml", sdoServer(R"(<row Index="0x2000" SubIndex="one" NByte="1" Address_B1="1"/>)"),
         "SDO_Read row 1: attribute SubIndex is not a whole number"},
    };
    // A fresh Project per case keeps files from one case out of the next.
    for (const auto &c : cases) {
        Project project;
        project.write("SDO_Server_CANopen.xml", sdoServer(kGoodSdoRow));
        // The stale bytes act as a marker. If they are unchanged after the failed compile, nothing
        // was partly written.
        project.write("bin/bank1.bin", "old bank 1");
        project.write(c.file, c.content);
        const CliRun r = runCli({"compile", project.path()});
        EXPECT_EQ(r.exitCode, 1) << c.file;
        EXPECT_TRUE(r.err.contains(project.file(c.file))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
        EXPECT_EQ(testsupport::readAll(project.file("bin/bank1.bin")), QByteArray("old bank 1"));
        EXPECT_FALSE(QFileInfo::exists(project.file("bin/bank2.bin")));
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// Exit codes are split by kind. Failures of the project or the disk give 1, and wrong argument
// lists give 2 plus the usage text.
TEST(CliCompile, FailedWriteAndWrongCalls)
{
    Project project;
    // A regular file named "bin" sits where the output folder must go, so writing the banks fails.
    // The error has to name that path.
    project.write("bin", "a file where the folder should be");
    CliRun r = runCli({"compile", project.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(project.file("bin"))) << r.err.toStdString();

    // A missing project folder counts as a failure of input, exit 1, not as a usage error.
    r = runCli({"compile", project.file("no-such-folder")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("not a project folder"))) << r.err.toStdString();

    // The cases cover compile with no folder, compile with two folders, and check with no folder.
    for (const QStringList &args : {QStringList{"compile"}, QStringList{"compile", "a", "b"}, QStringList{"check"}}) {
        r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QLatin1String("usage: tessel-cli"))) << r.err.toStdString();
    }
}

TEST(CliCheck, PassingProjectReportsEveryFile)
{
    Project project;
    project.write("SDO_Server_CANopen.xml", sdoServer(kGoodSdoRow));
    // The default CommParams are serialized into a ParGen.xml that passes the check. This gives
    // the check a present, valid ParGen.
    QByteArray parGen = params::serialize(params::CommParams{});
    project.write("ParGen.xml", parGen);
    const CliRun r = runCli({"check", project.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // Check reports in a fixed order. ParGen comes first, then each table file, with absent files
    // reported as OK on defaults. Then come the compile and the description files, and then the
    // findings across tables. The note at the end does not change the exit code of 0.
    EXPECT_EQ(lines(r.out), (QStringList{
                                "ParGen.xml: OK",
                                "SDO_Server_CANopen.xml: OK",
                                "SDO_Client_CANopen.xml: OK (no file: the editor's defaults)",
                                "PDO_CANopen.xml: OK (no file: the editor's defaults)",
                                "NodeGuard.xml: OK (no file: the editor's defaults)",
                                "ReStart_CANopen.xml: OK (no file: the editor's defaults)",
                                "SNMP_Trap.xml: OK (no file: the editor's defaults)",
                                "compile: OK",
                                "description files: OK",
                                // Then the findings across the tables: nothing writes the bytes the row reads.
                                "note unfed: Input data area, bytes 10 to 11: read, but written by no row "
                                "(SDO_Server_CANopen.xml SDO_Read row 1)",
                            }));
}

TEST(CliCheck, FailingFilesShowTheirEditorsMessage)
{
    Project project;
    params::CommParams values;
    values.deviceId = QStringLiteral("0");
    project.write("ParGen.xml", params::serialize(values));
    project.write("SDO_Server_CANopen.xml",
                  sdoServer(kGoodSdoRow + R"(<row Index="0x2001" SubIndex="1" NByte="3" Address_B1="1" Address_B2="2" Address_B3="3" Address_B4=""/>)"));
    // SNMP_Trap.xml is truncated XML. Its line must carry the file's path and the parse reason
    // instead of a row message.
    project.write("SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>");
    const CliRun r = runCli({"check", project.path()});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList out = lines(r.out);
    // Nine lines for the files, the compile and the description files, then
    // the findings: two failing rows and two notes.
    ASSERT_EQ(out.size(), 13) << r.out.toStdString();

    const StringTable strings;
    // The expected text comes from params::check itself, not a hard-coded string. The CLI must
    // therefore print that function's message word for word.
    const params::CheckResult expected = params::check(values, strings);
    ASSERT_FALSE(expected.passed());
    EXPECT_EQ(out[0], QStringLiteral("ParGen.xml: ") + expected.message);
    EXPECT_TRUE(out[1].startsWith(QStringLiteral("SDO_Server_CANopen.xml: ") + QStringLiteral("Error row 2")))
        << out[1].toStdString();
    EXPECT_TRUE(out[6].startsWith(QStringLiteral("SNMP_Trap.xml: ") + project.file("SNMP_Trap.xml"))) << out[6].toStdString();
    EXPECT_TRUE(out[6].contains(QLatin1String("not a valid XML file")));
    // The compile line only has to be present. Its text depends on the failing files.
    EXPECT_TRUE(out[7].startsWith(QLatin1String("compile: "))) << out[7].toStdString();
    // Each row error is printed again as a finding, suffixed with the file, the table and the row.
    // out[11] and out[12] are the two notes, which are not examined.
    EXPECT_EQ(out[9], QStringLiteral("error row-error: ") + expected.message + QStringLiteral(" (ParGen.xml Par_Gen row 1)"));
    EXPECT_TRUE(out[10].startsWith(QLatin1String("error row-error: Error row 2")));
    EXPECT_TRUE(out[10].endsWith(QLatin1String("(SDO_Server_CANopen.xml SDO_Read row 2)"))) << out[10].toStdString();
}

// This writes 31 receive PDOs with COB-IDs 0x201 to 0x21F, each mapped to its own single byte. The
// check still passes, but the description-files line must name row 31 as the one dropped from the
// EDS.
TEST(CliCheck, PdosTheEdsCannotHoldAreNamedWithoutFailing)
{
    Project project;
    QByteArray rows;
    for (int i = 1; i <= 31; ++i)
        rows += QStringLiteral(R"(<row COB-ID="%1" ADD_ID="N" Dimension="1" Address_B1="%2" Address_B2="" )"
                               R"(Address_B3="" Address_B4="" Address_B5="" Address_B6="" Address_B7="" )"
                               R"(Address_B8="" TimeOut="0" Mnemonic=""/>)")
                    .arg(0x200 + i)
                    .arg(i)
                    .toLatin1();
    project.write("PDO_CANopen.xml",
                  "<EtherNetIP_to_SDO_CANopen><Receive_PDO>" + rows + "</Receive_PDO><Transmit_PDO/></EtherNetIP_to_SDO_CANopen>");
    const CliRun r = runCli({"check", project.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QStringList out = lines(r.out);
    // filter() must yield exactly one description-files line. That line must name only row 31.
    EXPECT_EQ(out.filter(QStringLiteral("description files:")),
              QStringList{QStringLiteral(
                  "description files: PDO_CANopen.xml, Receive_PDO row 31: left out of the EDS (at most 30 PDOs per direction)")})
        << r.out.toStdString();
}

// This writes 514 rows into a table of 512. Check treats the overflow as a failure (exit 1), while
// compile keeps the first 512 rows, exits 0 and only warns on stderr.
TEST(CliCheck, RowsBeyondATableAreNamed)
{
    Project project;
    QByteArray rows;
    for (int i = 0; i < 514; ++i)
        rows += kGoodSdoRow;
    project.write("SDO_Server_CANopen.xml", sdoServer(rows));
    const CliRun r = runCli({"check", project.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("compile: ") + project.file("SDO_Server_CANopen.xml")
                               + QStringLiteral(": SDO_Read holds 514 rows, the table only 512: rows 513 to 514 are not compiled")))
        << r.out.toStdString();

    // The compile itself goes on and says so on stderr.
    const CliRun c = runCli({"compile", project.path()});
    EXPECT_EQ(c.exitCode, 0);
    EXPECT_TRUE(c.out.contains(QLatin1String("SDO server read: 512 of 512")));
    EXPECT_TRUE(c.err.contains(QLatin1String("warning:"))) << c.err.toStdString();
}

// The messages imply grids of 32 node-guarding rows and 256 SNMP read rows. Rows 33 and 257 to 258
// are the first ones past them. Exit codes are not asserted here, only that each file's line names
// the overflow.
TEST(CliCheck, RowsPastTheEditorsGridsAreNamedInPlaceOfOk)
{
    Project project;
    QByteArray guards;
    for (int i = 1; i <= 33; ++i)
        guards += QStringLiteral(R"(<row NodeID="%1" GuardTime="100" LifeTimeFactor="3" Mnemonic=""/>)").arg(i).toLatin1();
    project.write("NodeGuard.xml", "<Node_Guarding>" + guards + "</Node_Guarding>");
    QByteArray snmpRows;
    for (int i = 1; i <= 258; ++i)
        snmpRows += R"(<row Enable="N" Community_Name="public"/>)";
    project.write("SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>" + snmpRows + "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");
    const CliRun r = runCli({"check", project.path()});
    const QStringList out = lines(r.out);
    EXPECT_EQ(out.filter(QStringLiteral("NodeGuard.xml")),
              QStringList{QStringLiteral("NodeGuard.xml: Node_Guarding: rows 33 to 33 of the file: past the editor's "
                                         "rows; the editor neither shows nor saves them")})
        << r.out.toStdString();
    EXPECT_EQ(out.filter(QStringLiteral("SNMP_Trap.xml")),
              QStringList{QStringLiteral("SNMP_Trap.xml: SNMP_Trap_Read: rows 257 to 258 of the file: past the editor's "
                                         "rows; the editor neither shows nor saves them")})
        << r.out.toStdString();
}

TEST(CliCheck, MalformedParGenIsReportedOnItsOwnLine)
{
    Project project;
    // Par_Gen is never closed, so ParGen.xml cannot be parsed.
    project.write("ParGen.xml", "<Par_Gen><PROFINET_NB_IN>4</PROFINET_NB_IN>");
    project.write("SDO_Server_CANopen.xml", sdoServer(kGoodSdoRow));
    const CliRun r = runCli({"check", project.path()});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList out = lines(r.out);
    // ParGen yields no row-error finding because it was never parsed. The only finding is the note
    // about the unfed bytes of kGoodSdoRow.
    ASSERT_EQ(out.size(), 10) << r.out.toStdString(); // the nine lines and one note
    EXPECT_TRUE(out[9].startsWith(QLatin1String("note unfed: "))) << out[9].toStdString();
    EXPECT_TRUE(out[0].startsWith(QStringLiteral("ParGen.xml: ") + project.file("ParGen.xml"))) << out[0].toStdString();
    // The table checks fall back to the default data-area sizes, as the editors do.
    EXPECT_EQ(out[1], QStringLiteral("SDO_Server_CANopen.xml: OK"));
    // The compile line reports the same parse failure, naming ParGen.xml's path.
    EXPECT_TRUE(out[7].startsWith(QStringLiteral("compile: ") + project.file("ParGen.xml"))) << out[7].toStdString();
}
