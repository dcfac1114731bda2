#include "UiTestSupport.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/overview/ProjectOverviewWindow.h"
#include "core/project/Projects.h"
#include "ui/project/NewConfDialog.h"
#include "ui/project/OpenConfDialog.h"
#include "ui/params/ParGenDialog.h"
#include "ui/tables/TableEditorDialog.h"
#include "ui/widgets/Resources.h"
#include "core/base/Prompter.h"
#include "core/compiler/Compiler.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QSet>
#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char *kProjectSteps[] = {"Btn_Prm_Gen",   "Btn_SDO_Server_CANopen", "Btn_SDO_Client_CANopen",
                               "Btn_PDO_CANopen", "Btn_NodeGuard_CANopen", "Btn_ReStart_Devices_CANopen",
                               "Btn_SNMP_Trap", "Btn_SNMP_MIB",           "Btn_CANopen_EDS",
                               "Btn_Prometheus", "Btn_CreateBin"};

QString text(MainWindow &w, const char *label)
{
    return w.label(QString::fromLatin1(label))->text();
}

TEST(MainWindow, FirstRunCreatesFoldersAndSavesDefaultsOnClose)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    {
        MainWindow w(prompter, dir.path());
        for (const char *f : {"MASTER", "PROJECTS", "LANGUAGE"})
            EXPECT_TRUE(QFileInfo(dir.filePath(QLatin1String(f))).isDir()) << f;
        EXPECT_FALSE(w.workspace().hasProject());
        EXPECT_EQ(text(w, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        EXPECT_EQ(text(w, "L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
        EXPECT_EQ(w.size(), QSize(694, 660));
        EXPECT_EQ(w.button(QStringLiteral("Btn_CreateBin"))->geometry(), QRect(80, 508, 170, 36));
        EXPECT_EQ(w.button(QStringLiteral("Btn_CANopen_EDS"))->geometry(), QRect(258, 464, 170, 36));
        EXPECT_EQ(w.button(QStringLiteral("Btn_Prometheus"))->geometry(), QRect(436, 464, 170, 36));
        EXPECT_FALSE(w.updateTimer().isActive());
        w.show();
        w.close();
    }
    const QByteArray saved = testsupport::readAll(dir.filePath(QStringLiteral("Tessel.xml")));
    EXPECT_TRUE(saved.contains("<projectname />"));
    EXPECT_TRUE(saved.contains("<ipaddress>192.168.2.205</ipaddress>"));
    EXPECT_TRUE(saved.contains("<language>English</language>"));
    EXPECT_EQ(saved.count("0</"), 4);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST(MainWindow, StepsRefuseWithoutProjectAndIconButtonsWork)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    for (const char *name : kProjectSteps) {
        prompter.clear();
        w.button(QString::fromLatin1(name))->click();
        ASSERT_EQ(prompter.messages().size(), 1) << name;
        EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Error! Project not Valid"));
    }
}

TEST(MainWindow, EnterAndReturnPressTheFocusedButton)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    w.show();
    QAbstractButton *step = w.button(QStringLiteral("Btn_Prm_Gen"));
    for (const auto &[key, mods] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                    std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)},
                                    std::pair{Qt::Key_Space, Qt::KeyboardModifiers()}}) {
        prompter.clear();
        step->setFocus();
        QTest::keyClick(step, key, mods);
        ASSERT_EQ(prompter.messages().size(), 1) << key;
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Error! Project not Valid"));
    }
    // With Ctrl held, Return is not a press.
    prompter.clear();
    QTest::keyClick(step, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(prompter.messages().isEmpty());
    // The icon buttons too: Return on Close closes the window.
    QAbstractButton *close = w.button(QStringLiteral("Btn_Close"));
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
}

