// The choice of the program folder (--home, a portable copy, the user's data
// folder), its creation, and the data folder installed with the program.
#include "TestSupport.h"
#include "core/project/ProgramFolder.h"
#include "core/project/Workspace.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using programfolder::Choice;
using programfolder::Environment;
using programfolder::Origin;

namespace {

// Gives each test a temporary root holding a "bin" folder that stands as the executable's folder.
// The home folder at home/ann is never created, and XDG_DATA_HOME starts empty.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(path("bin")));
        env.executableFolder = path("bin");
        env.homeFolder = path("home/ann");
        env.xdgDataHome.clear();
    }

    // Cleans the joined path, so path("") is the root itself with no trailing slash and the
    // results compare equal to what choose returns.
    QString path(const QString &relative) const { return QDir::cleanPath(m_root.filePath(relative)); }

    QTemporaryDir m_root;
    Environment env;
};

// One row of the choice table. Its strings are turned into paths under the test folder before use.
struct ChoiceCase
{
    const char *what;
    const char *homeOption;  // "" for none
    const char *marker;      // "file", "folder" or "" beside the executable
    const char *xdgDataHome; // as set in the environment; "ROOT/" is the test folder
    const char *expected;    // relative to the test folder
    Origin origin;
};

// The precedence shown by the rows: --home wins, then a file named "portable" in the executable's
// folder, then an absolute XDG_DATA_HOME plus "tessel", else ~/.local/share/tessel. A folder
// called portable, or a relative XDG_DATA_HOME, does not count. The --home value is cleaned:
// "ROOT/mine/../work" gives "work".
TEST_F(ProgramFolderTest, ChoosesHomeOptionThenPortableThenUserData)
{
    const ChoiceCase cases[] = {
        {"nothing set: ~/.local/share", "", "", "", "home/ann/.local/share/tessel", Origin::UserData},
        {"XDG_DATA_HOME", "", "", "ROOT/data", "data/tessel", Origin::UserData},
        {"relative XDG_DATA_HOME is ignored", "", "", "data", "home/ann/.local/share/tessel", Origin::UserData},
        {"portable marker", "", "file", "ROOT/data", "bin", Origin::Portable},
        {"a folder named portable is no marker", "", "folder", "", "home/ann/.local/share/tessel",
         Origin::UserData},
        {"--home beats the marker", "ROOT/mine/../work", "file", "ROOT/data", "work", Origin::CommandLine},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Recreating bin clears any marker a previous row left, so each row sees only its own.
        QDir(path("bin")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path("bin")));
        const QString marker = path("bin/portable");
        if (QByteArray(c.marker) == "file") {
            ASSERT_TRUE(testsupport::writeAll(marker, ""));
        } else if (QByteArray(c.marker) == "folder") {
            ASSERT_TRUE(QDir().mkpath(marker));
        }
        // path("") has no trailing slash, so '/' is added to keep "ROOT/data" as root plus
        // "/data".
        env.xdgDataHome = QString::fromUtf8(c.xdgDataHome).replace(QStringLiteral("ROOT/"), path("") + '/');
        const QString home = QString::fromUtf8(c.homeOption).replace(QStringLiteral("ROOT/"), path("") + '/');

        const Choice choice = programfolder::choose(home, env);
        EXPECT_EQ(choice.folder, path(QString::fromUtf8(c.expected)));
        EXPECT_EQ(choice.origin, c.origin);
    }
}

// A relative --home is resolved against the current folder and cleaned, so "projects/./here/"
// becomes root/projects/here. The current folder is restored before the checks, so a failing check
// does not leave it changed.
TEST_F(ProgramFolderTest, RelativeHomeOptionIsTakenFromTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("")));
    const Choice choice = programfolder::choose(QStringLiteral("projects/./here/"), env);
    QDir::setCurrent(before);
    EXPECT_EQ(choice.folder, path("projects/here"));
    EXPECT_EQ(choice.origin, Origin::CommandLine);
}

