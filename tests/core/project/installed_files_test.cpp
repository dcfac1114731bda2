// What an installation of the build holds in its data folder: the shipped
// language files and flags, and nothing of the translators' sources.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(InstalledFiles, LanguageFolderHoldsTheLanguageFilesAndFlagsOnly)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    ASSERT_FALSE(cmake.isEmpty());
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // The data component: the language folder, whichever programs are built.
    install.start(cmake, {QStringLiteral("--install"), QStringLiteral(TESSEL_BINARY_DIR), QStringLiteral("--component"),
                          QStringLiteral("data"), QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString language = prefix.filePath(QStringLiteral("share/tessel/LANGUAGE"));
    QStringList found;
    QDirIterator it(language, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(language).relativeFilePath(it.next());
    found.sort();
    EXPECT_TRUE(found.contains(QStringLiteral("English.lng")));
    EXPECT_TRUE(found.contains(QStringLiteral("Deutsch.lng")));
    for (const QString &f : found)
        EXPECT_TRUE(f.endsWith(QLatin1String(".lng")) || f.endsWith(QLatin1String(".bmp"))) << f.toStdString();
}

} // namespace