// The overview is a window of its own beside the main window: no parent and
// no transient owner, so the main window can come in front of it.
TEST(MainWindow, ProjectOverviewOpensBesideAsItsOwnWindow)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    ASSERT_EQ(projects::create(w.workspace(), QStringLiteral("Demo")), projects::CreateResult::Created);
    w.Set_Files();
    w.move(0, 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.button(QStringLiteral("Btn_Overview")), Qt::LeftButton);
    ProjectOverview *overview = w.projectOverview();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overview));
    EXPECT_EQ(overview->parentWidget(), nullptr);
    EXPECT_TRUE(overview->isWindow());
    EXPECT_FALSE(overview->windowFlags().testFlag(Qt::Dialog));
    ASSERT_NE(overview->windowHandle(), nullptr);
    EXPECT_EQ(overview->windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(overview->frameGeometry().center() == w.frameGeometry().center());
    // Closing the main window closes the overview.
    w.close();
    EXPECT_FALSE(overview->isVisible());
}

TEST(MainWindow, RestoresLastProjectOnlyWhenItsFolderExists)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Line 4")));
    testsupport::writeAll(dir.filePath(QStringLiteral("Tessel.xml")),
                          "<Conf_Settings><lastproj><projectname>Line 4</projectname></lastproj>"
                          "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
                          "</lastinternet></Conf_Settings>");
    ScriptedPrompter prompter;
    {
        MainWindow w(prompter, dir.path());
        EXPECT_EQ(w.workspace().projectName, QStringLiteral("Line 4"));
        EXPECT_EQ(text(w, "L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
        EXPECT_EQ(text(w, "L_Name_Conf_L2"), QStringLiteral("Line 4"));
        EXPECT_FALSE(w.updateTimer().isActive()); // internet on, update check off
    }
    QDir(dir.filePath(QStringLiteral("PROJECTS/Line 4"))).removeRecursively();
    MainWindow w(prompter, dir.path());
    EXPECT_FALSE(w.workspace().hasProject());
    EXPECT_EQ(text(w, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    w.close();
    EXPECT_TRUE(testsupport::readAll(dir.filePath(QStringLiteral("Tessel.xml"))).contains("<projectname />"));
}

TEST(MainWindow, NewConfigurationChecksNamesAndActivatesProject)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Existing")));
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    TFNewConf *dlg = w.dialog<TFNewConf>();
    QTimer::singleShot(0, dlg, [&] {
        dlg->okButton()->click(); // empty name
        QTest::keyClicks(dlg->nameField(), QStringLiteral("existing"));
        QTest::keyClick(dlg->nameField(), Qt::Key_Return); // Enter works like OK
        dlg->nameField()->setText(QStringLiteral("New/One"));
        dlg->okButton()->click();
        dlg->nameField()->setText(QStringLiteral("Plant 7"));
        dlg->okButton()->click();
    });
    w.button(QStringLiteral("Btn_New"))->click();
    const QStringList expected{QStringLiteral("Error! Name Project is not valid"),
                               // case-sensitive file system: "existing" is a new name here
                               QStringLiteral("Error! Name project is not valid")};
    ASSERT_GE(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts()[0], expected[0]);
    EXPECT_EQ(prompter.texts().last(), expected[1]);
    EXPECT_EQ(w.workspace().projectName, QStringLiteral("Plant 7"));
    EXPECT_EQ(text(w, "L_Name_Conf_L2"), QStringLiteral("Plant 7"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("PROJECTS/Plant 7/bin"))).isDir());
}

TEST(MainWindow, NewConfigurationRefusesExistingFolder)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/Existing")));
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    TFNewConf *dlg = w.dialog<TFNewConf>();
    testsupport::runModal(dlg, [&](QDialog *) {
        QTest::keyClicks(dlg->nameField(), QStringLiteral("Existing"));
        dlg->okButton()->click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->nameField()->text(), QStringLiteral("Existing"));
        dlg->cancelButton()->click();
    });
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Error! Name project is not valid because directory already exists")});
    EXPECT_FALSE(w.workspace().hasProject());
}

