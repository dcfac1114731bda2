// Loading a language from the user's folder and the shipped one: a file in
// the user's folder wins over a shipped file of the same name.
#include "TestSupport.h"
#include "core/lang/StringTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One load scenario: text12 is the expected entry 12, or empty to expect the built-in text.
struct LoadCase
{
    const char *what;
    const char *requested;
    // Each "Name=text" item becomes the file Name.lng in that folder.
    const char *userFiles;    // "Name=text;..." written as STR12 = text
    const char *shippedFiles;
    const char *loadedName;   // the name after loading
    const char *text12;       // entry 12 afterwards ("" = built-in)
};

// Writes each item as a one-line file "STR12 = text" ending in CRLF; an empty string writes
// nothing because empty parts are skipped, and an item's text cannot contain "=".
void writeFiles(const QString &folder, const QString &files)
{
    for (const QString &item : files.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        ASSERT_TRUE(testsupport::writeAll(QDir(folder).filePath(parts[0] + QStringLiteral(".lng")),
                                          "STR12 = " + parts[1].toUtf8() + "\r\n"));
    }
}

// loadLanguage overwrites the requested name with the one it loaded; a missing language falls back
// to English, the user's English before the shipped one, and to the built-in texts when no English
// file exists anywhere.
TEST(LanguageFolders, EachFileComesFromTheFirstFolderThatHoldsIt)
{
    const LoadCase cases[] = {
        {"shipped only", "Francais", "", "Francais=A propos", "Francais", "A propos"},
        {"user's file wins", "Francais", "Francais=Mine", "Francais=A propos", "Francais", "Mine"},
        {"user's own language", "Klingon", "Klingon=Qapla", "English=About", "Klingon", "Qapla"},
        {"missing: shipped English", "Deutsch", "", "English=About it", "English", "About it"},
        {"missing: user's English wins", "Deutsch", "English=My about", "English=About it", "English", "My about"},
        {"missing everywhere: built-in", "Deutsch", "", "", "English", ""},
    };
    // A fresh table is used here only for its built-in entry 12.
    StringTable builtIn;
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir user, shipped;
        writeFiles(user.path(), QString::fromUtf8(c.userFiles));
        writeFiles(shipped.path(), QString::fromUtf8(c.shippedFiles));
        StringTable table;
        QString name = QString::fromUtf8(c.requested);
        // The user's folder comes first in the list, which gives its files precedence.
        table.loadLanguage(QStringList{user.path(), shipped.path()}, name);
        EXPECT_EQ(name, QString::fromUtf8(c.loadedName));
        EXPECT_EQ(table.text(12), *c.text12 ? QString::fromUtf8(c.text12) : builtIn.text(12));
    }
}

// findLanguageFile works for any file name and returns the path from the first folder that holds
// the file, joined with the native separator, or an empty string when none does.
TEST(LanguageFolders, FindLanguageFileSearchesInOrder)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(testsupport::writeAll(b.filePath(QStringLiteral("x.bmp")), "b"));
    const QStringList folders{a.path(), b.path()};
    EXPECT_EQ(StringTable::findLanguageFile(folders, QStringLiteral("x.bmp")), b.path() + QDir::separator() + "x.bmp");
    ASSERT_TRUE(testsupport::writeAll(a.filePath(QStringLiteral("x.bmp")), "a"));
    EXPECT_EQ(StringTable::findLanguageFile(folders, QStringLiteral("x.bmp")), a.path() + QDir::separator() + "x.bmp");
    EXPECT_EQ(StringTable::findLanguageFile(folders, QStringLiteral("y.bmp")), QString());
}

} // namespace
