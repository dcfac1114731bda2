// Files that are not well-formed XML, through every reader: the compile, the
// MIB and EDS writers and an editor's load refuse them with the position and
// write nothing.
#include "TestSupport.h"

#include "core/base/Xml.h"
#include "core/canopen/CanopenTables.h"
#include "core/tables/TableFile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::CliRun;
using testsupport::runCli;

// One malformed document: a label that SCOPED_TRACE prints, its raw bytes, and the byte position
// every reader must report for it.
struct Malformed
{
    const char *what;
    QByteArray bytes;
    // A byte position in the file. For "byte that is not UTF-8" it is 28, the place of \xE9 after
    // the 27 bytes before it. For "second root element" it is 27, the length of the whole string,
    // because the second root is only judged complete at its end.
    qint64 offset;
};

// The hand edits that the DOM parser alone would take as whole files.
const Malformed kMalformed[] = {
    {"doubled attribute", R"(<Root><List><row Extra="" Extra=""/></List></Root>)", 36},
    {"doubled flag", R"(<Root><List><row Enable="Y" Enable="N"/></List></Root>)", 40},
    {"undefined entity", R"(<Root><List><row Mnemonic="&foo;"/></List></Root>)", 32},
    {"bare < in a value", R"(<Root><List><row Mnemonic="a<b"/></List></Root>)", 29},
    {"bare & in a value", R"(<Root><List><row Mnemonic="a & b"/></List></Root>)", 31},
    {"reference to U+0001", R"(<Root><List><row Mnemonic="&#1;"/></List></Root>)", 31},
    {"reference to U+001F", R"(<Root><List><row Mnemonic="&#31;"/></List></Root>)", 32},
    {"reference beyond Unicode", R"(<Root><List><row Mnemonic="&#x110000;"/></List></Root>)", 37},
    {"second root element", "<Root><List/></Root><Root/>", 27},
    {"text after the root", "<Root><List/></Root><!--SW_VERSION = 1.002-->\nx", 47},
    {"-- in a comment", "<Root><!-- old -- rows --><List/></Root>", 18},
    {"]]> in content", "<Root><List>]]></List></Root>", 15},
    {"byte that is not UTF-8", "<Root><List><row Mnemonic=\"d\xE9v\"/></List></Root>", 28},
    {"unknown encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?><Root/>", 30},
};

// A throwaway project folder. QTemporaryDir deletes the folder and its contents when the object
// goes, so each loop pass starts from an empty directory.
class Project
{
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // A failed ASSERT_TRUE here returns only from this helper, so the calling test goes on to run
    // its checks against a missing file.
    void write(const QString &name, const QByteArray &bytes) { ASSERT_TRUE(testsupport::writeAll(file(name), bytes)); }

private:
    QTemporaryDir m_dir;
};

// The error names the file, says why and gives the byte.
void expectRefusal(const CliRun &r, const QString &file, qint64 offset)
{
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(file)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("not a valid XML file"))) << r.err.toStdString();
    // The closing parenthesis is part of the needle, so an offset of 3 cannot match a message that
    // says "at byte 36)".
    EXPECT_TRUE(r.err.contains(QStringLiteral("at byte %1)").arg(offset))) << r.err.toStdString();
}

} // namespace

