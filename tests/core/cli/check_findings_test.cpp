// tessel-cli check: the findings across the tables, as text and as JSON.
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::CliRun;
using testsupport::runCli;

// TESSEL_TEST_DATA is a build-time string macro, and cleanPath folds the "/.." so that the path
// points at the sibling check folder.
QString checkFixture(const char *name)
{
    // The fixtures of the project check's own tests.
    return QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../check/") + QLatin1String(name));
}

// A project with a doubled COB-ID (0x181 typed, 0x180 + node ID 1) and an
// overlap (output byte 3 by a receive PDO and an SDO server write object).
class FaultyProject
{
public:
    FaultyProject()
    {
        // CANopen_IDDev 1 is the node ID that the ADD_ID="Y" transmit row adds to 0x180 to reach
        // 0x181.
        write("ParGen.xml", "<Par_Gen><PROFINET_NB_IN>32</PROFINET_NB_IN><PROFINET_NB_OUT>32</PROFINET_NB_OUT>"
                            "<CANopen_IDDev>1</CANopen_IDDev></Par_Gen>");
        write("PDO_CANopen.xml",
              R"(<EtherNetIP_to_SDO_CANopen><Receive_PDO><row COB-ID="0x201" ADD_ID="N" Dimension="1" Address_B1="3" TimeOut="0" Mnemonic=""/></Receive_PDO>)"
              R"(<Transmit_PDO><row COB-ID="0x181" ADD_ID="N" Dimension="1" Address_B1="0" Send_Time="0" Mnemonic=""/>)"
              R"(<row COB-ID="0x180" ADD_ID="Y" Dimension="1" Address_B1="0" Send_Time="0" Mnemonic=""/></Transmit_PDO></EtherNetIP_to_SDO_CANopen>)");
        write("SDO_Server_CANopen.xml",
              R"(<EtherNetIP_to_SDO_CANopen><SDO_Read/><SDO_Write><row Index="0x2000" SubIndex="1" NByte="1" Address_B1="3" Mnemonic=""/></SDO_Write></EtherNetIP_to_SDO_CANopen>)");
        // The SNMP write row has its own byte and adds no finding, so the test still expects
        // exactly two.
        write("SNMP_Trap.xml",
              R"(<SNMP_Trap><SNMP_Trap_Read/><SNMP_Trap_Write><row Enable="Y" Community_Name="Private" Type="Int" Position="0" Bit="0" NumBits="8" Description="cmd" Conversion="None"/></SNMP_Trap_Write></SNMP_Trap>)");
    }
    QString path() const { return m_dir.path(); }

private:
    // The result of writeAll is not checked, so a failed write shows up only as the later
    // expectations failing.
    void write(const char *name, const QByteArray &bytes)
    {
        testsupport::writeAll(m_dir.filePath(QLatin1String(name)), bytes);
    }
    // The temporary folder and the files in it are deleted when the FaultyProject is destroyed, so
    // each test gets its own project.
    QTemporaryDir m_dir;
};

// Returns the first finding of that kind, or an empty object, whose values then compare unequal
// instead of failing on a missing entry.
QJsonObject findingOfKind(const QJsonArray &findings, const char *kind)
{
    for (const QJsonValue &v : findings)
        if (v.toObject().value(QStringLiteral("kind")).toString() == QLatin1String(kind))
            return v.toObject();
    return {};
}

QStringList rowsOf(const QJsonObject &finding)
{
    QStringList out;
    for (const QJsonValue &v : finding.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject r = v.toObject();
        // Builds "file list row", for example "PDO_CANopen.xml Transmit_PDO 1"; the row goes in a
        // second arg() call because it is an int.
        out.append(QStringLiteral("%1 %2 %3")
                       .arg(r.value(QStringLiteral("file")).toString(), r.value(QStringLiteral("list")).toString())
                       .arg(r.value(QStringLiteral("row")).toInt()));
    }
    return out;
}

} // namespace