// Bank images of a project with one node-guarding row, written to `folder`.
void writeBankImages(const QString &folder)
{
    QDir().mkpath(folder);
    ASSERT_TRUE(testsupport::writeAll(folder + QStringLiteral("/NodeGuard.xml"),
                                      "<Node_Guarding><row NodeID=\"9\" GuardTime=\"250\" LifeTimeFactor=\"2\" "
                                      "Mnemonic=\"fan\"/></Node_Guarding>"));
    const compiler::Compilation c = compiler::compileProject(compiler::ProjectPaths::inFolder(folder));
    ASSERT_TRUE(testsupport::writeAll(folder + QStringLiteral("/bank1.bin"), c.bank1));
    ASSERT_TRUE(testsupport::writeAll(folder + QStringLiteral("/bank2.bin"), c.bank2));
}

TEST(MainWindow, NewConfigurationFromBankImagesMakesTheActiveProject)
{
    QTemporaryDir dir;
    const QString images = dir.filePath(QStringLiteral("images"));
    writeBankImages(images);
    testsupport::writeAll(dir.filePath(QStringLiteral("short.bin")), QByteArray(27135, '\0'));
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    TFNewConf *dlg = w.dialog<TFNewConf>();
    QList<bool> asked; // the chooser's calls: folder or files
    QList<QStringList> answers{
        {dir.filePath(QStringLiteral("short.bin")), images + QStringLiteral("/bank2.bin")},
        {images}};
    dlg->setBankChooser([&](bool folder) {
        asked << folder;
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    });
    QAction *files = dlg->fromBanksMenu()->actions().value(0);
    QAction *folder = dlg->fromBanksMenu()->actions().value(1);
    ASSERT_TRUE(files && folder);
    EXPECT_EQ(files->text(), QStringLiteral("Bank image files..."));
    EXPECT_EQ(dlg->fromBanksButton()->text(), QStringLiteral("from bank images..."));
    // Through the main window's step 1, which shows the dialog modally.
    QTimer::singleShot(0, dlg, [&] {
        folder->trigger(); // no name yet: refused before any image is asked for
        EXPECT_TRUE(asked.isEmpty());
        dlg->nameField()->setText(QStringLiteral("From Site"));
        files->trigger(); // a bank 1 one byte short
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("PROJECTS/From Site"))));
        folder->trigger();
    });
    w.button(QStringLiteral("Btn_New"))->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(asked, (QList<bool>{false, true}));
    ASSERT_EQ(prompter.messages().size(), 3);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Error! Name Project is not valid"));
    EXPECT_EQ(prompter.messages()[1].kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(prompter.messages()[1].text.contains(QStringLiteral("short.bin"))) << prompter.messages()[1].text.toStdString();
    EXPECT_TRUE(prompter.messages()[1].text.contains(QStringLiteral("27136")));
    EXPECT_EQ(prompter.messages()[2].kind, ScriptedPrompter::Kind::Information);
    EXPECT_TRUE(prompter.messages()[2].text.startsWith(
        QStringLiteral("The configuration was created from the bank images. What they do not hold could not come "
                       "back:\n")));
    EXPECT_TRUE(prompter.messages()[2].text.contains(QStringLiteral("Mnemonic")));
    // In the windows' words: the steps by their titles, no file or element.
    const QString notes = prompter.messages()[2].text;
    EXPECT_TRUE(notes.contains(QStringLiteral("\nSet Communication: "))) << notes.toStdString();
    for (const char *name : {".xml", "PROFINET", "_PDO", "SNMP_Trap", "CANopen_"})
        EXPECT_FALSE(notes.contains(QLatin1String(name))) << name << "\n" << notes.toStdString();
    EXPECT_TRUE(notes.endsWith(w.workspace().str(Str::BankImagesKept))) << notes.toStdString();
    EXPECT_EQ(w.workspace().projectName, QStringLiteral("From Site"));
    EXPECT_EQ(text(w, "L_Name_Conf_L2"), QStringLiteral("From Site"));
    const QString project = dir.filePath(QStringLiteral("PROJECTS/From Site"));
    EXPECT_TRUE(QFileInfo(project + QStringLiteral("/bin")).isDir());
    // The images the project came from are kept in its bin folder.
    for (const char *bank : {"/bank1.bin", "/bank2.bin"})
        EXPECT_EQ(testsupport::readAll(project + QStringLiteral("/bin") + QLatin1String(bank)),
                  testsupport::readAll(images + QLatin1String(bank)))
            << bank;
    EXPECT_TRUE(testsupport::readAll(project + QStringLiteral("/NodeGuard.xml")).contains("NodeID=\"9\""));
}

