/*
 * Tests the writer that turns an SNMP trap table (XML with read and write lists of rows carrying
 * Enable, Type and Description) into a MIB module text: fixed lines, plus generated read objects,
 * write objects and one notification per read object. The expected fixed module is built from a
 * template by filling in the product texts and switching to CR LF, and groupsOf cuts the generated
 * blocks out from between known anchor lines. Each test gets its own temporary folder holding
 * SNMP_Trap.xml. The later tests feed the written module to external MIB compilers (snmptranslate,
 * smilint, pysmi), and skip when the base modules cannot be found.
 */
#include "DevFilesTestSupport.h"
#include "TestSupport.h"

#include "ProductIdentity.h"
#include "core/base/Prompter.h"
#include "core/devfiles/LeftOutRows.h"
#include "core/devfiles/Mib.h"
#include "core/lang/StringTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace devfilestest;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The module of a project without SNMP objects, LF line ends; "@ORG@",
// "@C1@" ... "@C4@" and "@PEN@" stand for the maker's texts of this build.
const char *const kEmptyModule = R"(GATEWAY DEFINITIONS ::= BEGIN
IMPORTS
       MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE
         FROM SNMPv2-SMI
         DisplayString, TimeStamp
         FROM SNMPv2-TC
         enterprises
         FROM RFC1155-SMI;

identity MODULE-IDENTITY
    LAST-UPDATED "201701310000Z"
    ORGANIZATION "@ORG@"
    CONTACT-INFO
	 "@C1@
    @C2@
    @C3@
    @C4@"
    DESCRIPTION
	"MIB objects for agent module "
    REVISION     "201701310000Z"
    DESCRIPTION
	"Corrected notification "
    REVISION     "200202060000Z"
    DESCRIPTION
	"First draft"
    ::= { varnholt 2 }
varnholt          OBJECT IDENTIFIER ::= { enterprises @PEN@ }
gateway OBJECT IDENTIFIER::= { varnholt 1 }
application OBJECT IDENTIFIER::= { gateway 1 }
data OBJECT IDENTIFIER::= { application 1 }
hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  DESCRIPTION "" ::= { data 1}
countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  DESCRIPTION "" ::= { data 2}
countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  DESCRIPTION "" ::= { data 3}
bufferin OBJECT IDENTIFIER::= { data 4 }
bufferinblk1 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.1" ::= { bufferin 1 }
bufferinblk2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.2" ::= { bufferin 2 }
bufferinblk3 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.3" ::= { bufferin 3 }
bufferinblk4 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.4" ::= { bufferin 4 }
bufferinblk5 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.5" ::= { bufferin 5 }
bufferinblk6 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.6" ::= { bufferin 6 }
bufferinblk7 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.7" ::= { bufferin 7 }
bufferinblk8 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "data block n.8" ::= { bufferin 8 }
 bufferinval OBJECT IDENTIFIER::= { bufferin 9 }
bufferout OBJECT IDENTIFIER::= { data 5 }
bufferoutblk1 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.1" ::= { bufferout 1 }
bufferoutblk2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.2" ::= { bufferout 2 }
bufferoutblk3 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.3" ::= { bufferout 3 }
bufferoutblk4 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.4" ::= { bufferout 4 }
bufferoutblk5 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.5" ::= { bufferout 5 }
bufferoutblk6 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.6" ::= { bufferout 6 }
bufferoutblk7 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.7" ::= { bufferout 7 }
bufferoutblk8 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "data block n.8" ::= { bufferout 8 }
 bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }
traps OBJECT IDENTIFIER::= { application 2 }
 trapsval OBJECT IDENTIFIER::= { traps 1 }
END
)";

