// The main window's update timer and update link, the About box and the
// language files shipped beside the executable.
#include "UiTestSupport.h"
#include "UrlRecorder.h"

#include "ProductIdentity.h"
#include "ui/mainwindow/MainWindow.h"
#include "core/project/SettingsFile.h"
#include "core/project/WebLinks.h"
#include "ui/widgets/ClickLabelWidget.h"
#include "core/base/Prompter.h"
#include "core/lang/StringTable.h"
#include "ui/options/AboutDialog.h"
#include "ui/options/OptionsDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A program folder whose Tessel.xml carries the two connection flags.
std::unique_ptr<MainWindow> startWith(const QTemporaryDir &dir, ScriptedPrompter &prompter, bool internet, bool update)
{
    // The settings are saved into the folder before the window exists, so the window reads both
    // flags as it starts.
    Workspace w;
    w.setProgramFolder(dir.path());
    w.internetEnabled = internet;
    w.updateCheckEnabled = update;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(settings::save(w));
    return std::make_unique<MainWindow>(prompter, dir.path());
}

TEST(UpdateTimer, RunsAtStartOnlyWithBothOptionsOn)
{
    struct Case
    {
        bool internet, update, active;
    };
    // All four combinations of the two flags; only both on starts the timer, while the interval is
    // the first one in every case.
    for (const Case &c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                          Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "internet " << c.internet << ", update " << c.update);
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        auto window = startWith(dir, prompter, c.internet, c.update);
        EXPECT_EQ(window->updateTimer().isActive(), c.active);
        EXPECT_EQ(window->updateTimer().interval(), MainWindow::kFirstInterval);
        // The first interval is pinned at 60000 ms, one minute.
        EXPECT_EQ(MainWindow::kFirstInterval, 60000);
    }
}

TEST(UpdateTimer, BackgroundCheckShowsOrHidesTheLinkAndWaitsTwoHours)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    auto window = startWith(dir, prompter, true, true);
    bool newer = true;
    int checks = 0;
    // The check captures `newer` by reference, so setting it to false below changes the next
    // check's answer.
    window->setVersionCheck([&] {
        ++checks;
        // The timer is stopped while the check runs.
        EXPECT_FALSE(window->updateTimer().isActive());
        return newer;
    });
    window->show();
    QLabel *link = window->label(QStringLiteral("LL_Update"));
    ASSERT_NE(link, nullptr);
    // No check has run yet, so the link starts hidden.
    EXPECT_FALSE(link->isVisible());

    // URLs the window opens from here on are read back from browser.opened.
    UrlRecorder browser;
    // The timer handler is called directly instead of waiting a minute for it to fire.
    window->onUpdateTimer();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->text().contains(QStringLiteral("New Version Available. Click Here for more Details")));
    EXPECT_TRUE(window->updateTimer().isActive());
    EXPECT_EQ(window->updateTimer().interval(), MainWindow::kLaterInterval);
    // 7200000 ms is two hours, the interval after the first check.
    EXPECT_EQ(MainWindow::kLaterInterval, 7200000);
    // Sizing the label to its text makes the click at its centre land on the link.
    link->adjustSize();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() / 2, link->height() / 2));
    EXPECT_EQ(browser.opened, QList<QUrl>({weblinks::downloadPage()}));

    // A check that finds nothing newer hides the link again, and the timer keeps running at two
    // hours.
    newer = false;
    window->onUpdateTimer();
    EXPECT_FALSE(link->isVisible());
    EXPECT_TRUE(window->updateTimer().isActive());
    EXPECT_EQ(window->updateTimer().interval(), MainWindow::kLaterInterval);
}

