// The Software Options dialog: language pages, flags, the language choice,
// the connection options and what OK and Cancel leave in the workspace.
#include "UiTestSupport.h"
#include "UrlRecorder.h"

#include "core/project/WebLinks.h"
#include "core/project/Workspace.h"
#include "ui/widgets/ClickLabelWidget.h"
#include "core/base/Prompter.h"
#include "ui/options/OptionsDialog.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Each test builds TFOptions over a fresh Workspace in a temporary program folder; tests change ws
// and show the dialog again, and expect the dialog to reflect it.
class OptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The program folder is set and the folders created before the dialog is built, so
        // languageFolder exists under the temporary folder.
        ws.setProgramFolder(m_dir.path());
        ws.createFolders();
        dialog = std::make_unique<TFOptions>(OptionsSettings{ws.languageName, ws.internetEnabled, ws.updateCheckEnabled},
                                             ws.languageFolders(), ws.strings, prompter);
        // The callback counts each applied change in languageChanges and has the dialog reload its
        // own texts with Set_Lang.
        dialog->setChangeLanguage([this] {
            ++languageChanges;
            dialog->Set_Lang();
        });
    }

    QString langPath(const QString &file) const { return QDir(ws.languageFolder).filePath(file); }
    // The default content gives STR53 the text Language.
    void addLanguage(const QString &name, const QByteArray &content = "STR53 = Language\r\n")
    {
        ASSERT_TRUE(testsupport::writeAll(langPath(name + QStringLiteral(".lng")), content));
    }
    void addFlag(const QString &file, QColor colour)
    {
        // A single colour fills the picture, so any pixel tells which file was loaded.
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(langPath(file), "BMP"));
    }

    template<typename T>
    T *child(const QString &name) const
    {
        // A missing widget is recorded as a failure naming it, and the test goes on.
        T *w = dialog->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLabel *label(const QString &name) const { return child<QLabel>(name); }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }
    QCheckBox *checkBox(const QString &name) const { return child<QCheckBox>(name); }
    // Slots are numbered from 1, with the name in L_Lang<k> and the flag in Img_Lang<k>.
    ClickLabel *slotName(int k) const { return child<ClickLabel>(QStringLiteral("L_Lang%1").arg(k)); }
    ClickLabel *slotFlag(int k) const { return child<ClickLabel>(QStringLiteral("Img_Lang%1").arg(k)); }
    // isVisibleTo the dialog, so the answer does not depend on whether the dialog itself is on
    // screen.
    bool shown(QWidget *w) const { return w->isVisibleTo(dialog.get()); }

    // Names of the visible language slots, in slot order.
    QStringList visibleSlots() const
    {
        QStringList names;
        // Hidden slots are skipped, so a page with one language yields one name.
        for (int k = 1; k <= TFOptions::kSlotsPerPage; ++k) {
            if (shown(slotName(k)))
                names << slotName(k)->text();
        }
        return names;
    }

    void showDialog()
    {
        dialog->show();
        // processEvents lets the dialog's handling of the show run before the checks.
        QApplication::processEvents();
    }

    QTemporaryDir m_dir;
    Workspace ws;
    ScriptedPrompter prompter;
    std::unique_ptr<TFOptions> dialog;
    int languageChanges = 0;
};

// ------------------------------------------------------------- language pages

struct PageCase
{
    // Number of language files L1 to Ln written before the dialog is shown.
    int files;
    int page;           // the page looked at (reached with Next)
    QStringList names;  // names shown on it
    // Expected text of L_Page, for example Page 1 / 2.
    QString pageLine;
    // Whether the Previous and Next buttons are expected to be visible on that page.
    bool previous;
    bool next;
};