// Gives the exact bytes the writer must produce when no row is enabled. Each placeholder is
// replaced by its product constant, with the enterprise number rendered in decimal.
QByteArray expectedEmptyModule()
{
    QByteArray text(kEmptyModule);
    text.replace("@ORG@", product::kMibOrganization);
    text.replace("@C1@", product::kMibContactLines[0]);
    text.replace("@C2@", product::kMibContactLines[1]);
    text.replace("@C3@", product::kMibContactLines[2]);
    text.replace("@C4@", product::kMibContactLines[3]);
    text.replace("@PEN@", QByteArray::number(product::kMibEnterpriseNumber));
    // Runs last, so every template line, including the one after END, must end with CR LF in the
    // writer's output; a writer that emits bare LF fails every comparison with this text.
    text.replace("\n", "\r\n");
    return text;
}

// The lines between the line `after` and the line `before` of a module.
QStringList linesBetween(const QStringList &lines, const QString &after, const QString &before)
{
    // indexOf matches whole lines exactly, so the anchor texts must equal the fixed lines
    // character for character, leading spaces included.
    const qsizetype from = lines.indexOf(after);
    const qsizetype to = lines.indexOf(before);
    // A missing or misordered anchor yields a one-line marker, not an empty list, so a broken
    // module cannot pass as a group that is expected to be empty, and the marker shows up in the
    // failure message.
    if (from < 0 || to < from)
        return {QStringLiteral("<group not found>")};
    // Takes only the lines strictly between the anchors: with after at index 5 and before at index
    // 9, mid(6, 3) returns indexes 6, 7 and 8.
    return lines.mid(from + 1, to - from - 1);
}

// The three generated blocks of one module, each held as lines without their CR LF.
struct Groups
{
    QStringList readObjects, writeObjects, notifications;
};

Groups groupsOf(const QByteArray &module)
{
    bool ok = false;
    // crlfLines splits the module into lines; ok reports whether every line ended with CR LF, and
    // that is checked as an expectation so the groups are still compared.
    const QStringList lines = crlfLines(module, &ok);
    EXPECT_TRUE(ok) << "every line ends with CR LF";
    Groups g;
    // Each block sits between fixed lines of the template: read objects between the bufferinval
    // node and bufferout, write objects between bufferoutval and traps, notifications between
    // trapsval and END.
    g.readObjects = linesBetween(lines, QStringLiteral(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }"),
                                 QStringLiteral("bufferout OBJECT IDENTIFIER::= { data 5 }"));
    g.writeObjects = linesBetween(lines, QStringLiteral(" bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }"),
                                  QStringLiteral("traps OBJECT IDENTIFIER::= { application 2 }"));
    g.notifications =
        linesBetween(lines, QStringLiteral(" trapsval OBJECT IDENTIFIER::= { traps 1 }"), QStringLiteral("END"));
    return g;
}

// Each test gets a new QTemporaryDir, removed with its contents afterwards, so table and output
// files never leak between tests.
class MibTest : public ::testing::Test
{
protected:
    QString trapPath() const { return dir.filePath(QStringLiteral("SNMP_Trap.xml")); }
    // Renders through both readers: the file reader and the in-memory reader must give identical
    // text, and the file-based text is returned. mibText is called directly, so the description
    // checks that writeMibFile applies are not involved here.
    QByteArray moduleFor(const QByteArray &trapXml)
    {
        EXPECT_TRUE(writeAll(trapPath(), trapXml));
        const QByteArray text = devfiles::mibText(devfiles::Read_MIB_Lists(trapPath()));
        // The reader on the bytes in memory gives the same module.
        EXPECT_EQ(devfiles::mibText(devfiles::mibListsFromBytes(trapXml)), text);
        return text;
    }
    QTemporaryDir dir;
};

TEST_F(MibTest, ProjectWithoutTableGivesExactlyTheFixedLines)
{
    // No SNMP_Trap.xml has been written yet, and the writer still succeeds with the fixed module,
    // so a missing table is treated as one without rows.
    const QString out = dir.filePath(QStringLiteral("out.mib"));
    QString error;
    ASSERT_TRUE(devfiles::writeMibFile(trapPath(), out, &error)) << error.toStdString();
    // Lowercase "n" and a missing Enable attribute both count as disabled in the table that
    // follows.
    EXPECT_EQ(readAll(out), expectedEmptyModule());

    // A table with only disabled rows, or with empty lists, gives the same text.
    EXPECT_EQ(moduleFor(snmpTrapXml({{"N", "Int", "a1"}, {nullptr, "Int", "a2"}}, {{"n", "Int", "b1"}})),
              expectedEmptyModule());
}