TEST(UpdateTimer, LanguageChangeRewritesTheShownUpdateLink)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    auto window = startWith(dir, prompter, true, true);
    // A German file with only entry 16 is written into the window's language folder; the other
    // texts are not needed here.
    ASSERT_TRUE(testsupport::writeAll(window->workspace().languageFolder + QStringLiteral("/Deutsch.lng"),
                                      "STR16 = Neue Version verfuegbar\r\n"));
    window->setVersionCheck([] { return true; });
    // The link is shown first, so the test covers rewriting a link that is already on screen.
    window->onUpdateTimer();
    QLabel *link = window->label(QStringLiteral("LL_Update"));

    TFOptions *options = window->dialog<TFOptions>();
    prompter.answer(true);
    testsupport::runModal(options, [&](QDialog *) {
        // Slot 1 is the first language listed, here the only file in the folder; the dialog is
        // then rejected, and the link text must still change.
        options->chooseLanguage(1);
        options->reject();
    });
    // The rewritten link keeps the download page as its href, HTML-escaped, with the German text
    // from entry 16.
    EXPECT_EQ(link->text(), QStringLiteral("<a href=\"%1\">Neue Version verfuegbar</a>")
                                .arg(weblinks::downloadPage().toString().toHtmlEscaped()));
}

// Runs the Options button and leaves the dialog with the boxes set and OK.
void confirmOptions(MainWindow &window, bool internet, bool update)
{
    // The single shot runs from the event loop once dispatching the Options button has opened the
    // dialog, which only then has the boxes to set and the OK to press.
    TFOptions *options = window.dialog<TFOptions>();
    QTimer::singleShot(0, options, [=] {
        options->findChild<QCheckBox *>(QStringLiteral("CB_Internet"))->setChecked(internet);
        options->findChild<QCheckBox *>(QStringLiteral("CB_Update"))->setChecked(update);
        options->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    });
    window.dispatch(window.button(QStringLiteral("Btn_Opz")));
}

TEST(UpdateTimer, OptionsOkSwitchesTheTimerAndSavesTheSettings)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    auto window = startWith(dir, prompter, true, true);
    window->setVersionCheck([] { return false; });
    // After one check the interval is two hours, so the re-enabled timer below must keep that and
    // not go back to one minute.
    window->onUpdateTimer(); // the interval is now two hours

    confirmOptions(*window, false, true);
    EXPECT_FALSE(window->updateTimer().isActive());
    Workspace saved;
    saved.setProgramFolder(dir.path());
    ASSERT_TRUE(settings::read(saved, saved.settingsPath()));
    EXPECT_FALSE(saved.internetEnabled);
    // With internet off, the update box is still saved as ticked.
    EXPECT_TRUE(saved.updateCheckEnabled); // the tick counts while disabled

    // On again: the timer goes on with the interval it last had.
    confirmOptions(*window, true, true);
    EXPECT_TRUE(window->updateTimer().isActive());
    EXPECT_EQ(window->updateTimer().interval(), MainWindow::kLaterInterval);
    ASSERT_TRUE(settings::read(saved, saved.settingsPath()));
    EXPECT_TRUE(saved.internetEnabled);
    // Switching the options back and forth raises no messages.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// The dialog's Check button must call the function the window was given, counted here as one call.
TEST(UpdateTimer, OptionsCheckButtonUsesTheWindowsVersionCheck)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    auto window = startWith(dir, prompter, true, true);
    int checks = 0;
    window->setVersionCheck([&] {
        ++checks;
        return true;
    });
    TFOptions *options = window->dialog<TFOptions>();
    testsupport::runModal(options, [&](QDialog *) {
        options->findChild<QPushButton *>(QStringLiteral("Btn_Check_Update"))->click();
        options->reject();
    });
    EXPECT_EQ(checks, 1);
}

// ------------------------------------------------------------------ About box

