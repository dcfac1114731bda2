#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QScrollBar;
class QWidget;

// A band of a fixed-layout window that scrolls when the window may not grow
// tall enough for it. The body keeps the window's own coordinates while it
// is not scrolled (a child placed at y in the body shows at y in the window);
// the clip shows it from `top` down, with a vertical bar at its right edge
// while it does not fit. The wheel over the band scrolls it, and a field
// reached with the keyboard is scrolled into view.
class ScrollBody : public QObject
{
    Q_OBJECT
public:
    // The clip is named `objectName`, the bar `objectName` + "_Bar".
    ScrollBody(QWidget *window, const QString &objectName, int top, int width);

    QWidget *body() const { return m_body; }
    QScrollBar *bar() const { return m_bar; }

    // The body holds content down to `contentBottom` (window coordinates);
    // `shown` pixels of it are in view. One step of the bar is `step` pixels.
    void place(int contentBottom, int shown, int step);
    bool isScrolling() const;
    // Width the bar takes beside the band (0 while everything fits).
    int barWidth() const;
    // Scrolls so that `w` (inside the body) is in view, with a small margin.
    void ensureVisible(QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollTo(int value);

    int m_top;
    int m_width;
    QWidget *m_clip;
    QWidget *m_body;
    QScrollBar *m_bar;
};

// Keeping a window on its screen.
namespace screenfit {
// The area the window keeps within: `chosen` when it is not empty, else the
// available area of the screen the window is on.
QRect area(const QWidget *window, const QRect &chosen);
// Title bar and borders: what the window system adds to the client height.
int frameExtraHeight(const QWidget *window);
// Moves the whole window into `area`; where it cannot fit, its top-left
// corner stays inside.
void moveInto(QWidget *window, const QRect &area);
} // namespace screenfit