TEST(MalformedInput, CompileStopsAndKeepsTheOldBanks)
{
    for (const Malformed &m : kMalformed) {
        SCOPED_TRACE(m.what);
        Project project;
        // A stale bank1 image is planted first. A refused compile must leave it byte for byte and
        // must not create bank2.
        project.write("bin/bank1.bin", "old bank 1");
        project.write("SNMP_Trap.xml", m.bytes);
        const CliRun r = runCli({"compile", project.path()});
        expectRefusal(r, project.file("SNMP_Trap.xml"), m.offset);
        EXPECT_EQ(testsupport::readAll(project.file("bin/bank1.bin")), QByteArray("old bank 1"));
        EXPECT_FALSE(QFileInfo::exists(project.file("bin/bank2.bin")));
        // Nothing on standard output means the refusal prints no partial progress before the
        // error.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

TEST(MalformedInput, MibAndEdsWriteNothing)
{
    for (const Malformed &m : kMalformed) {
        SCOPED_TRACE(m.what);
        Project project;
        project.write("SNMP_Trap.xml", m.bytes);
        // Both inputs get the same bad bytes. Each command is then checked against the file it
        // reads: mib against SNMP_Trap.xml and eds against PDO_CANopen.xml.
        project.write("PDO_CANopen.xml", m.bytes);
        const QString mib = project.file("out/GATEWAY.mib");
        expectRefusal(runCli({"mib", project.path(), mib}), project.file("SNMP_Trap.xml"), m.offset);
        EXPECT_FALSE(QFileInfo::exists(mib));
        const QString eds = project.file("out/gateway.eds");
        expectRefusal(runCli({"eds", project.path(), eds}), project.file("PDO_CANopen.xml"), m.offset);
        EXPECT_FALSE(QFileInfo::exists(eds));
    }
}

TEST(MalformedInput, EditorLoadReportsTheFileAndKeepsItsDefaults)
{
    // The reference is a freshly reset table. A failed load must leave the table serializing
    // exactly like this, with no half-read rows.
    TableFile fresh(canopen::pdoSchema());
    fresh.reset();
    const QByteArray defaults = fresh.serialize();
    for (const Malformed &m : kMalformed) {
        SCOPED_TRACE(m.what);
        Project project;
        project.write("PDO_CANopen.xml", m.bytes);
        TableFile table(canopen::pdoSchema());
        try {
            table.load(project.file("PDO_CANopen.xml"));
            // Reached only if load returns normally, which counts as a failure.
            ADD_FAILURE() << "loaded";
        } catch (const XmlError &e) {
            EXPECT_EQ(e.file(), project.file("PDO_CANopen.xml"));
            EXPECT_EQ(e.offset(), m.offset);
        }
        // This check runs whether or not load threw, so rows a partial parse left behind would
        // show here too.
        EXPECT_EQ(table.serialize(), defaults);
    }
}

TEST(MalformedInput, DeclaredWindows1252ReachesTheBankAsWritten)
{
    Project project;
    project.write("ParGen.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                                "<Par_Gen><PROFINET_NAME_STA>d\xE9v\x80</PROFINET_NAME_STA></Par_Gen>");
    const CliRun r = runCli({"compile", project.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // é is U+00E9 and keeps its byte; € (U+20AC) keeps its low eight bits.
    EXPECT_EQ(testsupport::readAll(project.file("bin/bank1.bin")).mid(80, 5), QByteArray("d\xE9v\xAC\0", 5));

    // The same name in UTF-8 without a declaration gives the same bytes.
    Project utf8;
    // \xC3\xA9 is é and \xE2\x82\xAC is € in UTF-8. Without a declaration the file is read as
    // UTF-8, so both projects must yield identical bank1 images.
    utf8.write("ParGen.xml", "<Par_Gen><PROFINET_NAME_STA>d\xC3\xA9v\xE2\x82\xAC</PROFINET_NAME_STA></Par_Gen>");
    ASSERT_EQ(runCli({"compile", utf8.path()}).exitCode, 0);
    EXPECT_EQ(testsupport::readAll(utf8.file("bin/bank1.bin")), testsupport::readAll(project.file("bin/bank1.bin")));
}

TEST(MalformedInput, InvalidUtf8InParGenIsRefusedNotReplaced)
{
    Project project;
    project.write("ParGen.xml", "<Par_Gen><PROFINET_NAME_STA>d\xE9v</PROFINET_NAME_STA></Par_Gen>");
    const CliRun r = runCli({"compile", project.path()});
    // The offset is 29: "<Par_Gen>" takes 9 bytes, "<PROFINET_NAME_STA>" takes 19, "d" sits at 28
    // and \xE9 at 29.
    expectRefusal(r, project.file("ParGen.xml"), 29);
    EXPECT_TRUE(r.err.contains(QStringLiteral("byte 0xE9 is not valid UTF-8"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(project.file("bin/bank1.bin")));
}
