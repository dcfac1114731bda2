// The registry of the project's tables: each table once, found by its id,
// its file name and its lists' names; the project's paths follow from it.
#include "core/canopen/CanopenTables.h"
#include "core/project/ProjectFiles.h"
#include "core/project/ProjectTables.h"
#include "core/snmp/SnmpTable.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// all() lists the six table schemas in this fixed order. Each is found again by its id, and their
// file names are all distinct, counting kTableCount.
TEST(ProjectTables, EachTableOnceInStepOrderByItsId)
{
    const QList<const TableSchema *> expected = {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(),
                                                 &canopen::pdoSchema(),       &canopen::nodeGuardSchema(),
                                                 &canopen::restartSchema(),   &snmp::schema()};
    ASSERT_EQ(projecttables::all(), expected);
    QSet<QString> files;
    for (const TableSchema *s : projecttables::all()) {
        EXPECT_EQ(&projecttables::schema(s->id), s);
        files.insert(s->fileName);
    }
    EXPECT_EQ(files.size(), kTableCount);
}

TEST(ProjectTables, ForFile)
{
    // Only the file-name part counts, so the folder in front is ignored.
    EXPECT_EQ(projecttables::forFile(QStringLiteral("/p/PDO_CANopen.xml")), &canopen::pdoSchema());
    EXPECT_EQ(projecttables::forFile(QStringLiteral("NodeGuard.xml")), &canopen::nodeGuardSchema());
    EXPECT_EQ(projecttables::forFile(QStringLiteral("SNMP_Trap.xml")), &snmp::schema());
    // The match is case-sensitive, and ParGen.xml belongs to no table.
    EXPECT_EQ(projecttables::forFile(QStringLiteral("nodeguard.xml")), nullptr);
    EXPECT_EQ(projecttables::forFile(QStringLiteral("ParGen.xml")), nullptr);
}

// Each list name maps to a schema and a list index: 0 for read, receive or the only list, 1 for
// write or transmit. listNames gives them in this order.
TEST(ProjectTables, ListsByTheirNames)
{
    struct Case
    {
        const char *name;
        const TableSchema *schema;
        int list;
    };
    const Case cases[] = {
        {"sdo-server-read", &canopen::sdoServerSchema(), 0}, {"sdo-server-write", &canopen::sdoServerSchema(), 1},
        {"sdo-client-read", &canopen::sdoClientSchema(), 0}, {"sdo-client-write", &canopen::sdoClientSchema(), 1},
        {"pdo-receive", &canopen::pdoSchema(), 0},           {"pdo-transmit", &canopen::pdoSchema(), 1},
        {"node-guarding", &canopen::nodeGuardSchema(), 0},   {"restart", &canopen::restartSchema(), 0},
        {"snmp-read", &snmp::schema(), 0},                   {"snmp-write", &snmp::schema(), 1},
    };
    QStringList names;
    for (const Case &c : cases) {
        const std::optional<projecttables::NamedList> found = projecttables::findList(QString::fromLatin1(c.name));
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->schema, c.schema) << c.name;
        EXPECT_EQ(found->list, c.list) << c.name;
        names << QString::fromLatin1(c.name);
    }
    EXPECT_EQ(projecttables::listNames(), names);
    // A prefix such as "pdo" finds nothing, and names are case-sensitive.
    EXPECT_FALSE(projecttables::findList(u"pdo"));
    EXPECT_FALSE(projecttables::findList(u"SNMP-READ"));
}

// inFolder joins the folder with each file name, and table(id) agrees with the schema's fileName
// for every table.
TEST(ProjectTables, ProjectFilesNameEveryTableFile)
{
    const ProjectFiles files = ProjectFiles::inFolder(QStringLiteral("/p"));
    EXPECT_EQ(files.parGen, QStringLiteral("/p/ParGen.xml"));
    EXPECT_EQ(files.sdoServer, QStringLiteral("/p/SDO_Server_CANopen.xml"));
    EXPECT_EQ(files.sdoClient, QStringLiteral("/p/SDO_Client_CANopen.xml"));
    EXPECT_EQ(files.pdo, QStringLiteral("/p/PDO_CANopen.xml"));
    EXPECT_EQ(files.nodeGuard, QStringLiteral("/p/NodeGuard.xml"));
    EXPECT_EQ(files.restart, QStringLiteral("/p/ReStart_CANopen.xml"));
    EXPECT_EQ(files.snmpTrap, QStringLiteral("/p/SNMP_Trap.xml"));
    for (const TableSchema *s : projecttables::all())
        EXPECT_EQ(files.table(s->id), QStringLiteral("/p/") + s->fileName);
}

} // namespace
