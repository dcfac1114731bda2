#pragma once

#include "core/check/ProjectCheck.h"

#include <QWidget>
#include <functional>

// One data area as a grid of byte cells, 64 to a line. The upper half of a
// cell shows the kind of table that writes the byte, the lower half the kind
// that reads it; a byte written by two rows gets a red frame. Resting the
// pointer on a cell names the rows.
class ByteMapView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 64;
    static constexpr int kCell = 9;
    static constexpr int kLabelWidth = 36;

    explicit ByteMapView(QWidget *parent = nullptr);

    // The map shown (owned by the caller; null: none) and how a row and a
    // byte are named in the tooltip.
    void setMap(const projectcheck::AreaMap *map);
    void setTexts(std::function<QString(int byte)> tooltip);

    const projectcheck::AreaMap *map() const { return m_map; }
    // The byte under a point of the widget, -1 outside every cell.
    int byteAt(const QPoint &point) const;
    QRect byteRect(int byte) const;

    // What a cell shows: the table kinds of its halves and its marks.
    struct Cell
    {
        bool written = false;
        bool read = false;
        projectcheck::TableKind writer = projectcheck::TableKind::SdoServer;
        projectcheck::TableKind reader = projectcheck::TableKind::SdoServer;
        bool overlapped = false;
        bool unfed = false;
    };
    Cell cell(int byte) const;

    static QColor tableColor(projectcheck::TableKind kind);
    static QColor overlapColor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void paintCell(class QPainter &p, int byte) const;

    const projectcheck::AreaMap *m_map = nullptr;
    std::function<QString(int)> m_tooltip;
};
