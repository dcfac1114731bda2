// Choosing each shipped language in Software Options changes the texts of
// every window (the About box keeps its fixed English texts).
#include "UiTestSupport.h"

#include "core/base/Prompter.h"
#include "core/project/Workspace.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/options/OptionsDialog.h"
#include "ui/widgets/ClickLabelWidget.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kShippedFolder = QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE");

// Every caption of `top` by the object that shows it: window title, buttons,
// labels, group boxes, tabs and grid headers.
QMap<QString, QString> captions(QWidget *top)
{
    QMap<QString, QString> out;
    out.insert(QStringLiteral("title"), top->windowTitle());
    int n = 0;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (w->window() != top) // a dialog owned by this window counts on its own
            continue;
        const QString key = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#')
                            + (w->objectName().isEmpty() ? QString::number(n++) : w->objectName());
        // A widget that is none of these kinds adds no entry, but when unnamed it still uses up a
        // number, so the numbering stays tied to the full findChildren order.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out.insert(key, b->text());
        else if (auto *l = qobject_cast<QLabel *>(w))
            out.insert(key, l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            out.insert(key, g->title());
        else if (auto *t = qobject_cast<QTabBar *>(w)) {
            // Each tab gets its own entry, with its index appended to the key: a bar keyed
            // "QTabBar#Tabs" gives "QTabBar#Tabs0", "QTabBar#Tabs1" and so on.
            for (int i = 0; i < t->count(); ++i)
                out.insert(key + QString::number(i), t->tabText(i));
        } else if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model()) {
            // A header without a model is skipped, since its texts are read through the model's
            // headerData for the header's own orientation.
            for (int i = 0; i < h->count(); ++i)
                out.insert(key + QString::number(i), h->model()->headerData(i, h->orientation()).toString());
        }
    }
    return out;
}

// Counts the keys of `before` whose text differs in `after`; a key missing from `after` reads as
// an empty string and counts unless it was empty before, and keys found only in `after` are
// ignored.
int changedCaptions(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    int changed = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        changed += after.value(it.key()) != it.value() ? 1 : 0;
    return changed;
}

// The parameter is the exact text a language slot shows, which is also what languageInUse() must
// report after the click.
class ShippedLanguageChoice : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ShippedLanguageChoice, ChangesEveryWindow)
{
    const QString language = QString::fromLatin1(GetParam());
    QTemporaryDir programFolder;
    ASSERT_TRUE(programFolder.isValid());
    ScriptedPrompter prompter;
    // The window runs on a temporary program folder, so the workspace and its language folder live
    // there and vanish with the test.
    MainWindow window(prompter, programFolder.path());
    Workspace &ws = window.workspace();
    // Every shipped file is copied into the workspace's own language folder; QFile::copy does not
    // overwrite, so a file already there fails the assertion.
    for (const QString &f : QDir(kShippedFolder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(kShippedFolder).filePath(f), QDir(ws.languageFolder).filePath(f)));

    // The main window plus its direct child dialogs; english[i] below holds the captions of
    // windows[i], so both lists must keep the same order.
    QList<QWidget *> windows{&window};
    for (QDialog *d : window.findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        windows << d;
    QList<QMap<QString, QString>> english;
    for (QWidget *w : windows)
        english << captions(w);

    // Choose the language on its slot, as the user does, and confirm.
    TFOptions *options = window.dialog<TFOptions>();
    // The dialog is shown and events processed so that isVisibleTo() reflects the laid-out slots;
    // an unshown dialog would hide every slot.
    options->show();
    QApplication::processEvents();
    ClickLabel *slot = nullptr;
    // A slot counts only if it is visible and shows the language's name; when several match, the
    // last one found is clicked.
    for (ClickLabel *l : options->findChildren<ClickLabel *>()) {
        if (l->isVisibleTo(options) && l->text() == language)
            slot = l;
    }
    ASSERT_NE(slot, nullptr) << "Software Options does not list " << GetParam();
    // The yes is queued before the click, for the question the choice raises.
    prompter.answer(true);
    QTest::mouseClick(slot, Qt::LeftButton);
    EXPECT_EQ(options->languageInUse(), language);
    options->hide();

    // Each window is compared with its own captions from before the change: TFAbout must have none
    // changed, every other window at least one.
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QString name = QString::fromLatin1(windows[i]->metaObject()->className());
        const int changed = changedCaptions(english[i], captions(windows[i]));
        if (name == QStringLiteral("TFAbout"))
            EXPECT_EQ(changed, 0) << "the About box keeps its English texts";
        else
            EXPECT_GT(changed, 0) << name.toStdString() << " kept every English text";
    }
}

// Each value runs the test once and must match a slot's text exactly as written.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguageChoice,
                         ::testing::Values("Deutsch", "Francais", "Italiano", "Espanol"));

} // namespace
