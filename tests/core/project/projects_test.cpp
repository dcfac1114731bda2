/*
 * Tests creating, listing and preselecting projects in a Workspace rooted in a temporary folder,
 * and building a project from two bank images. projects::create makes the project folder with its
 * bin folder and makes it the active project, setting the name, folder and file paths of the
 * workspace. createProjectFromBankImages goes through the same name checks, then writes table
 * files that compile back to the same banks. Every refusal leaves the active project unchanged and
 * creates no folder.
 */
#include "TestSupport.h"
#include "core/compiler/Compiler.h"
#include "core/project/Projects.h"
#include "core/compiler/ProjectFromBanks.h"
#include "core/project/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh workspace in its own temporary folder. createFolders makes the projects
// folder exist before any project is created.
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
    // The name is kept exactly as given, spaces included, both for the folder and the project
    // name.
    ASSERT_EQ(projects::create(f.ws, QStringLiteral(" Plant A ")), projects::CreateResult::Created);
    const QString folder = f.ws.projectsFolder + QStringLiteral("/ Plant A ");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/bin")).isDir());
    EXPECT_EQ(f.ws.projectName, QStringLiteral(" Plant A "));
    EXPECT_EQ(f.ws.projectFolder, folder);
    EXPECT_EQ(f.ws.files.parGen, folder + QStringLiteral("/ParGen.xml"));
    EXPECT_EQ(f.ws.files.snmpTrap, folder + QStringLiteral("/SNMP_Trap.xml"));
}

// Each refused name gives its result and message index (45 empty, 44 already there, 43 cannot
// create) while "A" stays active. Slashes, backslashes, ".", "..", a tab and the name of an
// existing plain file are all refused. Nothing named "up" appears in the program folder, and no
// "x" appears under the projects folder.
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

// list returns only folders that are not hidden, sorted ignoring case. preselect finds a name
// ignoring case, gives 0 when it is absent and -1 for an empty list.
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

// A link to a folder is listed and a dangling link is not. Names that differ only in case put the
// upper-case one first ("B" before "b"), and digits compare as text, so "c10" comes before "C2".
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

// A project "Src" whose images are in its bin folder; returns them.
compiler::Compilation compiledSource(Fixture &f)
{
    // A node-guarding row with a mnemonic, so the later rebuild from images has something it
    // cannot restore and reports a note.
    EXPECT_EQ(projects::create(f.ws, QStringLiteral("Src")), projects::CreateResult::Created);
    testsupport::writeAll(f.ws.files.nodeGuard,
                          "<Node_Guarding><row NodeID=\"5\" GuardTime=\"300\" LifeTimeFactor=\"3\" "
                          "Mnemonic=\"pump\"/></Node_Guarding>");
    compiler::Compilation c = compiler::compileProject(compiler::ProjectPaths::inFolder(f.ws.projectFolder));
    QString error;
    // The bank files land in the project's bin folder, where the tests pick up bank1.bin and
    // bank2.bin.
    EXPECT_TRUE(compiler::writeBankFiles(f.ws.projectFolder, c, &error)) << error.toStdString();
    return c;
}

TEST(Projects, FromBankImagesWritesFilesThatCompileBackAndActivates)
{
    Fixture f;
    const compiler::Compilation source = compiledSource(f);
    const QString bin = f.ws.projectFolder + QStringLiteral("/bin/");
    QStringList notes;
    QString error;
    ASSERT_EQ(compiler::createProjectFromBankImages(f.ws, QStringLiteral("Copy"), bin + QStringLiteral("bank1.bin"),
                                             bin + QStringLiteral("bank2.bin"), &notes, &error),
              projects::CreateResult::Created)
        << error.toStdString();
    const QString folder = f.ws.projectsFolder + QStringLiteral("/Copy");
    EXPECT_EQ(f.ws.projectName, QStringLiteral("Copy"));
    EXPECT_EQ(f.ws.projectFolder, folder);
    EXPECT_EQ(f.ws.files.parGen, folder + QStringLiteral("/ParGen.xml"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/bin")).isDir());
    // Seven files, as many as ProjectFiles names: ParGen.xml and the six table files.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);
    EXPECT_FALSE(notes.isEmpty()); // mnemonics at least cannot come back
    // Compiling the rebuilt folder must give byte-equal banks to the source.
    const compiler::Compilation again = compiler::compileProject(compiler::ProjectPaths::inFolder(folder));
    EXPECT_EQ(again.bank1, source.bank1);
    EXPECT_EQ(again.bank2, source.bank2);
}

// The name is checked first (empty, existing, invalid), then the images. Images are refused for a
// 1000-byte file, for the two banks swapped, and for a missing file, and the error holds the file
// name or the number shown. No notes are returned, "Src" stays active, and it stays the only
// project listed.
TEST(Projects, FromBankImagesRefusedLeavesNoFolderAndKeepsTheActiveProject)
{
    Fixture f;
    compiledSource(f);
    const QString bin = f.ws.projectFolder + QStringLiteral("/bin/");
    const QString bank1 = bin + QStringLiteral("bank1.bin");
    const QString bank2 = bin + QStringLiteral("bank2.bin");
    const QString shortBank = f.dir.filePath(QStringLiteral("short.bin"));
    // A file of 1000 zero bytes, too short to be accepted as a bank image.
    testsupport::writeAll(shortBank, QByteArray(1000, '\0'));
    const struct
    {
        QString name, bank1, bank2;
        projects::CreateResult result;
        QString errorHolds; // empty: no reason expected
    } cases[] = {
        {QString(), bank1, bank2, projects::CreateResult::EmptyName, {}},
        {QStringLiteral("Src"), bank1, bank2, projects::CreateResult::AlreadyExists, {}},
        {QStringLiteral("x/y"), bank1, bank2, projects::CreateResult::CannotCreate, {}},
        {QStringLiteral("New"), shortBank, bank2, projects::CreateResult::ImagesRefused, QStringLiteral("short.bin")},
        {QStringLiteral("New"), bank2, bank1, projects::CreateResult::ImagesRefused, QStringLiteral("27136")},
        {QStringLiteral("New"), bank1, bin + QStringLiteral("missing.bin"), projects::CreateResult::ImagesRefused,
         QStringLiteral("missing.bin")},
    };
    for (const auto &c : cases) {
        QStringList notes;
        QString error;
        EXPECT_EQ(compiler::createProjectFromBankImages(f.ws, c.name, c.bank1, c.bank2, &notes, &error), c.result)
            << c.name.toStdString();
        if (!c.errorHolds.isEmpty()) {
            EXPECT_TRUE(error.contains(c.errorHolds)) << error.toStdString();
        }
        EXPECT_TRUE(notes.isEmpty());
        EXPECT_EQ(f.ws.projectName, QStringLiteral("Src"));
        EXPECT_EQ(projects::list(f.ws.projectsFolder), QStringList{QStringLiteral("Src")});
    }
}

} // namespace

