// Where the windows open on real screens: two of them side by side, the
// smallest the windows are laid out for (1366x768) and a wide one
// (1920x1080, to its right), with window frames, as
// tests/data/screens/screens.json gives them to the offscreen platform.
#include "UiTestSupport.h"
#include "core/base/Prompter.h"
#include "core/lang/StringTable.h"
#include "core/project/Projects.h"
#include "core/canopen/CanopenTables.h"
#include "ui/canopen/EdsImportDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/overview/ProjectOverviewWindow.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QScreen *screenNamed(const char *name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    return nullptr;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A main window with a project, its frame's top left corner at `at`.
struct MainWithProject
{
    explicit MainWithProject(QPoint at)
        : window(prompter, dir.path())
    {
        EXPECT_EQ(projects::create(window.workspace(), QStringLiteral("Demo")), projects::CreateResult::Created);
        window.Set_Files();
        window.move(at);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow window;
};

TEST(Screens, TheTestScreensAreThere)
{
    ASSERT_NE(screenNamed("small"), nullptr) << "run with QT_QPA_PLATFORM=offscreen:configfile=.../screens.json";
    ASSERT_NE(screenNamed("wide"), nullptr);
    EXPECT_EQ(screenNamed("small")->availableGeometry(), QRect(0, 0, 1366, 768));
}

struct BesideCase
{
    const char *what;
    const char *screen;
    int mainLeft; // from the screen's left edge; -1: centred
    int mainTop;
};

// The overview opens beside the main window, not over it, wherever the
// main window stands, on the small screen as on the wide one; when only
// moving the main window aside makes room, the main window moves.
TEST(Screens, TheOverviewOpensBesideTheMainWindowAndLetsItComeInFront)
{
    const BesideCase cases[] = {
        {"small screen, main window at the left edge", "small", 0, 0},
        {"small screen, main window centred", "small", -1, 40},
        {"small screen, main window at the right edge", "small", 1366 - 698, 20},
        {"wide screen, main window centred", "wide", -1, 200},
        {"wide screen, main window at the left edge", "wide", 0, 300},
    };
    for (const BesideCase &c : cases) {
        SCOPED_TRACE(c.what);
        QScreen *screen = screenNamed(c.screen);
        ASSERT_NE(screen, nullptr);
        const QRect free = screen->availableGeometry();
        const int left = c.mainLeft < 0 ? (free.width() - 698) / 2 : c.mainLeft;
        MainWithProject m(free.topLeft() + QPoint(left, c.mainTop));
        QTest::mouseClick(m.window.button(QStringLiteral("Btn_Overview")), Qt::LeftButton);
        ProjectOverview *overview = m.window.projectOverview();
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overview));

        const QRect main = m.window.frameGeometry();
        const QRect tool = overview->frameGeometry();
        EXPECT_TRUE(free.contains(main)) << rectText(main).toStdString();
        EXPECT_TRUE(free.contains(tool)) << rectText(tool).toStdString();
        EXPECT_FALSE(main.intersects(tool)) << rectText(main).toStdString() << " / " << rectText(tool).toStdString();
        EXPECT_EQ(tool.top(), main.top());
        // A window of its own: no owner that it would be kept above.
        EXPECT_EQ(overview->windowHandle()->type(), Qt::Window);
        EXPECT_EQ(overview->windowHandle()->transientParent(), nullptr);
        m.window.close();
    }
}

// The overview fits what the main window leaves of the small screen, with
// room for a window manager's panel, title bar and borders.
TEST(Screens, TheOverviewFitsBesideTheMainWindowOnTheSmallScreen)
{
    MainWithProject m(QPoint(0, 0));
    QTest::mouseClick(m.window.button(QStringLiteral("Btn_Overview")), Qt::LeftButton);
    ProjectOverview *overview = m.window.projectOverview();
    ASSERT_NE(overview, nullptr);
    const QSize client = overview->size();
    // Borders of up to 4 px a side on both windows and a gap of 4 px.
    EXPECT_LE((MainWindow::kClientWidth + 2 * 4) + 4 + (client.width() + 2 * 4), 1366);
    EXPECT_LE(client.height() + 32 + 38 + 4, 768);
    m.window.close();
}

// The user moves a window (as a window manager does: the platform window
// moves, Qt is told afterwards) and closes it; the next opening finds it
// there, not centred over the main window again.
TEST(Screens, WindowsReopenWhereTheyWereLeft)
{
    QScreen *wide = screenNamed("wide");
    ASSERT_NE(wide, nullptr);
    MainWithProject m(wide->availableGeometry().topLeft() + QPoint(600, 150));
    const char *buttons[] = {"Btn_New", "Btn_Open", "Btn_Prm_Gen", "Btn_SDO_Client_CANopen", "Btn_SNMP_Trap",
                             "Btn_CreateBin"};
    const QRect free = wide->availableGeometry();
    for (const char *name : buttons) {
        SCOPED_TRACE(name);
        QAbstractButton *button = m.window.button(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QPoint movedTo;
        for (int opening = 1; opening <= 3; ++opening) {
            QPoint seen;
            testsupport::onNextModal([&](QWidget *dialog) {
                seen = dialog->geometry().topLeft();
                if (opening == 1) {
                    // Somewhere the whole window stays on the screen.
                    movedTo = free.topLeft() + QPoint(60, qMin(90, free.height() - dialog->frameGeometry().height()));
                    dialog->windowHandle()->setPosition(movedTo);
                    QCoreApplication::processEvents();
                }
                static_cast<QDialog *>(dialog)->reject();
            });
            button->click();
            if (opening > 1) {
                EXPECT_EQ(seen, movedTo) << "opening " << opening;
            }
        }
    }

    // The overview too, which is no modal dialog.
    const QPoint movedTo = free.topLeft() + QPoint(60, 90);
    m.window.button(QStringLiteral("Btn_Overview"))->click();
    ProjectOverview *overview = m.window.projectOverview();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overview));
    overview->windowHandle()->setPosition(movedTo);
    QCoreApplication::processEvents();
    overview->close();
    m.window.button(QStringLiteral("Btn_Overview"))->click();
    EXPECT_EQ(overview->geometry().topLeft(), movedTo);
    m.window.close();
}

// Add from EDS is as tall as the screen allows: on the small screen, with
// the reader's warning open above the list, a good many entries are in
// view at once.
TEST(Screens, AddFromEdsIsSizedToItsScreen)
{
    QScreen *small = screenNamed("small");
    ASSERT_NE(small, nullptr);
    QWidget editor; // stands in for the editor the dialog opens from
    editor.move(small->availableGeometry().topLeft() + QPoint(100, 100));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    StringTable strings;
    EdsImportDialog d(EdsImportMode::SdoClient, canopen::sdoClientSchema(), dir.path(), strings, prompter, &editor);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_TRUE(d.loadFile(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/few-listed.eds")));
    ASSERT_TRUE(d.warningsBox()->isVisible());
    EXPECT_TRUE(small->availableGeometry().contains(d.frameGeometry())) << rectText(d.frameGeometry()).toStdString();
    const int rowHeight = d.list()->visualItemRect(d.list()->topLevelItem(0)).height();
    ASSERT_GT(rowHeight, 0);
    EXPECT_GE(d.list()->viewport()->height() / rowHeight, 18);
    EXPECT_GE(d.height(), 680);
}

} // namespace
