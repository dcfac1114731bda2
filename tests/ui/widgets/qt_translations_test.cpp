// Qt's own texts (file dialogs, standard buttons) follow the chosen language.
#include "ui/widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, EachShippedLanguageNamesItsLocale)
{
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
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed (Debian qt6-translations-l10n)";
    const auto save = [] { return QCoreApplication::translate("QFileDialog", "Save As"); };
    ASSERT_EQ(save(), QStringLiteral("Save As"));
    EXPECT_TRUE(installQtTranslations(QStringLiteral("Deutsch")));
    const QString german = save();
    EXPECT_NE(german, QStringLiteral("Save As"));
    EXPECT_TRUE(installQtTranslations(QStringLiteral("Francais")));
    EXPECT_NE(save(), german) << "one translation at a time";
    EXPECT_NE(save(), QStringLiteral("Save As"));
    EXPECT_FALSE(installQtTranslations(QStringLiteral("English")));
    EXPECT_EQ(save(), QStringLiteral("Save As"));
}

} // namespace