TEST(MainWindow, OpenConfigurationPreselectsAndActivates)
{
    QTemporaryDir dir;
    for (const char *n : {"alpha", "Beta", "gamma"})
        QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/") + QLatin1String(n)));
    testsupport::writeAll(dir.filePath(QStringLiteral("Tessel.xml")),
                          "<Conf_Settings><lastproj><projectname>beta</projectname></lastproj></Conf_Settings>");
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    TFOpenConf *dlg = w.dialog<TFOpenConf>();

    // "beta" does not exist on a case-sensitive system: no project at start,
    // the first entry is pre-selected.
    QTimer::singleShot(0, dlg, [&] {
        EXPECT_EQ(dlg->list()->count(), 3);
        EXPECT_EQ(dlg->chosenName(), QStringLiteral("alpha"));
        dlg->list()->setCurrentRow(2);
        dlg->okButton()->click();
    });
    w.button(QStringLiteral("Btn_Open"))->click();
    EXPECT_EQ(w.workspace().projectName, QStringLiteral("gamma"));
    EXPECT_EQ(w.workspace().files.pdo, w.workspace().projectsFolder + QStringLiteral("/gamma/PDO_CANopen.xml"));

    // The active project is pre-selected whatever its letter case.
    w.workspace().setActiveProject(QStringLiteral("BETA"));
    QTimer::singleShot(0, dlg, [&] {
        EXPECT_EQ(dlg->list()->currentItem()->text(), QStringLiteral("Beta"));
        dlg->cancelButton()->click();
    });
    w.button(QStringLiteral("Btn_Open"))->click();
    EXPECT_EQ(w.workspace().projectName, QStringLiteral("BETA"));
}

TEST(MainWindow, OpenConfigurationOpensWhatIsHighlighted)
{
    QTemporaryDir dir;
    for (const char *n : {"alpha", "beta"})
        QDir().mkpath(dir.filePath(QStringLiteral("PROJECTS/") + QLatin1String(n)));
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    w.workspace().setActiveProject(QStringLiteral("alpha"));
    TFOpenConf *dlg = w.dialog<TFOpenConf>();

    // A click below the last entry clears the highlight: OK opens nothing.
    QTimer::singleShot(0, dlg, [&] {
        QListWidget *list = dlg->list();
        list->setCurrentRow(1);
        EXPECT_EQ(dlg->chosenName(), QStringLiteral("beta"));
        const QRect last = list->visualItemRect(list->item(1));
        const QPoint empty(last.center().x(), last.bottom() + 20);
        ASSERT_TRUE(list->viewport()->rect().contains(empty));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(dlg->chosenName(), QString());
        dlg->okButton()->click();
    });
    w.button(QStringLiteral("Btn_Open"))->click();
    EXPECT_FALSE(w.workspace().hasProject());

    // Highlighted again with the keyboard: that one is opened.
    w.workspace().setActiveProject(QStringLiteral("alpha"));
    QTimer::singleShot(0, dlg, [&] {
        EXPECT_EQ(dlg->chosenName(), QStringLiteral("alpha"));
        QTest::keyClick(dlg->list(), Qt::Key_Down);
        EXPECT_EQ(dlg->chosenName(), QStringLiteral("beta"));
        dlg->okButton()->click();
    });
    w.button(QStringLiteral("Btn_Open"))->click();
    EXPECT_EQ(w.workspace().projectName, QStringLiteral("beta"));
}