TEST_F(MibTest, EnabledRowsBecomeNumberedObjectsAndReadRowsNotifications)
{
    // Rows are numbered among enabled rows only. "y" enables and "INT" selects INTEGER, so case is
    // ignored. A missing Type gives OCTET STRING, and a missing or empty description gives a
    // generated name.
    const QByteArray module = moduleFor(snmpTrapXml(
        {
            {"Y", "String", "name1"},
            {"N", "Int", "off1"},      // disabled: no number, no line
            {"Y", "Int", "temp1"},     // the second enabled row
            {"y", "INT", ""},          // enabled in any case, INT in any case, no description
            {"Y", nullptr, nullptr},   // no Type: not INT; no Description: empty
            {nullptr, "Int", "noflag"} // no Enable: not enabled
        },
        {{"Y", "Int", "setpoint"}, {"N", "Int", "spare"}, {"Y", "String", ""}}));

    const Groups g = groupsOf(module);
    // An enabled row's description serves as both the object name and its DESCRIPTION text.
    // Without one, the name is bufferinval plus the row's number: file row 4 is the third enabled
    // row, giving bufferinval3.
    const QStringList expectedRead = {
        R"(name1 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "name1" ::= { bufferinval 1 })",
        R"(temp1 OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION "temp1" ::= { bufferinval 2 })",
        R"(bufferinval3 OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { bufferinval 3 })",
        R"(bufferinval4 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { bufferinval 4 })",
    };
    // The third write row becomes bufferoutval2 because the disabled "spare" row takes no number.
    const QStringList expectedWrite = {
        R"(setpoint OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-write STATUS current DESCRIPTION "setpoint" ::= { bufferoutval 1 })",
        R"(bufferoutval2 OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION "" ::= { bufferoutval 2 })",
    };
    // One notification per read object only; none for the write objects.
    const QStringList expectedNotifications = {
        R"(trapval1 NOTIFICATION-TYPE STATUS current DESCRIPTION "name1" ::= { trapsval 1 })",
        R"(trapval2 NOTIFICATION-TYPE STATUS current DESCRIPTION "temp1" ::= { trapsval 2 })",
        R"(trapval3 NOTIFICATION-TYPE STATUS current DESCRIPTION "" ::= { trapsval 3 })",
        R"(trapval4 NOTIFICATION-TYPE STATUS current DESCRIPTION "" ::= { trapsval 4 })",
    };
    EXPECT_EQ(g.readObjects, expectedRead);
    EXPECT_EQ(g.writeObjects, expectedWrite);
    // Notification n carries the description of read object n, and empty descriptions stay empty
    // rather than taking the generated name.
    EXPECT_EQ(g.notifications, expectedNotifications);

    // Everything outside the generated groups is the fixed text.
    QByteArray fixed = module;
    // Deleting each generated line with its CR LF must leave the fixed module byte for byte, so
    // the writer inserts lines and alters no template text.
    for (const QStringList *group : {&g.readObjects, &g.writeObjects, &g.notifications})
        for (const QString &line : *group)
            fixed.replace((line + QStringLiteral("\r\n")).toLatin1(), QByteArray());
    EXPECT_EQ(fixed, expectedEmptyModule());
}