TEST_F(OptionsDialogTest, LanguagePagesShowSixSlotsEach)
{
    // With six slots a page, seven files make two pages and the second holds only L7; no files
    // give Page 1 / 0 with no buttons.
    const PageCase cases[] = {
        {0, 1, {}, QStringLiteral("Page 1 / 0"), false, false},
        {6, 1, {"L1", "L2", "L3", "L4", "L5", "L6"}, QStringLiteral("Page 1 / 1"), false, false},
        {7, 1, {"L1", "L2", "L3", "L4", "L5", "L6"}, QStringLiteral("Page 1 / 2"), false, true},
        {7, 2, {"L7"}, QStringLiteral("Page 2 / 2"), true, false},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, page " << c.page);
        // The folder is emptied and refilled each case so earlier files do not carry over.
        QDir(ws.languageFolder).removeRecursively();
        QDir().mkpath(ws.languageFolder);
        for (int i = 1; i <= c.files; ++i)
            addLanguage(QStringLiteral("L%1").arg(i));
        // Hiding and showing again makes the dialog build its list anew.
        dialog->hide();
        showDialog();
        for (int p = 1; p < c.page; ++p)
            button(QStringLiteral("Btn_Next"))->click();

        EXPECT_EQ(dialog->currentPage(), c.page);
        EXPECT_EQ(visibleSlots(), c.names);
        EXPECT_EQ(label(QStringLiteral("L_Page"))->text(), c.pageLine);
        EXPECT_EQ(shown(button(QStringLiteral("Btn_Previous"))), c.previous);
        EXPECT_EQ(shown(button(QStringLiteral("Btn_Next"))), c.next);
    }

    // Previous goes back; Next on the last page stays there.
    button(QStringLiteral("Btn_Previous"))->click();
    // Starts from the last case, page 2 of 2, so Previous returns to page 1 with six names.
    EXPECT_EQ(dialog->currentPage(), 1);
    EXPECT_EQ(visibleSlots().size(), 6);
    // Update_Lang_Page(2) moves straight to the last page, where Next must leave the page
    // unchanged.
    dialog->Update_Lang_Page(2);
    button(QStringLiteral("Btn_Next"))->click();
    EXPECT_EQ(dialog->currentPage(), 2);
}

// Only regular files ending in lower case .lng are listed, sorted without regard to case: Alpha,
// beta, Delta.
TEST_F(OptionsDialogTest, ListHoldsOnlyLanguageFilesSortedWithoutCase)
{
    addLanguage(QStringLiteral("beta"));
    addLanguage(QStringLiteral("Alpha"));
    addLanguage(QStringLiteral("Delta"));
    ASSERT_TRUE(testsupport::writeAll(langPath(QStringLiteral("notes.txt")), "x"));
    // Would not load (the loader asks for gamma.lng): not listed.
    ASSERT_TRUE(testsupport::writeAll(langPath(QStringLiteral("gamma.LNG")), "x"));
    // A folder named folder.lng must not be listed.
    ASSERT_TRUE(QDir().mkpath(langPath(QStringLiteral("folder.lng"))));
    showDialog();
    // languages() keeps the extension; the slots show the name without it.
    EXPECT_EQ(dialog->languages(), QStringList({"Alpha.lng", "beta.lng", "Delta.lng"}));
    EXPECT_EQ(visibleSlots(), QStringList({"Alpha", "beta", "Delta"}));

    // Every showing builds the list again.
    dialog->hide();
    addLanguage(QStringLiteral("Charlie"));
    showDialog();
    EXPECT_EQ(visibleSlots(), QStringList({"Alpha", "beta", "Charlie", "Delta"}));
}

