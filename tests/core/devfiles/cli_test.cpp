// tessel-cli mib / eds, run as a separate process.
#include "DevFilesTestSupport.h"

#include "core/devfiles/Mib.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace devfilestest;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

using testsupport::CliRun;
using testsupport::runCli;

class CliTest : public ::testing::Test
{
protected:
    QString project() const { return dir.filePath(QStringLiteral("Demo")); }
    QString file(const QString &name) const { return dir.filePath(name); }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(project())); }
    QTemporaryDir dir;
};

TEST_F(CliTest, MibWritesTheProjectModule)
{
    const QString trap = project() + QStringLiteral("/SNMP_Trap.xml");
    ASSERT_TRUE(writeAll(trap, snmpTrapXml({{"Y", "Int", "temp1"}}, {{"Y", "String", "label"}})));
    const CliRun r = runCli({QStringLiteral("mib"), project(), file(QStringLiteral("GATEWAY.mib"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(readAll(file(QStringLiteral("GATEWAY.mib"))), devfiles::mibText(devfiles::Read_MIB_Lists(trap)));
    EXPECT_TRUE(readAll(file(QStringLiteral("GATEWAY.mib"))).contains("temp1 OBJECT-TYPE SYNTAX INTEGER"));
}

TEST_F(CliTest, EdsWritesTheProjectDataSheet)
{
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/PDO_CANopen.xml"), pdoXml({{"0x201", "2"}}, {})));
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/SDO_Server_CANopen.xml"), sdoServerXml({{"0x2000", "1", "2"}}, {})));
    const CliRun r = runCli({QStringLiteral("eds"), project(), file(QStringLiteral("gateway.eds"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    bool ok = false;
    const QList<EdsSection> s = parseEds(crlfLines(readAll(file(QStringLiteral("gateway.eds"))), &ok));
    EXPECT_TRUE(ok);
    const EdsSection *device = findSection(s, QStringLiteral("DeviceInfo"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->value(QStringLiteral("NrOfRXPDO")), QStringLiteral("1"));
    EXPECT_NE(findSection(s, QStringLiteral("1400")), nullptr);
    EXPECT_NE(findSection(s, QStringLiteral("2000sub1")), nullptr);
}

TEST_F(CliTest, ErrorsExitOneAndWriteNothing)
{
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/SNMP_Trap.xml"), "<SNMP_Trap><SNMP_Trap_Read>"));
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/SDO_Server_CANopen.xml"),
                         sdoServerXml({{"0x2000", "one", "2"}}, {})));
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
        QFile::remove(out);
        const CliRun r = runCli({QLatin1String(c.command), dir.filePath(QLatin1String(c.project)), out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.inError))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }

    // A target that cannot be written.
    QFile::remove(project() + QStringLiteral("/SNMP_Trap.xml"));
    const CliRun r = runCli({QStringLiteral("mib"), project(), file(QStringLiteral("no/such/folder/x.mib"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("x.mib"))) << r.err.toStdString();
}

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