TEST_F(MibTest, ListsStopAtTheirCapacityAndTheLeftOutRowsAreNamed)
{
    QList<SnmpRow> read;
    QList<QByteArray> names;
    // 260 read rows with r2 disabled give 259 enabled rows. At 256 per list the module keeps r1
    // and r3 to r257, and r258, r259 and r260 are left out.
    for (int i = 1; i <= 260; ++i) {
        names << "r" + QByteArray::number(i);
        // names owns the bytes each row's description pointer refers to, so they stay alive until
        // snmpTrapXml has read them.
        read.append(SnmpRow{i == 2 ? "N" : "Y", "Int", names.last().constData()});
    }
    QList<SnmpRow> write = {{"Y", "Int", "w1"}};
    const QByteArray module = moduleFor(snmpTrapXml(read, write));

    const Groups g = groupsOf(module);
    // There is one notification per kept read object, so the cap applies to notifications as well.
    ASSERT_EQ(g.readObjects.size(), 256);
    ASSERT_EQ(g.notifications.size(), 256);
    EXPECT_TRUE(g.readObjects.last().startsWith(QStringLiteral("r257 OBJECT-TYPE")));
    // The last kept row is file row 257 and carries number 256, since numbers count only enabled
    // rows.
    EXPECT_TRUE(g.readObjects.last().endsWith(QStringLiteral("{ bufferinval 256 }")));
    EXPECT_EQ(g.writeObjects.size(), 1);

    // Row 2 is disabled, so the 256th enabled row is file row 257.
    const QList<devfiles::LeftOutRow> left = devfiles::leftOutRows(dir.path());
    ASSERT_EQ(left.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(left[i].file, QStringLiteral("SNMP_Trap.xml"));
        EXPECT_EQ(left[i].list, QStringLiteral("SNMP_Trap_Read"));
        EXPECT_EQ(left[i].row, 258 + i);
    }
    // The message names file, list and file row, and gives the 256 limit.
    EXPECT_EQ(devfiles::describe(left[0]),
              QStringLiteral("SNMP_Trap.xml, SNMP_Trap_Read row 258: left out of the MIB (a list holds at most 256 "
                             "enabled objects)"));
}