TEST(AboutBox, ShowsTheFixedTextsAndOpensTheHomePage)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    auto window = startWith(dir, prompter, false, false);
    TFAbout *about = window->dialog<TFAbout>();
    UrlRecorder browser;

    // runModal runs the lambda while the About box is modal and returns its result code.
    const int result = testsupport::runModal(about, [&](QDialog *) {
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About..."));
        EXPECT_EQ(about->size(), QSize(TFAbout::kClientWidth, TFAbout::kClientHeight));
        // The client size is pinned both to the class constants and to 406 by 148.
        EXPECT_EQ(about->size(), QSize(406, 148));
        // These texts are fixed in English, which the language-choice test relies on when it
        // expects the About box to keep every caption.
        const std::pair<const char *, QString> texts[] = {
            {"L_Title", QStringLiteral("Software Tessel ")},
            {"L_Product", QStringLiteral("CANopen / SNMP Agent - Converter")},
            {"L_Code_Caption", QStringLiteral("Software Code : ")},
            {"L_Code", QStringLiteral("VX48203")},
            {"L_Version_Caption", QStringLiteral("Version :")},
            {"L_Version", QStringLiteral("1.002")},
            {"L_Document_Caption", QStringLiteral("Document Code :")},
            {"L_Document", QStringLiteral("VM48203")},
            {"LL_Web", QString::fromLatin1(product::kMakerWebAddress)},
        };
        for (const auto &[name, text] : texts) {
            QLabel *l = about->findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(l, nullptr) << name;
            EXPECT_EQ(l->text(), text) << name;
            EXPECT_TRUE(l->isVisible()) << name;
        }
        // The logo must load a picture and sit at (32, 24), 81 by 81 pixels.
        auto *logo = about->findChild<ClickLabel *>(QStringLiteral("Img_Logo"));
        ASSERT_NE(logo, nullptr);
        EXPECT_FALSE(logo->pixmap().isNull());
        EXPECT_EQ(logo->geometry(), QRect(32, 24, 81, 81));
        // The logo and the web link both open the home page, so the browser records it twice.
        QTest::mouseClick(logo, Qt::LeftButton);
        QTest::mouseClick(about->findChild<QLabel *>(QStringLiteral("LL_Web")), Qt::LeftButton);
        // OK accepts the box, hence the Accepted result.
        about->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(browser.opened, QList<QUrl>({weblinks::homePage(), weblinks::homePage()}));
    // The home page's query carries the same software code that the box shows.
    EXPECT_EQ(weblinks::homePage().query(), QStringLiteral("frompg=VX48203"));
    EXPECT_EQ(weblinks::homePage().path(), QStringLiteral("/HOME/default.asp"));
}

// ------------------------------------------------- language files we ship

TEST(ShippedLanguages, EnglishFileRestatesTheBuiltInTexts)
{
    // The same build-tree folder the language-choice test copies from.
    const QString folder = QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE");
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/English.lng")));
    StringTable builtIn;
    // The built-in table holds the program's default texts, which the shipped English file must
    // repeat entry for entry.
    builtIn.buildDefaults();
    StringTable loaded;
    QString name = QStringLiteral("English");
    // The name is passed by reference and may be changed by the load; it must come back as
    // "English".
    loaded.loadLanguage(folder, name);
    EXPECT_EQ(name, QStringLiteral("English"));
    int differences = 0;
    // Every entry from 0 to kSize - 1 is compared; all differences are counted, but only the first
    // five are reported.
    for (int i = 0; i < StringTable::kSize; ++i) {
        if (loaded.text(i) != builtIn.text(i) && ++differences <= 5)
            ADD_FAILURE() << "entry " << i << ": " << loaded.text(i).toStdString() << " / "
                          << builtIn.text(i).toStdString();
    }
    EXPECT_EQ(differences, 0) << "a built-in text changed: run scripts/make-language-resources.py";
}

TEST(ShippedLanguages, EveryLanguageHasAFlagAndThereIsADefault)
{
    const QDir folder(QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE"));
    // At least one language file must be shipped, or the loop below would check only the default
    // flag.
    const QStringList languages = folder.entryList({QStringLiteral("*.lng")}, QDir::Files);
    ASSERT_FALSE(languages.isEmpty());
    // The pictures expected are the default flag plus one per language, made by replacing the
    // four-character ".lng" with ".bmp", e.g. "Deutsch.lng" becomes "Deutsch.bmp".
    QStringList pictures = {QStringLiteral("DefaultFlag.bmp")};
    for (const QString &lng : languages)
        pictures << lng.left(lng.size() - 4) + QStringLiteral(".bmp");
    for (const QString &file : pictures) {
        // Each picture must load as a BMP and be no larger than 48 by 48.
        const QPixmap p(folder.filePath(file), "BMP");
        EXPECT_FALSE(p.isNull()) << file.toStdString();
        EXPECT_LE(p.width(), 48) << file.toStdString();
        EXPECT_LE(p.height(), 48) << file.toStdString();
    }
}

} // namespace
