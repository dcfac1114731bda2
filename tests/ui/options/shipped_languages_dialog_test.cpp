// Software Options lists the languages shipped with the program beside the
// user's own; a user's file of the same name hides the shipped one.
#include "UiTestSupport.h"

#include "core/base/Prompter.h"
#include "core/project/Workspace.h"
#include "ui/options/OptionsDialog.h"
#include "ui/widgets/ClickLabelWidget.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The shipped folder is a second temporary folder, and the dialog is built in SetUp before any
// files exist; each test adds its files and only then shows the dialog, so the list shown reflects
// the folders' contents at show time.
class ShippedLanguagesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid());
        ASSERT_TRUE(m_shipped.isValid());
        // The program folder is set and its folders created before the shipped folder is
        // overridden, and languageFolders() is read only after both, so the dialog is given the
        // temporary user and shipped folders.
        ws.setProgramFolder(m_program.path());
        ws.createFolders();
        ws.shippedLanguageFolder = m_shipped.path();
        dialog = std::make_unique<TFOptions>(OptionsSettings{ws.languageName, ws.internetEnabled, ws.updateCheckEnabled},
                                             ws.languageFolders(), ws.strings, prompter);
    }

    // Writes a language file holding only entry 12, with a CRLF line end; the choice loop later
    // reads ws.strings.text(12) to tell which file was loaded.
    void addLanguage(const QString &folder, const QString &name, const QByteArray &about)
    {
        ASSERT_TRUE(testsupport::writeAll(QDir(folder).filePath(name + QStringLiteral(".lng")),
                                          "STR12 = " + about + "\r\n"));
    }
    // A solid 48 by 32 BMP, so any pixel, such as the (10, 10) that flagColour reads, carries the
    // colour.
    void addFlag(const QString &folder, const QString &file, QColor colour)
    {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QDir(folder).filePath(file), "BMP"));
    }
    // Slots are found by kind plus index, e.g. ("L_Lang", 2) looks for "L_Lang2"; a missing slot
    // gives null.
    ClickLabel *slot(const char *kind, int k) const
    {
        return dialog->findChild<ClickLabel *>(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(k));
    }
    QColor flagColour(int k) const
    {
        const ClickLabel *flag = slot("Img_Lang", k);
        // A hidden flag yields an invalid QColor, which equals none of the colours the test
        // expects.
        return flag->isVisibleTo(dialog.get()) ? flag->pixmap().toImage().pixelColor(10, 10) : QColor();
    }

    // The dialog is declared last, so it is destroyed before the workspace and the temporary
    // folders it was given.
    QTemporaryDir m_program;
    QTemporaryDir m_shipped;
    Workspace ws;
    ScriptedPrompter prompter;
    std::unique_ptr<TFOptions> dialog;
};

TEST_F(ShippedLanguagesDialogTest, ListsBothFoldersOnceEachWithTheirFlags)
{
    // English is in both folders with a flag in each, Francais only in the shipped one, and
    // Klingon only in the user's, with no flag of its own.
    const QString user = ws.languageFolder, shipped = m_shipped.path();
    const QColor userRed(200, 0, 0), shippedBlue(0, 0, 200), shippedGrey(90, 90, 90);
    addLanguage(shipped, QStringLiteral("English"), "About");
    addLanguage(shipped, QStringLiteral("Francais"), "A propos");
    addFlag(shipped, QStringLiteral("English.bmp"), shippedBlue);
    addFlag(shipped, QStringLiteral("Francais.bmp"), shippedBlue);
    addFlag(shipped, QStringLiteral("DefaultFlag.bmp"), shippedGrey);
    addLanguage(user, QStringLiteral("English"), "My about");
    addFlag(user, QStringLiteral("English.bmp"), userRed);
    addLanguage(user, QStringLiteral("Klingon"), "Qapla");

    dialog->show();
    QApplication::processEvents();

    // English appears once although both folders hold it, and the expected order is by file name.
    EXPECT_EQ(dialog->languages(), QStringList({"English.lng", "Francais.lng", "Klingon.lng"}));
    EXPECT_EQ(slot("L_Lang", 1)->text(), QStringLiteral("English"));
    EXPECT_EQ(flagColour(1), userRed);     // the user's flag wins
    EXPECT_EQ(flagColour(2), shippedBlue); // shipped language, shipped flag
    // Klingon has no flag file, so its slot falls back to the shipped DefaultFlag.bmp.
    EXPECT_EQ(flagColour(3), shippedGrey); // user's language, shipped default flag

    // Choosing loads the file the list stands for.
    const struct
    {
        int slot;
        const char *about;
    } choices[] = {{2, "A propos"}, {1, "My about"}, {3, "Qapla"}};
    // The order 2, 1, 3 switches between the shipped and user folders at each click, so a stale
    // table would show up; slot 1 must load the user's English ("My about"), not the shipped one.
    for (const auto &c : choices) {
        SCOPED_TRACE(c.about);
        // One yes is queued for each click.
        prompter.answer(true);
        QTest::mouseClick(slot("L_Lang", c.slot), Qt::LeftButton);
        EXPECT_EQ(ws.strings.text(12), QString::fromUtf8(c.about));
    }
}

} // namespace