// A language file that cannot be written is left out of the list and the slots.
TEST_F(OptionsDialogTest, ReadOnlyLanguageFilesAreLeftOut)
{
    addLanguage(QStringLiteral("Alpha"));
    addLanguage(QStringLiteral("Locked"));
    addLanguage(QStringLiteral("Zulu"));
    // Only the owner's write bit counts, so that the rule holds for root too.
    ASSERT_TRUE(QFile::setPermissions(langPath(QStringLiteral("Locked.lng")),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The showing after the permission change is what builds the list.
    showDialog();
    EXPECT_EQ(dialog->languages(), QStringList({"Alpha.lng", "Zulu.lng"}));
    EXPECT_EQ(visibleSlots(), QStringList({"Alpha", "Zulu"}));
}

struct FlagCase
{
    const char *what;
    bool own;         // <name>.bmp present
    bool ownBroken;   // ... but not a picture
    bool fallback;    // DefaultFlag.bmp present
    // An invalid colour means the flag must be hidden, as when neither picture exists.
    QColor expected;  // invalid: picture hidden
};

TEST_F(OptionsDialogTest, FlagComesFromTheLanguageOrTheDefaultPicture)
{
    const QColor own(200, 0, 0), fallback(0, 150, 0);
    // An own flag that is not a picture falls back to DefaultFlag.bmp, just as a missing one does.
    const FlagCase cases[] = {
        {"own flag", true, false, true, own},
        {"default flag", false, false, true, fallback},
        {"unreadable own flag", true, true, true, fallback},
        {"no flag at all", false, false, false, QColor()},
    };
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(ws.languageFolder).removeRecursively();
        QDir().mkpath(ws.languageFolder);
        addLanguage(QStringLiteral("Klingon"));
        if (c.own && c.ownBroken)
            testsupport::writeAll(langPath(QStringLiteral("Klingon.bmp")), "not a picture");
        else if (c.own)
            addFlag(QStringLiteral("Klingon.bmp"), own);
        if (c.fallback)
            addFlag(QStringLiteral("DefaultFlag.bmp"), fallback);
        dialog->hide();
        showDialog();

        ClickLabel *flag = slotFlag(1);
        EXPECT_TRUE(shown(slotName(1)));
        EXPECT_EQ(shown(flag), c.expected.isValid());
        if (c.expected.isValid()) {
            // Pixel (10, 10) lies inside the 48 by 32 picture, so its colour tells the two files
            // apart.
            EXPECT_EQ(flag->pixmap().toImage().pixelColor(10, 10), c.expected);
        }
    }
}

// ----------------------------------------------------------- choosing a language

TEST_F(OptionsDialogTest, ChoosingALanguageAsksAndAppliesItAtOnce)
{
    // Deutsch sorts before English, so slot 1 is Deutsch and slot 2 is English.
    addLanguage(QStringLiteral("English"), "STR53 = Language\r\n");
    addLanguage(QStringLiteral("Deutsch"), "STR53 = Sprache\r\nSTR55 = Gewaehlte Sprache:\r\nSTR59 = Weiter\r\n");
    showDialog();
    ASSERT_EQ(visibleSlots(), QStringList({"Deutsch", "English"}));
    auto *tabs = child<QTabWidget>(QStringLiteral("PC_Options"));

    // No: nothing changes.
    prompter.answer(false);
    // Clicking the name asks; No leaves English in use, calls no callback and keeps the tab text.
    QTest::mouseClick(slotName(1), Qt::LeftButton);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Question);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Do you want to change the Language from English to Deutsch?"));
    EXPECT_EQ(dialog->languageInUse(), QStringLiteral("English"));
    EXPECT_EQ(languageChanges, 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Language"));

    // Yes on the flag: the texts change now, the workspace keeps its name.
    prompter.answer(true);
    // Clicking the flag asks the same question; Yes applies Deutsch at once through the callback.
    QTest::mouseClick(slotFlag(1), Qt::LeftButton);
    EXPECT_EQ(dialog->languageInUse(), QStringLiteral("Deutsch"));
    EXPECT_EQ(languageChanges, 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Sprache"));
    EXPECT_EQ(button(QStringLiteral("Btn_Next"))->text(), QStringLiteral("Weiter"));
    // The label joins STR55 and the language name with nothing between them.
    EXPECT_EQ(label(QStringLiteral("L_Selected_Language"))->text(), QStringLiteral("Gewaehlte Sprache:Deutsch"));
    // Deutsch has no text for the page line, so it stays in English.
    EXPECT_EQ(label(QStringLiteral("L_Page"))->text(), QStringLiteral("Page 1 / 1"));
    // The workspace language changes only on OK.
    EXPECT_EQ(ws.languageName, QStringLiteral("English"));

    // The keyboard reaches the slots too: Space on a focused name asks again.
    slotName(2)->setFocus();
    // Space on the focused second slot asks to go back to English; the answer set earlier is taken
    // as No.
    QTest::keyClick(slotName(2), Qt::Key_Space);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Do you want to change the Language from Deutsch to English?"));
    EXPECT_EQ(dialog->languageInUse(), QStringLiteral("Deutsch")); // answered No
}

TEST_F(OptionsDialogTest, OnlyOkMakesTheChosenLanguageTheWorkspaceLanguage)
{
    struct Case
    {
        bool ok;
        QString savedName;
    };
    // The workspace is reset to English defaults each round, so the OK and Cancel cases start
    // alike.
    for (const Case &c : {Case{true, QStringLiteral("Deutsch")}, Case{false, QStringLiteral("English")}}) {
        SCOPED_TRACE(c.ok ? "OK" : "Cancel");
        ws.languageName = QStringLiteral("English");
        // buildDefaults brings back the English texts the previous round replaced.
        ws.strings.buildDefaults();
        addLanguage(QStringLiteral("Deutsch"), "STR53 = Sprache\r\n");
        // The lambda runs while the dialog is modal and ends it through the chosen button.
        testsupport::runModal(dialog.get(), [&](QDialog *) {
            prompter.answer(true);
            // Slot 1 is Deutsch, the only file in the folder; the scripted answer is Yes.
            dialog->chooseLanguage(1);
            button(c.ok ? QStringLiteral("Btn_OK") : QStringLiteral("Btn_Cancel"))->click();
        });
        EXPECT_EQ(ws.languageName, c.savedName);
        // The new texts stay on screen either way.
        EXPECT_EQ(ws.strAt(53), QStringLiteral("Sprache"));
    }
}

// With the focus on a language, Alt+O still presses OK; Enter on the
// language in use asks nothing and presses OK, Space on it does nothing,
// Enter on another language asks.
TEST_F(OptionsDialogTest, KeysOnALanguageSlotAndTheLanguageInUseAsksNothing)
{
    addLanguage(QStringLiteral("Deutsch"));
    addLanguage(QStringLiteral("Francais"));
    // Set before the dialog is shown, so Francais in slot 2 is the language in use.
    ws.languageName = QStringLiteral("Francais");
    struct KeyCase
    {
        const char *what;
        int slot;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool asks;
        int result; // -1: the dialog stays open
    };
    // Enter on the language in use and both Alt+O cases close the dialog with Accepted; Space on
    // it and Enter on another leave it open.
    const KeyCase cases[] = {
        {"Alt+O", 2, Qt::Key_O, Qt::AltModifier, false, QDialog::Accepted},
        {"Alt+O on another language", 1, Qt::Key_O, Qt::AltModifier, false, QDialog::Accepted},
        {"Enter on the language in use", 2, Qt::Key_Return, Qt::NoModifier, false, QDialog::Accepted},
        {"Space on the language in use", 2, Qt::Key_Space, Qt::NoModifier, false, -1},
        {"Enter on another language", 1, Qt::Key_Return, Qt::NoModifier, true, -1},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        // Any question is answered No, so an asking case leaves the dialog open and the language
        // unchanged.
        prompter.answer(false);
        bool open = false;
        const int result = testsupport::runModal(dialog.get(), [&](QDialog *d) {
            // The window must be active for the key events to reach the focused slot.
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            ClickLabel *slot = slotName(c.slot);
            ASSERT_EQ(slot->text(), c.slot == 1 ? QStringLiteral("Deutsch") : QStringLiteral("Francais"));
            slot->setFocus();
            QTest::keyClick(slot, c.key, c.modifiers);
            QTest::qWait(400); // a button pressed by its key shows the press first
            open = d->isVisible();
        });
        // Only Enter on another language asks a question.
        EXPECT_EQ(prompter.messages().size(), c.asks ? 1 : 0) << prompter.lastText().toStdString();
        if (c.result >= 0)
            EXPECT_EQ(result, c.result);
        else
            EXPECT_TRUE(open);
        // No case chooses a language, so the workspace keeps Francais.
        EXPECT_EQ(ws.languageName, QStringLiteral("Francais"));
    }
    // Each shipped language gives OK and Cancel keys of their own.
    EXPECT_EQ(button(QStringLiteral("Btn_OK"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
    EXPECT_EQ(button(QStringLiteral("Btn_Cancel"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
}

// The file is removed once the dialog has listed it; choosing it with Yes must fall back to the
// English texts, yet OK still stores Deutsch.
TEST_F(OptionsDialogTest, ChosenLanguageWhoseFileVanishedShowsEnglishButIsKept)
{
    addLanguage(QStringLiteral("Deutsch"), "STR53 = Sprache\r\n");
    const int result = testsupport::runModal(dialog.get(), [&](QDialog *) {
        ASSERT_TRUE(QFile::remove(langPath(QStringLiteral("Deutsch.lng"))));
        prompter.answer(true);
        dialog->chooseLanguage(1);
        EXPECT_EQ(ws.strAt(53), QStringLiteral("Language"));
        // With the file gone, the label shows the English form Selected Language : with the chosen
        // name after it.
        EXPECT_EQ(label(QStringLiteral("L_Selected_Language"))->text(), QStringLiteral("Selected Language : Deutsch"));
        button(QStringLiteral("Btn_OK"))->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(ws.languageName, QStringLiteral("Deutsch"));
}

// ---------------------------------------------------------- connection options

struct EnabledCase
{
    bool internet;
    bool update;
    // Expected enabled states of CB_Update and Btn_Check_Update.
    bool updateEnabled;
    bool buttonEnabled;
};

TEST_F(OptionsDialogTest, ConnectionControlsFollowTheBoxes)
{
    // The update box is enabled only with internet on, and the check button only when both boxes
    // are ticked.
    const EnabledCase cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    QCheckBox *internet = checkBox(QStringLiteral("CB_Internet"));
    QCheckBox *update = checkBox(QStringLiteral("CB_Update"));
    QPushButton *check = button(QStringLiteral("Btn_Check_Update"));
    for (const EnabledCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "internet " << c.internet << ", update " << c.update);
        // On showing, from the workspace flags.
        ws.internetEnabled = c.internet;
        ws.updateCheckEnabled = c.update;
        dialog->hide();
        showDialog();
        EXPECT_EQ(internet->isChecked(), c.internet);
        EXPECT_EQ(update->isChecked(), c.update);
        EXPECT_EQ(update->isEnabled(), c.updateEnabled);
        EXPECT_EQ(check->isEnabled(), c.buttonEnabled);
    }
    // On clicks: start from everything off.
    ws.internetEnabled = ws.updateCheckEnabled = false;
    // Shown again so the boxes start from the cleared flags before the clicks.
    dialog->hide();
    showDialog();
    internet->click();
    EXPECT_TRUE(update->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    update->click();
    EXPECT_TRUE(check->isEnabled());
    internet->click();
    // Unticking internet disables the update box but keeps its tick.
    EXPECT_FALSE(update->isEnabled());
    EXPECT_TRUE(update->isChecked());
    EXPECT_FALSE(check->isEnabled());
}

struct CloseCase
{
    const char *what;
    bool internet;       // boxes as the user leaves them
    bool update;
    bool ok;             // OK, else Cancel
    bool closeBox;       // ends with the window's close box instead of a button
};

TEST_F(OptionsDialogTest, OkStoresTheBoxesAndCancelKeepsTheWorkspace)
{
    // The first case ticks update while internet is off, so OK stores a box that was disabled.
    const CloseCase cases[] = {
        {"OK, update ticked but disabled", false, true, true, false},
        {"OK, internet only", true, false, true, false},
        {"OK, both", true, true, true, false},
        {"Cancel", true, false, false, false},
        {"close box", true, false, false, true},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Every round starts from the same workspace; the two options not shown here must come
        // through unchanged.
        ws.internetEnabled = false;
        ws.updateCheckEnabled = true;
        ws.enterJumpsToNextField = true;
        ws.autoSizeColumnsOnDoubleClick = true;
        const int result = testsupport::runModal(dialog.get(), [&](QDialog *) {
            checkBox(QStringLiteral("CB_Internet"))->setChecked(c.internet);
            checkBox(QStringLiteral("CB_Update"))->setChecked(c.update);
            if (c.closeBox)
                dialog->close();
            else
                button(c.ok ? QStringLiteral("Btn_OK") : QStringLiteral("Btn_Cancel"))->click();
        });
        // The close box ends the dialog with Rejected, just as Cancel does.
        EXPECT_EQ(result, c.ok ? QDialog::Accepted : QDialog::Rejected);
        // Only OK copies the boxes; Cancel and the close box keep the starting false and true.
        EXPECT_EQ(ws.internetEnabled, c.ok ? c.internet : false);
        EXPECT_EQ(ws.updateCheckEnabled, c.ok ? c.update : true);
        EXPECT_TRUE(ws.enterJumpsToNextField);
        EXPECT_TRUE(ws.autoSizeColumnsOnDoubleClick);
        // No case touches the language, so it stays English.
        EXPECT_EQ(ws.languageName, QStringLiteral("English"));
    }
}

TEST_F(OptionsDialogTest, CheckButtonShowsTheResultLink)
{
    // While the recorder lives, an http or https link the dialog opens is added to browser.opened.
    UrlRecorder browser;
    bool answer = true;
    int checks = 0;
    // The check counts its calls and returns answer, which the test flips between the two presses.
    dialog->setVersionCheck([&] {
        ++checks;
        return answer;
    });
    // Both flags on, so the check button is enabled.
    ws.internetEnabled = ws.updateCheckEnabled = true;
    showDialog();
    // Index 1 is the tab with the connection options; index 0 is the language tab.
    child<QTabWidget>(QStringLiteral("PC_Options"))->setCurrentIndex(1);
    QLabel *result = label(QStringLiteral("LL_Result"));
    EXPECT_FALSE(shown(result));

    button(QStringLiteral("Btn_Check_Update"))->click();
    EXPECT_EQ(checks, 1);
    ASSERT_TRUE(result->isVisible());
    // The link points at the escaped download page address.
    EXPECT_EQ(result->text(), QStringLiteral("<a href=\"%1\">New Version Available. Click Here for more Details</a>")
                                  .arg(weblinks::downloadPage().toString().toHtmlEscaped()));
    // Clicking the link goes through QDesktopServices, which the recorder catches.
    QTest::mouseClick(result, Qt::LeftButton, {}, result->rect().center());
    EXPECT_EQ(browser.opened, QList<QUrl>({weblinks::downloadPage()}));

    answer = false;
    button(QStringLiteral("Btn_Check_Update"))->click();
    // A false result shows plain text in the same label.
    EXPECT_EQ(result->text(), QStringLiteral("No Update Available"));
    QTest::mouseClick(result, Qt::LeftButton, {}, result->rect().center());
    EXPECT_EQ(browser.opened.size(), 1); // no target

    // Showing the dialog again hides the result and returns to the Language tab.
    dialog->hide();
    showDialog();
    // The result label is hidden again on showing.
    EXPECT_FALSE(shown(result));
    EXPECT_EQ(child<QTabWidget>(QStringLiteral("PC_Options"))->currentIndex(), 0);
}

} // namespace

// UrlRecorder's meta-object (the header is not a source of this program).
#include "moc_UrlRecorder.cpp"
