#include "SmallGrid.h"
#include "core/tables/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<GridModel> makeGrid(int rows = 4)
{
    return testsupport::makeSmallGrid(rows);
}

TEST(GridView, HeaderDoubleClickFitsTheWidestTextWhenTheOptionIsOn)
{
    auto g = makeGrid();
    g->setHeader(1, QStringLiteral("A"));
    g->setText(2, 1, QStringLiteral("a rather long cell text"));
    GridView view;
    view.setGrid(g.get());
    view.setColumnWidth(1, 40);
    Grid_Header_Auto_Size(view, false, 0, 1);
    EXPECT_EQ(view.columnWidth(1), 40);
    Grid_Header_Auto_Size(view, true, 2, 1); // a data row: untouched
    EXPECT_EQ(view.columnWidth(1), 40);
    Grid_Header_Auto_Size(view, true, 0, 1);
    const int fitted = QFontMetrics(view.font()).horizontalAdvance(QStringLiteral("a rather long cell text"));
    EXPECT_EQ(view.columnWidth(1), fitted);

    // The same through a double click on the header, only with the option on.
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto doubleClickHeader = [&] {
        QHeaderView *h = view.horizontalHeader();
        const int x = h->sectionViewportPosition(1) + h->sectionSize(1) / 2;
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    };
    view.setColumnWidth(1, 40);
    doubleClickHeader();
    EXPECT_EQ(view.columnWidth(1), 40);
    view.setAutoSizeOnDoubleClick(true);
    doubleClickHeader();
    EXPECT_EQ(view.columnWidth(1), fitted);
}

TEST(GridView, ClickAndSpaceToggleCheckBoxesAndEnterMoves)
{
    auto g = makeGrid();
    GridView view;
    view.resize(400, 200);
    view.setGrid(g.get());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect cell = view.visualRect(g->cellIndex(2, 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g->text(2, 2), QStringLiteral("Y"));
    view.selectCell(2, 2);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(g->text(2, 2), QStringLiteral("N"));

    view.setEnterJumpsToNextField(true);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.currentDataRow(), 2);
    EXPECT_EQ(view.currentColumn(), 4) << "the hidden column is skipped";

    // Typing into a text cell and ending with Enter writes the text and moves on.
    view.selectCell(3, 1);
    view.edit(g->cellIndex(3, 1));
    QWidget *editor = view.indexWidget(g->cellIndex(3, 1));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("0x10"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate ends the edit through a queued call
    EXPECT_EQ(g->text(3, 1), QStringLiteral("0x10"));
    EXPECT_EQ(view.currentColumn(), 2);

    // Delete empties a text cell and leaves check boxes alone.
    g->setText(3, 2, QStringLiteral("Y"));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(g->text(3, 2), QStringLiteral("Y"));
    view.selectCell(3, 1);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(g->text(3, 1), QString());
}

// A grid with an editable combo column (items with a capital first letter,
// at most 15 characters) and a text column.
std::unique_ptr<GridModel> makeComboGrid()
{
    GridColumn number;
    GridColumn combo;
    combo.kind = ColumnKind::Combo;
    combo.maxLength = 15;
    combo.items = {QStringLiteral("Public"), QStringLiteral("Private")};
    GridColumn text;
    return std::make_unique<GridModel>(4, QList<GridColumn>{number, combo, text});
}

// Sends keys where the user's keys go: to the widget with focus.
void typeKeys(QWidget *fallback, const QString &text)
{
    for (const QChar ch : text) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
        QTest::keyClick(target, ch.toLatin1());
    }
}

void pressKey(QWidget *fallback, Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fallback, key);
    QCoreApplication::processEvents(); // the delegate ends the edit through a queued call
}

struct ComboCase
{
    const char *typed;
    Qt::Key end;
    const char *stored;
};

TEST(GridView, ComboCellKeepsExactlyWhatWasTyped)
{
    const ComboCase cases[] = {
        {"public", Qt::Key_Return, "public"},
        {"public", Qt::Key_Tab, "public"},
        {"PRIVATE", Qt::Key_Return, "PRIVATE"},
        {"priv", Qt::Key_Return, "priv"},
        {"priv", Qt::Key_Tab, "priv"},
        {"Pub", Qt::Key_Return, "Pub"},
        {"Private", Qt::Key_Return, "Private"},
        {"ABCDEFGHIJKLMNOPQ", Qt::Key_Return, "ABCDEFGHIJKLMNO"},
    };
    auto g = makeComboGrid();
    GridView view;
    view.resize(400, 200);
    view.setGrid(g.get());
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    for (const ComboCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << (c.end == Qt::Key_Tab ? " + Tab" : " + Enter"));
        g->setText(1, 1, QStringLiteral("old text"));
        view.setFocus();
        view.selectCell(1, 1);
        typeKeys(&view, QString::fromLatin1(c.typed));
        pressKey(&view, c.end);
        EXPECT_EQ(view.indexWidget(g->cellIndex(1, 1)), nullptr) << "the edit ended";
        EXPECT_EQ(g->text(1, 1), QString::fromLatin1(c.stored));
    }
}

TEST(GridView, TypingIntoACellReplacesItsText)
{
    auto g = makeComboGrid();
    GridView view;
    view.resize(400, 200);
    view.setGrid(g.get());
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    for (const int column : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        g->setText(2, column, QStringLiteral("public"));
        view.setFocus();
        view.selectCell(2, column);
        typeKeys(&view, QStringLiteral("ABC"));
        pressKey(&view, Qt::Key_Return);
        EXPECT_EQ(g->text(2, column), QStringLiteral("ABC"));
    }
}

