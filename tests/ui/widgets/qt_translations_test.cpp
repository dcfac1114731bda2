// Qt's own texts (file dialogs, standard buttons) follow the chosen language.
#include "ui/widgets/QtTranslations.h"

#include "core/lang/StringTable.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, EachShippedLanguageNamesItsLocale)
{
    // Each shipped language name maps to a Qt locale code. English and unknown names give an empty
    // string.
    EXPECT_EQ(qtLocaleOfLanguage(QStringLiteral("Deutsch")), QStringLiteral("de"));
    EXPECT_EQ(qtLocaleOfLanguage(QStringLiteral("Francais")), QStringLiteral("fr"));
    EXPECT_EQ(qtLocaleOfLanguage(QStringLiteral("Italiano")), QStringLiteral("it"));
    EXPECT_EQ(qtLocaleOfLanguage(QStringLiteral("Espanol")), QStringLiteral("es"));
    EXPECT_EQ(qtLocaleOfLanguage(QStringLiteral("English")), QString());
    EXPECT_EQ(qtLocaleOfLanguage(QStringLiteral("Klingon")), QString());
}

TEST(QtTranslations, QtsTextsFollowTheLanguageAndGoBackToEnglish)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The test needs Qt's installed German catalogue and is skipped when that file is absent.
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed (Debian qt6-translations-l10n)";
    // With no matching translator installed, translate returns the source text, so Save As is the
    // English baseline.
    const auto save = [] { return QCoreApplication::translate("QFileDialog", "Save As"); };
    ASSERT_EQ(save(), QStringLiteral("Save As"));
    // A true result means a catalogue was installed; the same lookup must then differ from the
    // English source.
    EXPECT_TRUE(installQtTranslations(QStringLiteral("Deutsch")));
    const QString german = save();
    EXPECT_NE(german, QStringLiteral("Save As"));
    EXPECT_TRUE(installQtTranslations(QStringLiteral("Francais")));
    // Installing French must replace German rather than add to it, so the text must differ from
    // both.
    EXPECT_NE(save(), german) << "one translation at a time";
    EXPECT_NE(save(), QStringLiteral("Save As"));
    // English loads nothing and returns false, but it must still remove the previous translator so
    // the lookup falls back to source.
    EXPECT_FALSE(installQtTranslations(QStringLiteral("English")));
    EXPECT_EQ(save(), QStringLiteral("Save As"));
}

// The type column of Qt's file dialog: Qt's own French, Italian and Spanish
// translations lack "Folder" and its neighbours; they come from the string
// table. The types the system names ("CSV document") follow the language
// too.
TEST(QtTranslations, TheFileDialogsTypeColumnIsInTheLanguage)
{
    struct LanguageCase
    {
        const char *language;
        const char16_t *folder; // nullptr: Qt's own translation has it
    };
    // French, Italian and Spanish expect the folder type word from the string table. For German,
    // the only check is that it is no longer English.
    const LanguageCase cases[] = {
        {"Francais", u"Dossier"}, {"Italiano", u"Cartella"}, {"Espanol", u"Carpeta"}, {"Deutsch", nullptr}};
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Plant")));
    ASSERT_TRUE(testsupport::writeAll(dir.filePath(QStringLiteral("rows.csv")), "a,b\r\n"));
    // The English MIME comment is taken before the loop, as the baseline for deciding whether a
    // language is translated at all.
    const QString englishCsv = QMimeDatabase().mimeTypeForFile(dir.filePath(QStringLiteral("rows.csv"))).comment();
    for (const LanguageCase &c : cases) {
        SCOPED_TRACE(c.language);
        StringTable strings;
        QString reason;
        ASSERT_TRUE(strings.applyLanguageFile(
            QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE/%1.lng").arg(QLatin1String(c.language)), &reason))
            << reason.toStdString();
        // Passing the table lets the installed translations take words that Qt's own catalogue
        // lacks from it.
        installQtTranslations(QString::fromLatin1(c.language), &strings);
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(dir.path());
        const QModelIndex folder = model.index(dir.filePath(QStringLiteral("Plant")));
        const QModelIndex csv = model.index(dir.filePath(QStringLiteral("rows.csv")));
        // QFileSystemModel fills in types in the background, so the test waits until both type
        // strings are non-empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.type(folder).isEmpty() && !model.type(csv).isEmpty(); }));
        Q_UNUSED(root);
        if (c.folder) {
            EXPECT_EQ(model.type(folder), QString::fromUtf16(c.folder));
        } else {
            EXPECT_NE(model.type(folder), QStringLiteral("Folder"));
        }
        // Where the system's MIME data has the language at all.
        const QString translatedCsv = QMimeDatabase().mimeTypeForFile(dir.filePath(QStringLiteral("rows.csv"))).comment();
        // When the system's MIME data lacks the language, the comment equals the English baseline
        // and this check is skipped.
        if (translatedCsv != englishCsv) {
            EXPECT_EQ(model.type(csv), translatedCsv);
        }
    }
    // Back to English: Qt's own texts, the English locale.
    installQtTranslations(QStringLiteral("English"), nullptr);
    // After English is installed with no table, the folder type is Qt's source text again and the
    // default locale is English.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Folder"));
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

} // namespace