TEST(MainWindow, OpenWithNoProjectsLeavesNoneActive)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    w.workspace().setActiveProject(QStringLiteral("Ghost"));
    TFOpenConf *dlg = w.dialog<TFOpenConf>();
    QTimer::singleShot(0, dlg, [&] { dlg->okButton()->click(); });
    w.button(QStringLiteral("Btn_Open"))->click();
    EXPECT_FALSE(w.workspace().hasProject());
    EXPECT_EQ(text(w, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    w.button(QStringLiteral("Btn_Prm_Gen"))->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Error! Project not Valid"));
}

TEST(MainWindow, LanguageChangeKeepsFixedCaptions)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("LANGUAGE")));
    testsupport::writeAll(dir.filePath(QStringLiteral("LANGUAGE/Test.lng")),
                          "STR0 = Inizio\nSTR6 = Passo 6\nSTR17 = Nuova\nSTR13 = Opzioni\n");
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    QString name = QStringLiteral("Test");
    w.workspace().strings.loadLanguage(w.workspace().languageFolder, name);
    w.Change_Language();
    EXPECT_EQ(text(w, "L_Begin"), QStringLiteral("Inizio"));
    EXPECT_EQ(text(w, "L_Step6"), QStringLiteral("Passo 6"));
    EXPECT_EQ(w.button(QStringLiteral("Btn_New"))->text(), QStringLiteral("Nuova"));
    EXPECT_EQ(w.button(QStringLiteral("Btn_Opz"))->toolTip(), QStringLiteral("Opzioni"));
    EXPECT_EQ(w.button(QStringLiteral("Btn_NodeGuard_CANopen"))->text(), QStringLiteral("Set Node Guarding"));
    EXPECT_EQ(w.button(QStringLiteral("Btn_ReStart_Devices_CANopen"))->text(), QStringLiteral("ReStart Devices"));
    EXPECT_EQ(text(w, "L_Step9"), QStringLiteral("Step 9"));
    EXPECT_EQ(text(w, "L_Step10"), QStringLiteral("Step 10"));
}

// The icons are PNGs drawn when building: every button has its picture, at
// the size it is shown (and at twice that size), and showing the window loads
// no SVG renderer.
// The libraries of the process whose path holds `part` (from /proc/self/maps).
QSet<QByteArray> mappedLibraries(const QByteArray &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QByteArray> found;
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray &line : maps.readAll().split('\n'))
            if (line.contains(part))
                found.insert(line.mid(line.indexOf('/')));
    return found;
}

TEST(MainWindow, IconsArePicturesWithoutTheSvgRenderer)
{
    // Neither the SVG library nor any image format or icon engine plugin (an
    // SVG one is among each) is needed to make and show the window. (Tests
    // run one to a process; run together, an earlier one may have loaded them.)
    const QSet<QByteArray> svgBefore = mappedLibraries("Svg");
    const QSet<QByteArray> pluginsBefore = mappedLibraries("/plugins/i");
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(mappedLibraries("Svg"), svgBefore);
    EXPECT_EQ(mappedLibraries("/plugins/i"), pluginsBefore); // imageformats/, iconengines/

    const QList<QAbstractButton *> buttons = w.findChildren<QAbstractButton *>();
    ASSERT_GE(buttons.size(), 17);
    for (QAbstractButton *b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->icon().availableSizes().contains(b->iconSize()));
    }

    // Each picture also comes at twice its size, for screens of twice the density.
    const QStringList pictures = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.png")});
    for (const QString &name : pictures) {
        if (name.endsWith(QLatin1String("@2x.png")))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QPixmap picture = resources::picture(QStringLiteral(":/icons/") + name, 1);
        const QPixmap twice = resources::picture(QStringLiteral(":/icons/") + name, 2);
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(twice.size(), picture.size() * 2);
    }
}

