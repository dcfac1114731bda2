#include "ui/widgets/GridDelegate.h"

#include "core/tables/GridModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

const GridModel *gridOf(const QModelIndex &index)
{
    return qobject_cast<const GridModel *>(index.model());
}

ColumnKind kindOf(const QModelIndex &index)
{
    const GridModel *g = gridOf(index);
    return g ? g->column(index.column()).kind : ColumnKind::Text;
}

// A cell whose text is none of the items leaves its list with no current
// item, but the list view makes its first row current when it takes the
// focus, so Down would go to the second. Until the user has picked a row in
// the open list, Down goes to the first row and Up to the last.
class NoCurrentItemKeys : public QObject
{
public:
    NoCurrentItemKeys(QComboBox *box) : QObject(box), m_box(box) { box->view()->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || m_box->currentIndex() >= 0)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        QAbstractItemView *view = m_box->view();
        if ((key->key() != Qt::Key_Down && key->key() != Qt::Key_Up) || key->modifiers() != Qt::NoModifier ||
            view->selectionModel()->hasSelection() || view->model()->rowCount(view->rootIndex()) == 0)
            return false;
        const int row = key->key() == Qt::Key_Down ? 0 : view->model()->rowCount(view->rootIndex()) - 1;
        view->setCurrentIndex(view->model()->index(row, m_box->modelColumn(), view->rootIndex()));
        return true;
    }

private:
    QComboBox *m_box;
};

} // namespace

QRect GridDelegate::checkRect(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(w, h), option.rect);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();

    if (index.column() == 0) {
        // The row-number column looks like the fixed header.
        painter->save();
        painter->fillRect(opt.rect, opt.palette.color(QPalette::Button));
        painter->setPen(opt.palette.color(QPalette::Mid));
        painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        painter->setPen(opt.palette.color(QPalette::ButtonText));
        painter->drawText(opt.rect.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                          index.data(Qt::EditRole).toString());
        painter->restore();
        return;
    }

    const ColumnKind kind = kindOf(index);
    if (kind == ColumnKind::CheckBox) {
        // Background and focus as for any cell, then a centred indicator.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionViewItem box = opt;
        box.rect = checkRect(opt);
        box.state &= ~QStyle::State_HasFocus;
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
        return;
    }

    if (kind == ColumnKind::List || kind == ColumnKind::Combo) {
        // Leave room for a small arrow that tells the cell offers a list.
        const int arrow = 9;
        QStyleOptionViewItem textOpt = opt;
        style->drawControl(QStyle::CE_ItemViewItem, &textOpt, painter, opt.widget);
        QStyleOption a;
        if (opt.widget)
            a.initFrom(opt.widget);
        a.rect = QRect(opt.rect.right() - arrow - 3, opt.rect.center().y() - arrow / 2, arrow, arrow);
        a.palette = opt.palette;
        a.state = QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &a, painter, opt.widget);
        return;
    }

    QStyledItemDelegate::paint(painter, opt, index);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (kindOf(index) != ColumnKind::CheckBox || index.column() == 0 || !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    auto toggle = [&] {
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Swallow presses so that a double click does not toggle twice.
        return me->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonDblClick;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint()))
            return false;
        return toggle();
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() != Qt::Key_Space && ke->key() != Qt::Key_Select)
            return false;
        return toggle();
    }
    default:
        return false;
    }
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridModel *g = gridOf(index);
    if (!g || index.column() == 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const GridColumn &col = g->column(index.column());
    switch (col.kind) {
    case ColumnKind::CheckBox:
        return nullptr;
    case ColumnKind::List: {
        auto *box = new QComboBox(parent);
        box->setEditable(false);
        box->addItems(col.items);
        box->setMaxVisibleItems(16);
        new NoCurrentItemKeys(box);
        // A choice is a finished edit: write it at once.
        connect(box, &QComboBox::activated, this, [this, box] { emit const_cast<GridDelegate *>(this)->commitData(box); });
        return box;
    }
    case ColumnKind::Combo: {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(col.items);
        new NoCurrentItemKeys(box);
        // The items are suggestions only: the cell keeps the text exactly as
        // typed. No completer, and Enter does not look the text up among the
        // items (that lookup ignores case and would replace the text).
        box->setCompleter(nullptr);
        box->setDuplicatesEnabled(true);
        if (col.maxLength > 0)
            box->lineEdit()->setMaxLength(col.maxLength);
        return box;
    }
    case ColumnKind::Text:
    default: {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (col.maxLength > 0)
            edit->setMaxLength(col.maxLength);
        return edit;
    }
    }
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (box->isEditable()) {
            // The list's current item is the cell's own (none when the text
            // is not an item), so that Down in the open list goes to the item
            // below it; setCurrentIndex() replaces the edit text, so the text
            // comes after.
            box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
            box->setEditText(text);
            // As in a text cell, the first key typed replaces the text.
            box->lineEdit()->selectAll();
        } else {
            box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (box->isEditable()) {
            model->setData(index, box->currentText(), Qt::EditRole);
        } else if (box->currentIndex() >= 0) {
            model->setData(index, box->currentText(), Qt::EditRole);
        }
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
