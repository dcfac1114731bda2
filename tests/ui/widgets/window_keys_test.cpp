// What every window does alike: Enter on a focused button presses that
// button, whether or not it is a default button.
#include "UiTestSupport.h"
#include "core/base/Prompter.h"
#include "core/project/Projects.h"
#include "core/tables/TableSchema.h"
#include "core/canopen/CanopenTables.h"
#include "ui/canopen/EdsImportDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/tables/TableEditorDialog.h"
#include "ui/try/TryWindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Focuses `button` and presses `key` on it: the button must be clicked once,
// and no other button of the window.
void expectPressedBy(QWidget *window, QPushButton *button, Qt::Key key)
{
    SCOPED_TRACE((window->objectName() + u' ' + button->objectName()).toStdString());
    QList<QPushButton *> others = window->findChildren<QPushButton *>();
    others.removeAll(button);
    QList<std::shared_ptr<QSignalSpy>> otherSpies;
    for (QPushButton *b : others)
        otherSpies.append(std::make_shared<QSignalSpy>(b, &QPushButton::clicked));
    QSignalSpy spy(button, &QPushButton::clicked);
    button->setFocus();
    ASSERT_EQ(window->focusWidget(), button);
    QTest::keyClick(button, key);
    EXPECT_EQ(spy.count(), 1);
    for (qsizetype i = 0; i < others.size(); ++i)
        EXPECT_EQ(otherSpies[i]->count(), 0) << others[i]->objectName().toStdString();
}

// Every window of the main window that has a Cancel (or Close) button: the
// table editors (no default button: Enter belongs to the grid), Software
// Options (OK is the default button), New Configuration, ...
TEST(WindowKeys, EnterAndReturnPressTheFocusedButtonInEveryWindow)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    ASSERT_EQ(projects::create(w.workspace(), QStringLiteral("Demo")), projects::CreateResult::Created);
    w.Set_Files();
    w.makeAllDialogs();
    int pressed = 0;
    for (BaseDialog *d : w.dialogs()) {
        if (qobject_cast<TryWindow *>(d))
            continue; // it runs the simulator when shown; its own tests cover it
        for (const char *name : {"Btn_Cancel", "Btn_Close"}) {
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                d->show();
                auto *button = d->findChild<QPushButton *>(QLatin1String(name));
                if (!button || !button->isVisible())
                    continue;
                expectPressedBy(d, button, key);
                ++pressed;
                d->hide();
            }
        }
    }
    EXPECT_GE(pressed, 2 * 10);
}

// OK too, where the window has no default button (a table editor), and
// Enter on a button in a window whose default button is another.
TEST(WindowKeys, EnterOnOkOrCancelWhereAnotherButtonIsTheDefault)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow w(prompter, dir.path());
    ASSERT_EQ(projects::create(w.workspace(), QStringLiteral("Demo")), projects::CreateResult::Created);
    w.Set_Files();
    BaseDialog *editor = w.dialog<TableEditorDialog>();
    ASSERT_NE(editor, nullptr);
    editor->show();
    expectPressedBy(editor, editor->findChild<QPushButton *>(QStringLiteral("Btn_OK")), Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible()) << "OK saved and closed the editor";

    EdsImportDialog eds(EdsImportMode::SdoClient, canopen::sdoClientSchema(), dir.path(), w.workspace().strings,
                        prompter);
    eds.show();
    expectPressedBy(&eds, eds.findChild<QPushButton *>(QStringLiteral("Btn_Cancel")), Qt::Key_Return);
    EXPECT_FALSE(eds.isVisible());
}

} // namespace
