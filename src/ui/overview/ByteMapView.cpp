/*
 * Draws one data area as a grid of byte cells, 64 to a line, with the offset of each line's first
 * byte in a left margin, and shows a tooltip for the cell under the pointer. setMap sizes the
 * widget to fit the grid and repaints it. paintEvent labels the lines, then paints every byte
 * through paintCell, which asks cell() what the byte's halves and frame show. event() maps a
 * tooltip position back to a byte with byteAt and takes the text from the callback set by
 * setTexts. The widget keeps only a pointer to the map, so the caller must keep the map alive
 * while it is shown.
 */
#include "ui/overview/ByteMapView.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using projectcheck::TableKind;

namespace {
// Gap above the first line of cells. byteRect, byteAt and sizeHint all use it, so painting and hit
// tests agree.
constexpr int kTop = 2;
} // namespace

ByteMapView::ByteMapView(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

void ByteMapView::setMap(const projectcheck::AreaMap *map)
{
    m_map = map;
    // A fixed size lets the enclosing scroll area scroll a tall grid. A null map shrinks the
    // widget to the empty grid, 614 by 4 pixels.
    setFixedSize(sizeHint());
    update();
}

void ByteMapView::setTexts(std::function<QString(int)> tooltip)
{
    m_tooltip = std::move(tooltip);
}

QSize ByteMapView::sizeHint() const
{
    const int size = m_map ? m_map->size : 0;
    // Lines are rounded up. A 100-byte area gives (100+63)/64 = 2 lines and a height of 2+18+2 =
    // 22.
    const int lines = (size + kColumns - 1) / kColumns;
    return {kLabelWidth + kColumns * kCell + 2, kTop + lines * kCell + 2};
}

QRect ByteMapView::byteRect(int byte) const
{
    return {kLabelWidth + (byte % kColumns) * kCell, kTop + (byte / kColumns) * kCell, kCell, kCell};
}

int ByteMapView::byteAt(const QPoint &point) const
{
    // Points in the label margin or above the first line are outside every cell.
    if (!m_map || point.x() < kLabelWidth || point.y() < kTop)
        return -1;
    const int column = (point.x() - kLabelWidth) / kCell;
    const int line = (point.y() - kTop) / kCell;
    const int byte = line * kColumns + column;
    // The column check rejects the strip right of the last column, which would otherwise wrap onto
    // the next line's bytes. The size check rejects the empty tail of a partial last line.
    return column < kColumns && byte < m_map->size ? byte : -1;
}

ByteMapView::Cell ByteMapView::cell(int byte) const
{
    Cell c;
    // With no map or a byte out of range, the default Cell has nothing set and paints plain white.
    if (!m_map || byte < 0 || byte >= m_map->size)
        return c;
    const QList<TableKind> writers = m_map->tables(byte, true);
    const QList<TableKind> readers = m_map->tables(byte, false);
    c.written = !writers.isEmpty();
    c.read = !readers.isEmpty();
    // Only the first writer and the first reader give the colours. Further rows on the byte show
    // only through the overlap mark.
    if (c.written)
        c.writer = writers.first();
    if (c.read)
        c.reader = readers.first();
    c.overlapped = m_map->overlapped(byte);
    c.unfed = m_map->unfed(byte);
    return c;
}

QColor ByteMapView::tableColor(TableKind kind)
{
    switch (kind) {
    case TableKind::SdoServer: return QColor(70, 130, 200);
    case TableKind::SdoClient: return QColor(90, 170, 90);
    case TableKind::Pdo: return QColor(230, 150, 40);
    case TableKind::Snmp: return QColor(150, 100, 190);
    case TableKind::TriggeredSdo: return QColor(120, 120, 120);
    }
    // Reached only for a value outside the enumerators listed.
    return Qt::gray;
}

QColor ByteMapView::overlapColor()
{
    return QColor(220, 0, 0);
}

void ByteMapView::paintCell(QPainter &p, int byte) const
{
    // A one-pixel pen draws one pixel beyond the rect's right and bottom edges. The shrunk rect
    // therefore outlines exactly the cell's 9 pixels.
    const QRect r = byteRect(byte).adjusted(0, 0, -1, -1);
    const Cell c = cell(byte);
    p.fillRect(r, Qt::white);
    // In an 8-pixel rect the writer fills the top 4 rows and the reader the rest. height - half
    // covers odd heights.
    const int half = r.height() / 2;
    if (c.written)
        p.fillRect(QRect(r.left(), r.top(), r.width(), half), tableColor(c.writer));
    if (c.read)
        p.fillRect(QRect(r.left(), r.top() + half, r.width(), r.height() - half), tableColor(c.reader).lighter(130));
    p.setPen(QColor(210, 208, 196));
    p.drawRect(r);
    // The frame is drawn last, over the outline, with a 2-pixel pen inset by one pixel.
    if (c.overlapped) {
        p.setPen(QPen(overlapColor(), 2));
        p.drawRect(r.adjusted(1, 1, 0, 0));
    }
}

void ByteMapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_map)
        return;
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    // Labels read 0, 64, 128 and so on. The loop stops where sizeHint's line count does.
    for (int line = 0; line * kColumns < m_map->size; ++line) {
        p.setPen(QColor(110, 110, 110));
        // The text box is 2 pixels taller than a cell and raised by one, centring the 9-pixel text
        // on its line.
        p.drawText(QRect(0, kTop + line * kCell - 1, kLabelWidth - 4, kCell + 2), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(line * kColumns));
    }
    for (int b = 0; b < m_map->size; ++b)
        paintCell(p, b);
}

bool ByteMapView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // When the pointer is outside every cell, or no callback is set, any open tip is hidden.
        // Returning true keeps the base class from showing a tip of its own. Passing the cell's
        // rect makes the tip close once the pointer leaves that cell.
        const int byte = byteAt(help->pos());
        if (byte >= 0 && m_tooltip)
            QToolTip::showText(help->globalPos(), m_tooltip(byte), this, byteRect(byte));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
