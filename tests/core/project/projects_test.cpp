#include "TestSupport.h"
#include "core/project/Projects.h"
#include "core/project/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    Workspace ws;
    Fixture()
    {
        ws.setProgramFolder(dir.path());
        ws.createFolders();
    }
};

TEST(Projects, CreateMakesFolderAndBinAndActivates)
{
    Fixture f;
    ASSERT_EQ(projects::create(f.ws, QStringLiteral(" Plant A ")), projects::CreateResult::Created);
    const QString folder = f.ws.projectsFolder + QStringLiteral("/ Plant A ");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/bin")).isDir());
    EXPECT_EQ(f.ws.projectName, QStringLiteral(" Plant A "));
    EXPECT_EQ(f.ws.projectFolder, folder);
    EXPECT_EQ(f.ws.files.parGen, folder + QStringLiteral("/ParGen.xml"));
    EXPECT_EQ(f.ws.files.snmpTrap, folder + QStringLiteral("/SNMP_Trap.xml"));
}

TEST(Projects, RefusedNamesKeepTheActiveProject)
{
    Fixture f;
    ASSERT_EQ(projects::create(f.ws, QStringLiteral("A")), projects::CreateResult::Created);
    testsupport::writeAll(f.ws.projectsFolder + QStringLiteral("/plainfile"), "x");
    const struct
    {
        QString name;
        projects::CreateResult result;
        int message;
    } cases[] = {
        {QString(), projects::CreateResult::EmptyName, 45},
        {QStringLiteral("A"), projects::CreateResult::AlreadyExists, 44},
        {QStringLiteral("plainfile"), projects::CreateResult::CannotCreate, 43},
        {QStringLiteral("x/y"), projects::CreateResult::CannotCreate, 43},
        {QStringLiteral("..\\up"), projects::CreateResult::CannotCreate, 43},
        {QStringLiteral(".."), projects::CreateResult::CannotCreate, 43},
        {QStringLiteral("."), projects::CreateResult::CannotCreate, 43},
        {QStringLiteral("tab\there"), projects::CreateResult::CannotCreate, 43},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(projects::create(f.ws, c.name), c.result) << c.name.toStdString();
        EXPECT_EQ(projects::messageIndex(c.result), c.message);
        EXPECT_EQ(f.ws.projectName, QStringLiteral("A"));
    }
    EXPECT_FALSE(QFileInfo::exists(f.dir.filePath(QStringLiteral("up"))));
    EXPECT_FALSE(QFileInfo::exists(f.ws.projectsFolder + QStringLiteral("/x")));
}

TEST(Projects, ListAndPreselectIgnoringCase)
{
    Fixture f;
    for (const char *n : {"beta", "Alpha", ".hidden"})
        QDir().mkdir(f.ws.projectsFolder + QLatin1Char('/') + QLatin1String(n));
    testsupport::writeAll(f.ws.projectsFolder + QStringLiteral("/file.txt"), "x");
    const QStringList names = projects::list(f.ws.projectsFolder);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(projects::preselect(names, QStringLiteral("BETA")), 1);
    EXPECT_EQ(projects::preselect(names, QStringLiteral("gone")), 0);
    EXPECT_EQ(projects::preselect({}, QStringLiteral("x")), -1);
}

TEST(Projects, ListHoldsLinkedFoldersAndOrdersNamesThatDifferOnlyInCase)
{
    Fixture f;
    const QString folder = f.ws.projectsFolder + QLatin1Char('/');
    for (const char *n : {"b", "B", "a", "c10", "C2"})
        QDir().mkdir(folder + QLatin1String(n));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("a"), folder + QStringLiteral("linked")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("gone"), folder + QStringLiteral("dangling")));
    EXPECT_EQ(projects::list(f.ws.projectsFolder),
              (QStringList{"a", "B", "b", "c10", "C2", "linked"}));
}

} // namespace