// prepare creates missing parents. On an existing folder it succeeds again and keeps the files
// inside.
TEST_F(ProgramFolderTest, PrepareCreatesTheFolderWithItsParents)
{
    const QString folder = path("home/ann/.local/share/tessel");
    QString error;
    ASSERT_TRUE(programfolder::prepare(folder, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An existing folder is fine, and what it holds stays.
    ASSERT_TRUE(testsupport::writeAll(folder + QStringLiteral("/Tessel.xml"), "<Conf_Settings/>"));
    EXPECT_TRUE(programfolder::prepare(folder, &error));
    EXPECT_EQ(testsupport::readAll(folder + QStringLiteral("/Tessel.xml")), QByteArray("<Conf_Settings/>"));
}

// Both a path that is a file and a path below a file are refused, and the error text names the
// folder.
TEST_F(ProgramFolderTest, PrepareRefusesAFileOrAnUncreatableFolder)
{
    ASSERT_TRUE(testsupport::writeAll(path("taken"), "x"));
    for (const QString &folder : {path("taken"), path("taken/below")}) {
        QString error;
        EXPECT_FALSE(programfolder::prepare(folder, &error)) << folder.toStdString();
        EXPECT_TRUE(error.contains(folder)) << error.toStdString();
    }
}

struct DataCase
{
    const char *what;
    QStringList languageFolders; // created, relative to the test folder
    const char *expected;        // "" for none
};

// installedDataFolder looks for share/tessel one level above the executable's folder, then inside
// it, and accepts either only if it holds LANGUAGE. When both qualify, the one above wins. An
// empty executable folder gives an empty result.
TEST_F(ProgramFolderTest, InstalledDataFolderIsBesideTheExecutable)
{
    const DataCase cases[] = {
        {"installed: <exe>/../share/tessel", {"share/tessel/LANGUAGE"}, "share/tessel"},
        {"build tree: <exe>/share/tessel", {"bin/share/tessel/LANGUAGE"}, "bin/share/tessel"},
        {"both: the installed one", {"share/tessel/LANGUAGE", "bin/share/tessel/LANGUAGE"}, "share/tessel"},
        {"no LANGUAGE inside: none", {"share/tessel/OTHER"}, ""},
        {"nothing: none", {}, ""},
    };
    for (const DataCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Both candidate trees are removed per row, so only that row's folders exist.
        QDir(path("share")).removeRecursively();
        QDir(path("bin/share")).removeRecursively();
        for (const QString &f : c.languageFolders)
            ASSERT_TRUE(QDir().mkpath(path(f)));
        // An empty expected string in a row means no data folder is found.
        const QString expected = *c.expected ? path(QString::fromUtf8(c.expected)) : QString();
        EXPECT_EQ(programfolder::installedDataFolder(path("bin")), expected);
    }
    EXPECT_EQ(programfolder::installedDataFolder(QString()), QString());
    EXPECT_EQ(programfolder::shippedLanguageFolder(QString()), QString());
    // The shipped language folder is the data folder plus "/LANGUAGE", and it is empty for an
    // empty data folder.
    EXPECT_EQ(programfolder::shippedLanguageFolder(path("share/tessel")), path("share/tessel/LANGUAGE"));
}

// languageFolders lists the user's folder first and adds the shipped one only when it is set and
// differs from it.
TEST(WorkspaceLanguageFolders, UsersFolderComesFirstAndNoFolderTwice)
{
    Workspace ws;
    ws.setProgramFolder(QStringLiteral("/home/ann/.local/share/tessel"));
    const QString user = ws.languageFolder;
    EXPECT_EQ(ws.languageFolders(), QStringList{user});
    ws.shippedLanguageFolder = QStringLiteral("/usr/share/tessel/LANGUAGE");
    EXPECT_EQ(ws.languageFolders(), QStringList({user, QStringLiteral("/usr/share/tessel/LANGUAGE")}));
    ws.shippedLanguageFolder = user;
    EXPECT_EQ(ws.languageFolders(), QStringList{user});
}

} // namespace
