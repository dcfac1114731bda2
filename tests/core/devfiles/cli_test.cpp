// tessel-cli mib / eds, run as a separate process.
#include "DevFilesTestSupport.h"

#include "core/devfiles/Mib.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace devfilestest;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

using testsupport::CliRun;
using testsupport::runCli;

// Each test gets a fresh temporary folder with an empty project folder "Demo" in it. Output files
// are written beside the project, not inside it.
class CliTest : public ::testing::Test
{
protected:
    // project() is the project folder and file() names a path beside it in the same temporary
    // folder; neither creates anything on disk.
    QString project() const { return dir.filePath(QStringLiteral("Demo")); }
    QString file(const QString &name) const { return dir.filePath(name); }
    // An ASSERT in SetUp stops the test before its body runs, so no test body starts without its
    // project folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(project())); }
    // Created with the fixture and removed with everything in it when the fixture is destroyed, so
    // no test sees another test's files.
    QTemporaryDir dir;
};

// The file the command-line mib writes must equal, byte for byte, what the library's own mibText
// produces from the same SNMP_Trap.xml, so the command adds nothing of its own to the module.
TEST_F(CliTest, MibWritesTheProjectModule)
{
    const QString trap = project() + QStringLiteral("/SNMP_Trap.xml");
    // One row in each of the two lists snmpTrapXml builds; the description temp1 of the first row
    // is the object looked for below.
    ASSERT_TRUE(writeAll(trap, snmpTrapXml({{"Y", "Int", "temp1"}}, {{"Y", "String", "label"}})));
    const CliRun r = runCli({QStringLiteral("mib"), project(), file(QStringLiteral("GATEWAY.mib"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A successful run prints nothing to stderr, not even warnings.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(readAll(file(QStringLiteral("GATEWAY.mib"))), devfiles::mibText(devfiles::Read_MIB_Lists(trap)));
    // The Int row appears in the module as an INTEGER object named after its description.
    EXPECT_TRUE(readAll(file(QStringLiteral("GATEWAY.mib"))).contains("temp1 OBJECT-TYPE SYNTAX INTEGER"));
}

// eds builds the gateway's data sheet from the project's PDO and SDO server files. The result is
// read back through the test support's EDS parser instead of being compared as text.
TEST_F(CliTest, EdsWritesTheProjectDataSheet)
{
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/PDO_CANopen.xml"), pdoXml({{"0x201", "2"}}, {})));
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/SDO_Server_CANopen.xml"), sdoServerXml({{"0x2000", "1", "2"}}, {})));
    const CliRun r = runCli({QStringLiteral("eds"), project(), file(QStringLiteral("gateway.eds"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    bool ok = false;
    // crlfLines splits the written file and sets ok, which must come out true for the file to
    // pass.
    const QList<EdsSection> s = parseEds(crlfLines(readAll(file(QStringLiteral("gateway.eds"))), &ok));
    EXPECT_TRUE(ok);
    const EdsSection *device = findSection(s, QStringLiteral("DeviceInfo"));
    ASSERT_NE(device, nullptr);
    // The one row in pdoXml's first list counts as the single receive PDO and gives the
    // communication section [1400]; the SDO row for index 0x2000, sub-index 1 gives [2000sub1].
    EXPECT_EQ(device->value(QStringLiteral("NrOfRXPDO")), QStringLiteral("1"));
    EXPECT_NE(findSection(s, QStringLiteral("1400")), nullptr);
    EXPECT_NE(findSection(s, QStringLiteral("2000sub1")), nullptr);
}

// Each failing run must exit with 1, give its reason on stderr and leave no output file behind.
// Both broken files share the one project, so each command fails on the file it reads itself.
TEST_F(CliTest, ErrorsExitOneAndWriteNothing)
{
    // The XML stops after two opening tags and cannot be parsed.
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/SNMP_Trap.xml"), "<SNMP_Trap><SNMP_Trap_Read>"));
    // A SubIndex of "one" is not a number, which eds refuses.
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/SDO_Server_CANopen.xml"),
                         sdoServerXml({{"0x2000", "one", "2"}}, {})));
    // inError is a substring the stderr text must contain; "Missing" is a project folder that is
    // never created.
    const struct
    {
        const char *command;
        const char *project;
        const char *inError;
    } cases[] = {
        {"mib", "Demo", "SNMP_Trap.xml"},
        {"eds", "Demo", "SubIndex is not a number"},
        {"mib", "Missing", "not a project folder"},
        {"eds", "Missing", "not a project folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.project);
        const QString out = file(QStringLiteral("out.txt"));
        // Removed before each run, so the exists check below sees only what this run wrote.
        QFile::remove(out);
        const CliRun r = runCli({QLatin1String(c.command), dir.filePath(QLatin1String(c.project)), out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.inError))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }

    // A target that cannot be written.
    QFile::remove(project() + QStringLiteral("/SNMP_Trap.xml"));
    // With the broken trap file gone, mib reads the project and then fails on the target, whose
    // folders do not exist; the message names the target file.
    const CliRun r = runCli({QStringLiteral("mib"), project(), file(QStringLiteral("no/such/folder/x.mib"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("x.mib"))) << r.err.toStdString();
}

// What stops `mib` or `eds` on a project also fails `check`, with the same
// reason on the description files' line.
TEST_F(CliTest, CheckAgreesWithMibAndEds)
{
    // Each case puts one broken description file into an otherwise empty project. Its reason must
    // appear both in the writer's stderr and on check's description files line.
    const struct
    {
        const char *file;
        // The &quot; entity in the first case decodes to a quote, making the description te"mp,
        // which is no MIB object name. The name trapval1 in the second case clashes with an object
        // the module already has.
        QByteArray content;
        const char *command; // the writer that refuses the project
        // Matched as a substring: the third case stops after "must be between", so the range it
        // names is not pinned.
        const char *reason;
    } cases[] = {
        {"SNMP_Trap.xml", snmpTrapXml({{"Y", "Int", "ok"}, {"Y", "Int", "te&quot;mp"}}, {}), "mib",
         "SNMP_Trap.xml: SNMP_Trap_Read row 2: the description \"te\"mp\" is not a MIB object name"},
        {"SNMP_Trap.xml", snmpTrapXml({{"Y", "Int", "trapval1"}}, {}), "mib",
         "SNMP_Trap.xml: SNMP_Trap_Read row 1: the description \"trapval1\" names an object the MIB already has"},
        {"SDO_Server_CANopen.xml", sdoServerXml({}, {{"0x7001", "1", "1"}}), "eds",
         "SDO_Server_CANopen.xml: SDO_Write row 1: Index 0x7001 must be between"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        // Each case starts from a project that holds only its own file.
        QDir(project()).removeRecursively();
        ASSERT_TRUE(writeAll(project() + QLatin1Char('/') + QLatin1String(c.file), c.content));
        const QString out = file(QStringLiteral("out.txt"));
        QFile::remove(out);
        // The writer must refuse the project exactly as in the previous test: exit 1, the reason
        // on stderr and no output file.
        const CliRun writer = runCli({QLatin1String(c.command), project(), out});
        EXPECT_EQ(writer.exitCode, 1);
        EXPECT_TRUE(writer.err.contains(QLatin1String(c.reason))) << writer.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));

        // check takes only the project and writes its report to stdout.
        const CliRun check = runCli({QStringLiteral("check"), project()});
        EXPECT_EQ(check.exitCode, 1) << check.out.toStdString();
        // For mib the prefix is "description files: MIB: ", and for eds it is "description files:
        // EDS: ".
        const QString prefix = QStringLiteral("description files: ") + QString::fromLatin1(c.command).toUpper()
                               + QStringLiteral(": ");
        // filter keeps every line that contains the prefix anywhere. Exactly one line may do so,
        // and it must start with the prefix.
        const QStringList line = check.out.split(QLatin1Char('\n')).filter(prefix);
        ASSERT_EQ(line.size(), 1) << check.out.toStdString();
        EXPECT_TRUE(line[0].startsWith(prefix)) << check.out.toStdString();
        EXPECT_TRUE(line[0].contains(QLatin1String(c.reason))) << check.out.toStdString();
        // A refused project must not also be reported as OK.
        EXPECT_FALSE(check.out.contains(QStringLiteral("description files: OK"))) << check.out.toStdString();
    }

    // A project both writers accept: the line says OK.
    QDir(project()).removeRecursively();
    // A single PDO row and no SNMP_Trap.xml: eds accepts the project, and since check reports OK,
    // mib does too.
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/PDO_CANopen.xml"), pdoXml({{"0x201", "2", "Y"}}, {})));
    const CliRun check = runCli({QStringLiteral("check"), project()});
    EXPECT_TRUE(check.out.contains(QStringLiteral("description files: OK"))) << check.out.toStdString();
}

// eds-objects reads a device's EDS and lists each variable or sub-object. With --json the list is
// an "objects" array whose entries carry the index and sub-index as decimal numbers.
TEST_F(CliTest, EdsObjectsListsADevicesObjectsAsJson)
{
    const QString eds = QStringLiteral(TESSEL_TEST_DATA "/io-device.eds");
    const CliRun r = runCli({QStringLiteral("eds-objects"), eds, QStringLiteral("--node"), QStringLiteral("5"),
                             QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &parseError);
    // The whole of stdout must be one valid JSON document.
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray objects = doc.object().value(QStringLiteral("objects")).toArray();
    // 23 entries, as many variables as the reader finds in io-device.eds.
    ASSERT_EQ(objects.size(), 23);
    // Index 4096 is 0x1000, sub-index 0; its default, which holds no $NODEID, is given as the file
    // writes it.
    EXPECT_EQ(objects[0].toObject(),
              QJsonObject({{"index", 4096}, {"sub", 0}, {"name", "Device Type"}, {"type", 7}, {"bytes", 4},
                           {"access", "ro"}, {"pdo", false}, {"default", "0x00030191"}}));
    // $NODEID resolved with the node given; strings and domains have 0 bytes.
    const auto at = [&](int index, int sub) {
        // A linear search by index and sub-index. A missing pair yields an empty object, so its
        // lookups give empty values and the checks fail instead of crashing.
        for (const QJsonValue &v : objects)
            if (v[QStringLiteral("index")].toInt() == index && v[QStringLiteral("sub")].toInt() == sub)
                return v.toObject();
        return QJsonObject();
    };
    // The file gives 0x1400:01 as $NODEID+0x200, so node 5 gives 0x200 + 5 = 0x205; 0x1800:01 is
    // 0x180 + $NODEID, giving 0x185.
    EXPECT_EQ(at(0x1400, 1)[QStringLiteral("default")].toString(), QStringLiteral("0x205"));
    EXPECT_EQ(at(0x1800, 1)[QStringLiteral("default")].toString(), QStringLiteral("0x185"));
    EXPECT_EQ(at(0x1008, 0)[QStringLiteral("bytes")].toInt(), 0);
    EXPECT_EQ(at(0x2001, 0)[QStringLiteral("bytes")].toInt(), 0);
    // The setpoint 0x2000 is PDO-mappable, and its access text rww comes out unchanged.
    EXPECT_EQ(at(0x2000, 0)[QStringLiteral("pdo")].toBool(), true);
    EXPECT_EQ(at(0x2000, 0)[QStringLiteral("access")].toString(), QStringLiteral("rww"));
    // The record's sub-object 0x2100:01, an INTEGER32 with type code 4, takes 4 bytes.
    EXPECT_EQ(at(0x2100, 1)[QStringLiteral("bytes")].toInt(), 4);

    // Without --node the default stays as written; the table form names the same objects.
    const CliRun plain = runCli({QStringLiteral("eds-objects"), eds});
    EXPECT_EQ(plain.exitCode, 0);
    // The table writes index:sub as four and two hex digits. It keeps $NODEID+0x200 as written,
    // since no node is given.
    EXPECT_TRUE(plain.out.contains(QStringLiteral("1400:01"))) << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains(QStringLiteral("$NODEID+0x200"))) << plain.out.toStdString();
    // 24 line ends: one for each of the 23 objects and one further line.
    EXPECT_EQ(plain.out.count(QLatin1Char('\n')), 24);
}

// A file read past irregularities: the objects on stdout, each warning on
// stderr and, with --json, in "warnings"; exit 0 as objects were read.
TEST_F(CliTest, EdsObjectsGivesTheWarningsBesideTheObjects)
{
    // This file lists an object 0x6505 that has no section. The reader leaves the object out and
    // gives a warning.
    const QString eds = QStringLiteral(TESSEL_TEST_DATA "/tolerant/missing-section.eds");
    const CliRun json = runCli({QStringLiteral("eds-objects"), eds, QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QString warning = QStringLiteral("[OptionalObjects] lists object 0x6505, which has no section; it is left out");
    // stderr holds exactly one line: the file name, the line number and the warning.
    EXPECT_EQ(json.err, QStringLiteral("missing-section.eds: line 8: ") + warning + QLatin1Char('\n'));
    const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(doc.value(QStringLiteral("objects")).toArray().size(), 2);
    // In JSON each warning carries its line as a number and its message without the file name.
    EXPECT_EQ(doc.value(QStringLiteral("warnings")).toArray(),
              QJsonArray({QJsonObject({{"line", 8}, {"message", warning}})}));
    const CliRun plain = runCli({QStringLiteral("eds-objects"), eds});
    EXPECT_EQ(plain.exitCode, 0);
    // The table form gives the same stderr as the JSON form.
    EXPECT_EQ(plain.err, json.err);
    EXPECT_TRUE(plain.out.contains(QStringLiteral("6000:00"))) << plain.out.toStdString();
    // A clean file has an empty list.
    const CliRun clean = runCli({QStringLiteral("eds-objects"), QStringLiteral(TESSEL_TEST_DATA "/io-device.eds"),
                                 QStringLiteral("--json")});
    // Without warnings, stderr stays empty and "warnings" is still present as an empty array. A
    // missing key would give an undefined value, which does not compare equal to an empty array.
    EXPECT_TRUE(clean.err.isEmpty()) << clean.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(clean.out.toUtf8()).object().value(QStringLiteral("warnings")), QJsonArray());
}

// Failures in reading exit with 1 and print nothing to stdout. Wrong calls exit with 2 and print
// the usage.
TEST_F(CliTest, EdsObjectsReportsBrokenFilesAndWrongCalls)
{
    // Not an EDS: refused with the line and the reason.
    ASSERT_TRUE(writeAll(file(QStringLiteral("notes.eds")), "Some notes\n[MandatoryObjects]\n"));
    const CliRun notEds = runCli({QStringLiteral("eds-objects"), file(QStringLiteral("notes.eds")), QStringLiteral("--json")});
    EXPECT_EQ(notEds.exitCode, 1);
    EXPECT_TRUE(notEds.err.contains(QStringLiteral("notes.eds: line 1: "))) << notEds.err.toStdString();
    EXPECT_TRUE(notEds.out.isEmpty());
    // An EDS of which no object can be read: the warnings and exit 1.
    ASSERT_TRUE(writeAll(file(QStringLiteral("bad.eds")), "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"));
    const CliRun broken = runCli({QStringLiteral("eds-objects"), file(QStringLiteral("bad.eds")), QStringLiteral("--json")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("bad.eds: line 3: "))) << broken.err.toStdString();
    EXPECT_TRUE(broken.out.isEmpty());
    // a.eds never exists, so exit 2 and the usage come from the arguments alone. The calls are: no
    // file, --node without a value, node 0 or 128 (outside the CANopen node-ID range 1 to 127), a
    // second file and an unknown option.
    for (const QStringList &args : {QStringList{QStringLiteral("eds-objects")},
                                    QStringList{QStringLiteral("eds-objects"), QStringLiteral("a.eds"), QStringLiteral("--node")},
                                    QStringList{QStringLiteral("eds-objects"), QStringLiteral("a.eds"), QStringLiteral("--node"), QStringLiteral("0")},
                                    QStringList{QStringLiteral("eds-objects"), QStringLiteral("a.eds"), QStringLiteral("--node"), QStringLiteral("128")},
                                    QStringList{QStringLiteral("eds-objects"), QStringLiteral("a.eds"), QStringLiteral("b.eds")},
                                    QStringList{QStringLiteral("eds-objects"), QStringLiteral("a.eds"), QStringLiteral("--xml")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage:"))) << r.err.toStdString();
    }
}

// mib and eds each take exactly a project and a target; too few or too many arguments give the
// usage and exit 2.
TEST_F(CliTest, WrongArgumentsGiveTheUsage)
{
    for (const QStringList &args : {QStringList{QStringLiteral("mib")}, QStringList{QStringLiteral("mib"), project()},
                                    QStringList{QStringLiteral("eds"), project()},
                                    QStringList{QStringLiteral("eds"), project(), file(QStringLiteral("a")),
                                                file(QStringLiteral("b"))}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage:"))) << r.err.toStdString();
    }
}

} // namespace