// The window shows before any dialog is made: each is made on its first use,
// once, and a change of language reaches those made before it; those made
// after it start in the new language.
TEST(MainWindow, DialogsAreMadeOnFirstUseOnceAndFollowTheLanguage)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("LANGUAGE")));
    testsupport::writeAll(dir.filePath(QStringLiteral("LANGUAGE/Test.lng")),
                          "STR38 = Nuova configurazione\nSTR46 = Apri configurazione\n");
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    EXPECT_TRUE(w.dialogs().isEmpty());
    EXPECT_TRUE(w.findChildren<QDialog *>().isEmpty());

    TFNewConf *newConf = w.dialog<TFNewConf>();
    ASSERT_NE(newConf, nullptr);
    EXPECT_EQ(w.dialog<TFNewConf>(), newConf);
    EXPECT_EQ(w.dialogs().size(), 1);
    EXPECT_EQ(newConf->windowTitle(), QStringLiteral("Create New Configuration"));

    QString name = QStringLiteral("Test");
    w.workspace().strings.loadLanguage(w.workspace().languageFolder, name);
    w.Change_Language();
    EXPECT_EQ(newConf->windowTitle(), QStringLiteral("Nuova configurazione"));
    TFOpenConf *openConf = w.dialog<TFOpenConf>();
    ASSERT_NE(openConf, nullptr);
    EXPECT_EQ(openConf->windowTitle(), QStringLiteral("Apri configurazione"));
    EXPECT_EQ(w.dialogs().size(), 2);

    w.makeAllDialogs();
    const qsizetype all = w.dialogs().size();
    EXPECT_GT(all, 2);
    w.makeAllDialogs();
    EXPECT_EQ(w.dialogs().size(), all);
    EXPECT_EQ(w.dialog<TFNewConf>(), newConf);
}

// Every editor's save is one projectSaved signal, editors made after the
// Project Overview opened included, and the overview checks again on it.
TEST(MainWindow, EveryEditorsSaveIsOneProjectSavedThatTheOverviewHears)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    ASSERT_EQ(projects::create(w.workspace(), QStringLiteral("Demo")), projects::CreateResult::Created);
    w.Set_Files();
    w.showProjectOverview();
    ProjectOverview *overview = w.projectOverview();
    ASSERT_NE(overview, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(w.dialogs().isEmpty());
    QSignalSpy saved(&w, &MainWindow::projectSaved);

    w.makeAllDialogs();
    int editors = 0;
    for (BaseDialog *d : w.dialogs()) {
        if (auto *table = qobject_cast<TableEditorDialog *>(d))
            emit table->saved();
        else if (auto *params = qobject_cast<TFParGen *>(d))
            emit params->saved();
        else
            continue;
        ++editors;
        EXPECT_EQ(saved.count(), editors) << d->objectName().toStdString();
    }
    EXPECT_EQ(editors, 7); // the communication parameters and six tables

    const int findings = overview->findingsList()->rowCount();
    ASSERT_TRUE(testsupport::writeAll(w.workspace().files.pdo, "<EtherNetIP_to_SDO_CANopen><Receive_PDO>"));
    EXPECT_EQ(overview->findingsList()->rowCount(), findings);
    emit w.dialog<TFParGen>()->saved();
    // Checked again: the broken file is a finding now (with the stages it stops).
    EXPECT_GT(overview->findingsList()->rowCount(), findings);
    w.close();
}

TEST(MainWindow, UpdateTimerRunsFirstAfterAMinuteThenEveryTwoHours)
{
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath(QStringLiteral("Tessel.xml")),
                          "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                          "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    EXPECT_TRUE(w.updateTimer().isActive());
    EXPECT_EQ(w.updateTimer().interval(), 60000);

    bool newer = true;
    w.setVersionCheck([&] { return newer; });
    w.onUpdateTimer();
    EXPECT_EQ(w.updateTimer().interval(), 7200000);
    EXPECT_TRUE(w.updateTimer().isActive());
    EXPECT_FALSE(w.label(QStringLiteral("LL_Update"))->isHidden());
    EXPECT_TRUE(w.label(QStringLiteral("LL_Update"))->text().contains(QStringLiteral("New Version Available")));
    newer = false;
    w.onUpdateTimer();
    EXPECT_TRUE(w.label(QStringLiteral("LL_Update"))->isHidden());
}

TEST(MainWindow, UnwritableSettingsStillCloseAndSayWhy)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    // A folder in the way of Tessel.xml makes the write fail.
    QDir().mkpath(dir.filePath(QStringLiteral("Tessel.xml")));
    w.show();
    EXPECT_TRUE(w.close());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Warning);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Tessel.xml")));
}

} // namespace