TEST_F(MibTest, FailuresWriteNothingAndKeepTheExistingFile)
{
    const QString out = dir.filePath(QStringLiteral("out.mib"));
    ASSERT_TRUE(writeAll(out, "previous"));

    // A table that is not well-formed stops the export.
    ASSERT_TRUE(writeAll(trapPath(), "<SNMP_Trap><SNMP_Trap_Read>"));
    QString error;
    EXPECT_FALSE(devfiles::writeMibFile(trapPath(), out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("SNMP_Trap.xml"))) << error.toStdString();
    EXPECT_EQ(readAll(out), QByteArray("previous"));

    // A target that cannot be written is reported.
    QFile::remove(trapPath());
    error.clear();
    EXPECT_FALSE(devfiles::writeMibFile(trapPath(), dir.filePath(QStringLiteral("missing/out.mib")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("out.mib"))) << error.toStdString();
}

TEST_F(MibTest, CharactersOutsidePrintableAsciiCannotBreakALine)
{
    const QByteArray module =
        moduleFor(snmpTrapXml({{"Y", "Int", "t&#10;emp&#233;"}}, {}));
    const Groups g = groupsOf(module);
    ASSERT_EQ(g.readObjects.size(), 1);
    EXPECT_EQ(g.readObjects[0],
              QStringLiteral(R"(t?emp? OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION "t?emp?" ::= { bufferinval 1 })"));
}

// A description is the name of its object: one that is not a MIB name, or
// that names an object the module already has, stops the writer, which
// names the row; the existing file stays.
TEST_F(MibTest, DescriptionThatCannotNameAnObjectStopsTheWriter)
{
    const QString out = dir.filePath(QStringLiteral("out.mib"));
    // 65 characters, one over the limit: the 64-character prefix passes in the accepted table
    // below.
    const QByteArray longName = "a" + QByteArray(64, 'b');
    // Each case is a table that must make writeMibFile fail, plus a fragment its error must
    // contain. Disabled rows are never checked: the second case's bad first write row is skipped
    // and row 2 is reported.
    const struct
    {
        QList<SnmpRow> read, write;
        const char *inMessage;
    } cases[] = {
        {{{"Y", "Int", "ok1"}, {"Y", "Int", "te&quot;mp"}}, {}, "SNMP_Trap_Read row 2: the description \"te\"mp\" is not"},
        {{}, {{"N", "Int", "x&quot;"}, {"Y", "Int", "a b"}}, "SNMP_Trap_Write row 2: the description \"a b\" is not"},
        {{{"Y", "Int", "Temp"}}, {}, "row 1: the description \"Temp\" is not"},
        {{{"Y", "Int", "1abc"}}, {}, "row 1: the description \"1abc\" is not"},
        {{{"Y", "Int", "t&#10;emp"}}, {}, "row 1: the description \"t\nemp\" is not"},
        {{{"Y", "Int", "temp&#233;"}}, {}, "is not a MIB object name"},
        {{{"Y", "Int", longName.constData()}}, {}, "is not a MIB object name"},
        {{{"Y", "Int", "temp"}}, {{"Y", "Int", "temp"}}, "SNMP_Trap_Write row 1: the description \"temp\" names an object"},
        {{{"Y", "Int", "trapval1"}}, {}, "the description \"trapval1\" names an object"},
        {{{"Y", "Int", ""}, {"Y", "Int", "bufferinval1"}}, {}, "row 2: the description \"bufferinval1\" names an object"},
        {{{"Y", "Int", "data"}}, {}, "the description \"data\" names an object"},
        {{}, {{"Y", "Int", "hellostring"}}, "the description \"hellostring\" names an object"},
    };
    // The output is reset to "previous" on every pass, so each case proves on its own that a
    // failure writes nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inMessage);
        ASSERT_TRUE(writeAll(out, "previous"));
        ASSERT_TRUE(writeAll(trapPath(), snmpTrapXml(c.read, c.write)));
        QString error;
        EXPECT_FALSE(devfiles::writeMibFile(trapPath(), out, &error));
        // The error opens with the table file's name followed by the list name, then the row.
        EXPECT_TRUE(error.startsWith(QStringLiteral("SNMP_Trap.xml: SNMP_Trap_"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.inMessage))) << error.toStdString();
        EXPECT_EQ(readAll(out), QByteArray("previous"));
    }

    // What the SNMP editor accepts passes: names that differ only in case,
    // a disabled row's name, and a generated name not in use.
    ASSERT_TRUE(writeAll(trapPath(), snmpTrapXml({{"Y", "Int", "temp"}, {"N", "Int", "temp"}, {"Y", "Int", "bufferinval3"}},
                                                 {{"Y", "Int", "tEMP"}, {"Y", "String", longName.left(64).constData()}})));
    QString error;
    EXPECT_TRUE(devfiles::writeMibFile(trapPath(), out, &error)) << error.toStdString();
}

// Build_MIB with a chooser standing in for the save dialog.
TEST_F(MibTest, BuildAsksBeforeReplacingAFileAndOnlyThen)
{
    // Default string table; the overwrite question checked below comes from it.
    StringTable strings;
    const QString out = dir.filePath(QStringLiteral("gateway.mib"));
    struct Case
    {
        const char *name;
        bool cancelled;
        bool exists;
        // When set, 1 answers Yes and 0 answers No.
        int answer; // -1: no question expected
        bool written;
    };
    const Case cases[] = {
        {"cancelled", true, true, -1, false},
        {"new file", false, false, -1, true},
        {"existing, No", false, true, 0, false},
        {"existing, Yes", false, true, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the output file and creates it only when the case needs an
        // existing one.
        QFile::remove(out);
        if (c.exists) {
            ASSERT_TRUE(writeAll(out, "previous"));
        }
        // A fresh prompter per case; an answer is queued only when a question is expected, so the
        // cases without one also prove that nothing was asked.
        ScriptedPrompter prompter;
        if (c.answer >= 0)
            prompter.answer(c.answer == 1);
        // The lambda stands in for the save dialog, and an empty path means the user cancelled.
        // The table file does not exist here, so a written file holds the fixed module.
        const bool result = devfiles::Build_MIB(trapPath(), strings, prompter,
                                                [&] { return c.cancelled ? QString() : out; });
        EXPECT_EQ(result, c.written);
        if (c.answer >= 0) {
            ASSERT_EQ(prompter.messages().size(), 1);
            EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Question);
            EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("File already exists. Do you want to overwrite?"));
        } else {
            EXPECT_TRUE(prompter.messages().isEmpty());
        }
        // Written cases must hold the fixed module. Refused cases keep "previous", or the file
        // stays absent.
        EXPECT_EQ(readAll(out), c.written ? expectedEmptyModule() : QByteArray(c.exists ? "previous" : ""));
    }
}