TEST(CliCheckFindings, JsonListsTheDoubledCobIdAndTheOverlapWithTheirRows)
{
    FaultyProject project;
    const CliRun r = runCli({"check", "--json", project.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString(); // warnings do not fail the check
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject root = doc.object();

    const QJsonArray files = root.value(QStringLiteral("files")).toArray();
    // The files list has seven entries and ParGen.xml comes first, including the tables that this
    // project does not write.
    ASSERT_EQ(files.size(), 7);
    EXPECT_EQ(files[0].toObject().value(QStringLiteral("file")).toString(), QStringLiteral("ParGen.xml"));
    for (const QJsonValue &f : files)
        EXPECT_EQ(f.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));

    const QJsonArray findings = root.value(QStringLiteral("findings")).toArray();
    ASSERT_EQ(findings.size(), 2) << r.out.toStdString();
    const QJsonObject cob = findingOfKind(findings, "duplicate-cob-id");
    EXPECT_EQ(cob.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
    // A COB-ID clash is not tied to any process image, so it has no area and no bytes.
    EXPECT_TRUE(cob.value(QStringLiteral("area")).isNull());
    EXPECT_TRUE(cob.value(QStringLiteral("bytes")).isNull());
    EXPECT_EQ(rowsOf(cob), (QStringList{"PDO_CANopen.xml Transmit_PDO 1", "PDO_CANopen.xml Transmit_PDO 2"}));
    EXPECT_EQ(cob.value(QStringLiteral("message")).toString(), QStringLiteral("COB-ID 0x181 is used by more than one PDO"));

    const QJsonObject overlap = findingOfKind(findings, "overlap");
    EXPECT_EQ(overlap.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
    EXPECT_EQ(overlap.value(QStringLiteral("area")).toString(), QStringLiteral("output"));
    // Both entries are 3, matching the single output byte that both rows write.
    EXPECT_EQ(overlap.value(QStringLiteral("bytes")).toArray(), (QJsonArray{3, 3}));
    // The order is fixed: the SDO server row comes before the receive PDO row.
    EXPECT_EQ(rowsOf(overlap),
              (QStringList{"SDO_Server_CANopen.xml SDO_Write 1", "PDO_CANopen.xml Receive_PDO 1"}));
    const QJsonObject firstRow = overlap.value(QStringLiteral("rows")).toArray().first().toObject();
    // Each row of a finding also names the column that caused it, here Address_B1 for both byte-3
    // rows.
    EXPECT_EQ(firstRow.value(QStringLiteral("column")).toString(), QStringLiteral("Address_B1"));
}

TEST(CliCheckFindings, TextLinesComeAfterTodaysLinesAndStrictFailsOnWarnings)
{
    FaultyProject project;
    const CliRun plain = runCli({"check", project.path()});
    EXPECT_EQ(plain.exitCode, 0);
    const QStringList lines = plain.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Seven file lines, then the compile and description-files lines, then one line per finding,
    // with empty lines skipped.
    ASSERT_EQ(lines.size(), 7 + 2 + 2) << plain.out.toStdString();
    EXPECT_EQ(lines[7], QStringLiteral("compile: OK"));
    EXPECT_EQ(lines[8], QStringLiteral("description files: OK"));
    // In text form each row of a finding is written as "file list row N", and the rows are
    // separated by semicolons inside the parentheses.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "warning duplicate-cob-id: COB-ID 0x181 is used by more than one PDO "
        "(PDO_CANopen.xml Transmit_PDO row 1; PDO_CANopen.xml Transmit_PDO row 2)")))
        << plain.out.toStdString();

    // --strict turns warnings into exit code 1; the clean fixture has no findings and still exits
    // with 0.
    EXPECT_EQ(runCli({"check", "--strict", project.path()}).exitCode, 1);
    EXPECT_EQ(runCli({"check", "--strict", checkFixture("clean")}).exitCode, 0);
}

TEST(CliCheckFindings, NotesDoNotFailEvenStrictAndRowErrorsFail)
{
    const CliRun unfed = runCli({"check", "--strict", checkFixture("unfed")});
    EXPECT_EQ(unfed.exitCode, 0) << unfed.out.toStdString();
    // A note finding is printed with the prefix "note unfed: " and leaves the exit code at 0 even
    // under --strict.
    EXPECT_TRUE(unfed.out.contains(QLatin1String("note unfed: ")));

    const CliRun errors = runCli({"check", "--json", checkFixture("row-error")});
    EXPECT_EQ(errors.exitCode, 1);
    const QJsonObject root = QJsonDocument::fromJson(errors.out.toUtf8()).object();
    int rowErrors = 0;
    for (const QJsonValue &v : root.value(QStringLiteral("findings")).toArray())
        rowErrors += v.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("row-error");
    EXPECT_EQ(rowErrors, 4);
    // The fourth file entry is the one whose rows are refused, so its status is "error" rather
    // than "ok".
    EXPECT_EQ(root.value(QStringLiteral("files")).toArray()[3].toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("error"));
}

TEST(CliCheckFindings, OptionsMayStandBeforeTheCommandToo)
{
    // The usage says options go before the command: --json and --strict
    // work on either side of it, with the same answer.
    const CliRun after = runCli({"check", "--json", "--strict", checkFixture("row-error")});
    // Both orders are compared with the options-after run by exit code and by the full stdout.
    for (const QStringList &args : {QStringList{"--json", "--strict", "check", checkFixture("row-error")},
                                    QStringList{"--json", "check", "--strict", checkFixture("row-error")}}) {
        const CliRun before = runCli(args);
        EXPECT_EQ(before.exitCode, after.exitCode) << args.join(' ').toStdString() << before.err.toStdString();
        EXPECT_EQ(before.out, after.out) << args.join(' ').toStdString();
    }
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_TRUE(QJsonDocument::fromJson(after.out.toUtf8()).isObject()) << after.out.toStdString();
    // Only where the command takes them.
    EXPECT_EQ(runCli({"--json", "compile", checkFixture("clean")}).exitCode, 2);
    EXPECT_EQ(runCli({"--strict", "eds-objects", checkFixture("clean")}).exitCode, 2);
}

TEST(CliCheckFindings, WrongCallsPrintTheUsage)
{
    // A missing project folder and a misspelled option both exit with 2 rather than being taken as
    // a project path.
    EXPECT_EQ(runCli({"check", "--json"}).exitCode, 2);
    EXPECT_EQ(runCli({"check", "--jsn", checkFixture("clean")}).exitCode, 2);
}