// Every key typed into a grid reaches the cell, whatever the clicks before
// it: a click on the current cell followed by quick typing once lost the
// first keys to an editor that the click opened late.
TEST(GridView, KeysTypedRightAfterAClickOnTheCurrentCellAllArrive)
{
    auto g = makeComboGrid();
    GridView view;
    view.resize(400, 200);
    view.setGrid(g.get());
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const int interval = QApplication::doubleClickInterval();
    struct Case
    {
        const char *name;
        int pauseBetweenClicks; // ms; -1: the cell is current already, one click
        const char *typed;
    };
    const Case cases[] = {
        {"second click after a pause, typing within the double-click time", interval + 600, "0x2500"},
        {"one click on the current cell, typing at once", -1, "0x2400"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g->setText(2, 2, QString());
        view.setFocus();
        view.selectCell(c.pauseBetweenClicks >= 0 ? 3 : 2, 2);
        const QPoint at = view.visualRect(g->cellIndex(2, 2)).center();
        if (c.pauseBetweenClicks >= 0) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
            QTest::qWait(c.pauseBetweenClicks);
        }
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
            // Spread over more than the double-click time, as a person types.
            QTest::keyClick(target, ch.toLatin1(), Qt::NoModifier, interval / 4);
        }
        QTest::qWait(2 * interval); // whatever a click set going has run by now
        pressKey(&view, Qt::Key_Return);
        EXPECT_EQ(g->text(2, 2), QString::fromLatin1(c.typed));
    }
}

// Tab from the last cell leaves the grid for the next control, Shift+Tab
// from the first for the previous one, whether a cell editor is open or not;
// Shift+F10 opens the grid's context menu as the Menu key does.
TEST(GridView, TabLeavesTheGridAtItsEndsAndShiftF10OpensTheMenu)
{
    auto g = makeComboGrid();
    QWidget form;
    auto *before = new QPushButton(QStringLiteral("before"), &form);
    auto *view = new GridView(&form);
    auto *after = new QPushButton(QStringLiteral("after"), &form);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    view->setGrid(g.get());
    auto *action = new QAction(QStringLiteral("Entry"), view);
    view->addContextAction(action);
    form.resize(400, 300);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editor open" : "no editor");
        view->setFocus();
        view->selectCell(4, 2);
        if (editing)
            typeKeys(view, QStringLiteral("x"));
        pressKey(view, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after);
        view->setFocus();
        view->selectCell(1, 1);
        if (editing)
            QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), before);
    }
    // Inside the grid Tab still moves from cell to cell.
    view->setFocus();
    view->selectCell(2, 2);
    pressKey(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(view->currentDataRow(), 3);

    // The menu runs its own loop: it is read and closed from a timer.
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(w);
            if (!menu || !menu->isVisible())
                continue;
            for (QAction *a : menu->actions())
                shown << a->text();
            menu->close();
        }
    });
    closer.start(50);
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    closer.stop();
    EXPECT_TRUE(shown.contains(QStringLiteral("Entry"))) << shown.join('|').toStdString();
}

// Alt+Down (or F4) on a list cell opens its drop-down with the cell's own
// item current: Down then Enter picks the item below it (the first item when
// the cell holds none).
TEST(GridView, AltDownThenDownPicksTheItemBelowTheCellsOwn)
{
    GridColumn number;
    GridColumn list;
    list.kind = ColumnKind::List;
    list.items = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    GridColumn combo = list;
    combo.kind = ColumnKind::Combo;
    GridModel g(3, QList<GridColumn>{number, list, combo});
    GridView view;
    view.resize(400, 200);
    view.setGrid(&g);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    struct Case
    {
        int column;
        const char *before;
        QKeyCombination open;
        const char *after;
    };
    const Case cases[] = {
        {1, "", QKeyCombination(Qt::AltModifier, Qt::Key_Down), "Alpha"},
        {1, "Alpha", QKeyCombination(Qt::AltModifier, Qt::Key_Down), "Beta"},
        {1, "Beta", QKeyCombination(Qt::Key_F4), "Gamma"},
        {2, "", QKeyCombination(Qt::AltModifier, Qt::Key_Down), "Alpha"},
        {2, "Alpha", QKeyCombination(Qt::AltModifier, Qt::Key_Down), "Beta"},
        {2, "Beta", QKeyCombination(Qt::AltModifier, Qt::Key_Up), "Gamma"},
        {2, "beta", QKeyCombination(Qt::AltModifier, Qt::Key_Down), "Alpha"}, // not an item: none current
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " in column " + std::to_string(c.column));
        g.setText(2, c.column, QString::fromLatin1(c.before));
        view.setFocus();
        view.selectCell(2, c.column);
        QTest::keyClick(&view, c.open.key(), c.open.keyboardModifiers());
        EXPECT_EQ(view.currentDataRow(), 2);
        QComboBox *box = view.viewport()->findChild<QComboBox *>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }));
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        view.commitOpenEditor();
        QCoreApplication::processEvents();
        EXPECT_EQ(g.text(2, c.column), QString::fromLatin1(c.after));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A text cell keeps Alt+Down as a move.
    GridModel plain(3, QList<GridColumn>{number, GridColumn(), GridColumn()});
    view.setGrid(&plain);
    view.setFocus();
    view.selectCell(1, 1);
    QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(view.currentDataRow(), 2);
}

} // namespace