TEST_F(MibTest, BuildReportsATableThatIsNotWellFormed)
{
    StringTable strings;
    ASSERT_TRUE(writeAll(trapPath(), "<SNMP_Trap"));
    ScriptedPrompter prompter;
    const QString out = dir.filePath(QStringLiteral("gateway.mib"));
    // One Error message naming the table, and no output file is created.
    EXPECT_FALSE(devfiles::Build_MIB(trapPath(), strings, prompter, [&] { return out; }));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("SNMP_Trap.xml")));
    EXPECT_FALSE(QFile::exists(out));
}

// The base modules' folder (see testsupport::baseMibFolder), recorded in the
// test's output.
QString baseMibFolder()
{
    // Records the folder as a test property so the XML report shows which base modules were used;
    // an empty result means none were found.
    const QString folder = testsupport::baseMibFolder();
    if (!folder.isEmpty())
        ::testing::Test::RecordProperty("base_mibs", folder.toStdString());
    return folder;
}

// Shared skip reason for every test that needs the base modules.
constexpr const char *kNoBaseMibs = "the base MIB modules were not found (make deps installs the npm package "
                                    "net-snmp into build/npm; TESSEL_BASE_MIBS names another folder)";

// A network manager's MIB compiler loads the module with the standard base
// modules and finds every object at its place in the tree.
TEST_F(MibTest, NetSnmpLoadsTheModuleAndPlacesEveryObject)
{
    const QString mibs = baseMibFolder();
    // Without base modules the Net-SNMP check is skipped rather than failed.
    if (mibs.isEmpty())
        GTEST_SKIP() << kNoBaseMibs << "; the Net-SNMP load is not tested";
    const QString translate = QStandardPaths::findExecutable(QStringLiteral("snmptranslate"));
    // Once the base modules exist, a missing snmptranslate is a failure, not a skip.
    ASSERT_FALSE(translate.isEmpty()) << "snmptranslate (Debian package snmp) is missing";

    QList<SnmpRow> read = {{"Y", "Int", "temp1"}, {"Y", "String", "label"}, {"Y", "Int", ""}};
    QList<SnmpRow> write = {{"Y", "Int", "setpoint"}, {"Y", "String", ""}};
    const QDir moduleDir(dir.filePath(QStringLiteral("mib")));
    ASSERT_TRUE(QDir().mkpath(moduleDir.path()));
    ASSERT_TRUE(writeAll(trapPath(), snmpTrapXml(read, write)));
    ASSERT_TRUE(devfiles::writeMibFile(trapPath(), moduleDir.filePath(QStringLiteral("GATEWAY.mib"))));

    // The standard enterprises arc followed by the product's enterprise number, with the leading
    // dot that snmptranslate -On prints.
    const QString base = QStringLiteral(".1.3.6.1.4.1.%1").arg(product::kMibEnterpriseNumber);
    // Suffixes are relative to the module's root node. For example temp1 is data 1, then bufferin
    // 4, then bufferinval 9, then row 1, which traces to .1.1.1.4.9.1.
    const struct
    {
        const char *name;
        const char *oid;
    } objects[] = {
        {"varnholt", ""},           {"identity", ".2"},          {"hellostring", ".1.1.1.1"},
        {"countout", ".1.1.1.3"},   {"bufferinblk8", ".1.1.1.4.8"}, {"temp1", ".1.1.1.4.9.1"},
        {"label", ".1.1.1.4.9.2"},  {"bufferinval3", ".1.1.1.4.9.3"}, {"bufferoutblk1", ".1.1.1.5.1"},
        {"setpoint", ".1.1.1.5.9.1"}, {"bufferoutval2", ".1.1.1.5.9.2"}, {"trapval1", ".1.1.2.1.1"},
        {"trapval3", ".1.1.2.1.3"},
    };
    // SNMPCONFPATH and SNMP_PERSISTENT_DIR point into the temporary folder, so no local Net-SNMP
    // configuration can change the lookup and no state is written outside the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SNMPCONFPATH"), dir.filePath(QStringLiteral("snmpconf")));
    env.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), dir.filePath(QStringLiteral("snmpstate")));
    for (const auto &o : objects) {
        SCOPED_TRACE(o.name);
        QProcess p;
        p.setProcessEnvironment(env);
        // -M searches the base folder and then the module folder, -m ALL loads every module found,
        // and -On prints the numeric OID of GATEWAY::name.
        p.start(translate, {QStringLiteral("-M"), mibs + QLatin1Char(':') + moduleDir.path(), QStringLiteral("-m"),
                            QStringLiteral("ALL"), QStringLiteral("-On"),
                            QStringLiteral("GATEWAY::") + QLatin1String(o.name)});
        // A hang fails after 30 seconds instead of blocking the suite.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), base + QLatin1String(o.oid));
    }

    // The object's own clauses are read as written.
    QProcess p;
    p.setProcessEnvironment(env);
    // -Td prints the object's full definition, so the SYNTAX and MAX-ACCESS clauses of the write
    // object can be checked.
    p.start(translate, {QStringLiteral("-M"), mibs + QLatin1Char(':') + moduleDir.path(), QStringLiteral("-m"),
                        QStringLiteral("ALL"), QStringLiteral("-Td"), QStringLiteral("GATEWAY::setpoint")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString detail = QString::fromLatin1(p.readAllStandardOutput());
    EXPECT_TRUE(detail.contains(QStringLiteral("MAX-ACCESS\tread-write"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("SYNTAX\tINTEGER"))) << detail.toStdString();
}

// The module of a project with read, write and notification entries, in
// its own folder as GATEWAY.mib, for the MIB compilers below.
class MibToolsTest : public MibTest
{
protected:
    // Skipping in SetUp skips every test of this fixture; otherwise it writes a module with three
    // read rows, one without a description, and two write rows, one without a description.
    void SetUp() override
    {
        mibs = baseMibFolder();
        if (mibs.isEmpty())
            GTEST_SKIP() << kNoBaseMibs;
        moduleDir = dir.filePath(QStringLiteral("mib"));
        ASSERT_TRUE(QDir().mkpath(moduleDir));
        ASSERT_TRUE(writeAll(trapPath(), snmpTrapXml({{"Y", "Int", "temp1"}, {"Y", "String", "label"}, {"Y", "Int", ""}},
                                                     {{"Y", "Int", "setpoint"}, {"Y", "String", ""}})));
        QString error;
        ASSERT_TRUE(devfiles::writeMibFile(trapPath(), moduleDir + QStringLiteral("/GATEWAY.mib"), &error))
            << error.toStdString();
    }
    // Runs `program` and returns what it printed on stdout and stderr.
    static QProcess *run(QProcess &p, const QString &program, const QStringList &args,
                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        // Waits up to 60 seconds. A timeout is recorded as a failure, and callers then read
        // whatever output p has collected.
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        return &p;
    }
    // Base module folder from baseMibFolder; never empty once SetUp has passed.
    QString mibs;
    // Folder holding only GATEWAY.mib, which the compilers load by module name.
    QString moduleDir;
};

// libsmi's checker finds no error (warnings about style are allowed).
TEST_F(MibToolsTest, SmilintFindsNoError)
{
    const QString smilint = QStandardPaths::findExecutable(QStringLiteral("smilint"));
    ASSERT_FALSE(smilint.isEmpty()) << "smilint (Debian package smitools) is missing";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // SMIPATH lets smilint find the base modules that the IMPORTS clause names.
    env.insert(QStringLiteral("SMIPATH"), mibs);
    QProcess p;
    // Level 2: errors only; -s shows each message's severity.
    run(p, smilint, {QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-s"),
                     moduleDir + QStringLiteral("/GATEWAY.mib")}, env);
    // Both streams are joined, so any message at all, on either stream, fails the check.
    const QString printed = QString::fromLatin1(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();

    // The checker does report the notification form a MIB must not use.
    QByteArray module = readAll(moduleDir + QStringLiteral("/GATEWAY.mib"));
    // Adds a SYNTAX clause to a notification; smilint must report this as a syntax error, proving
    // it really parsed the generated lines.
    module.replace("trapval1 NOTIFICATION-TYPE STATUS", "trapval1 NOTIFICATION-TYPE SYNTAX INTEGER STATUS");
    ASSERT_TRUE(writeAll(moduleDir + QStringLiteral("/GATEWAY.mib"), module));
    QProcess q;
    run(q, smilint, {QStringLiteral("-l"), QStringLiteral("2"), moduleDir + QStringLiteral("/GATEWAY.mib")}, env);
    EXPECT_TRUE(QString::fromLatin1(q.readAllStandardOutput() + q.readAllStandardError())
                    .contains(QStringLiteral("syntax error")));
}

// pysmi compiles the module and places the objects and notifications.
TEST_F(MibToolsTest, PysmiCompilesTheModule)
{
    // Looks for python3 in /usr/bin first and falls back to PATH.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is missing";
    const QString script = QStringLiteral(TESSEL_TEST_DATA "/pysmi_load.py");
    QProcess p;
    // The script takes the base folder, the module folder and the module name.
    run(p, python, {script, mibs, moduleDir, QStringLiteral("GATEWAY")});
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << err.toStdString() << " (python3-pysmi missing?)";
    // One node per line, holding name, OID and kind.
    const QStringList nodes = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Without a leading dot, unlike snmptranslate; '@' in each expected line is replaced by this
    // prefix.
    const QString base = QStringLiteral("1.3.6.1.4.1.%1").arg(product::kMibEnterpriseNumber);
    for (const char *expected : {"temp1 @.1.1.1.4.9.1 objecttype", "bufferinval3 @.1.1.1.4.9.3 objecttype",
                                 "setpoint @.1.1.1.5.9.1 objecttype", "bufferoutval2 @.1.1.1.5.9.2 objecttype",
                                 "trapval1 @.1.1.2.1.1 notificationtype", "trapval3 @.1.1.2.1.3 notificationtype",
                                 "identity @.2 moduleidentity"})
        EXPECT_TRUE(nodes.contains(QString::fromLatin1(expected).replace(QLatin1Char('@'), base)))
            << expected << "\n" << nodes.join(QLatin1Char('\n')).toStdString();
    // Three read rows give notifications trapval1 to trapval3 only, so trapval4 must not appear.
    EXPECT_FALSE(nodes.join(QLatin1Char(' ')).contains(QStringLiteral("trapval4")));

    // And it refuses the notification form a MIB must not use.
    QByteArray module = readAll(moduleDir + QStringLiteral("/GATEWAY.mib"));
    module.replace("trapval2 NOTIFICATION-TYPE STATUS", "trapval2 NOTIFICATION-TYPE SYNTAX INTEGER STATUS");
    ASSERT_TRUE(writeAll(moduleDir + QStringLiteral("/GATEWAY.mib"), module));
    QProcess q;
    run(q, python, {script, mibs, moduleDir, QStringLiteral("GATEWAY")});
    // pysmi must reject the SYNTAX clause, and the script reports that with exit code 1.
    EXPECT_EQ(q.exitCode(), 1);
}

} // namespace
