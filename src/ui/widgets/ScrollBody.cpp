/*
 * Scrolls one band of a fixed-layout window by moving a body widget inside a clipping widget, with
 * a separate vertical bar beside the clip; screenfit keeps a window inside a screen area. The
 * bar's value is the one state that drives the scroll: scrollTo moves the body from it, place sets
 * the clip, the body size and the bar range from the content height, and the focus and wheel hooks
 * only change the bar's value.
 */
#include "ui/widgets/ScrollBody.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

namespace {
constexpr int kVisibleMargin = 8;
} // namespace

ScrollBody::ScrollBody(QWidget *window, const QString &objectName, int top, int width)
    : QObject(window)
    , m_top(top)
    , m_width(width)
{
    m_clip = new QWidget(window);
    m_clip->setObjectName(objectName);
    m_body = new QWidget(m_clip);
    m_clip->installEventFilter(this);
    m_bar = new QScrollBar(Qt::Vertical, window);
    m_bar->setObjectName(objectName + QStringLiteral("_Bar"));
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, &ScrollBody::scrollTo);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_body->isAncestorOf(now))
            ensureVisible(now);
    });
}

void ScrollBody::place(int contentBottom, int shown, int step)
{
    // Example: contentBottom 900, m_top 100, shown 500 gives a range of 300, so the bar reaches
    // from 0 to 300 and the last content row ends at the clip's bottom.
    const int range = qMax(0, contentBottom - m_top - shown);
    m_clip->setGeometry(0, m_top, m_width, shown);
    m_body->resize(m_width, contentBottom);
    m_bar->setRange(0, range);
    m_bar->setPageStep(shown);
    m_bar->setSingleStep(step);
    m_bar->setGeometry(m_width, m_top, range > 0 ? m_bar->sizeHint().width() : 0, shown);
    m_bar->setVisible(range > 0);
    // Positions the body even when the bar's value did not change, as on the first call, where no
    // valueChanged arrives.
    scrollTo(m_bar->value());
}

bool ScrollBody::isScrolling() const
{
    return m_bar->maximum() > 0;
}

int ScrollBody::barWidth() const
{
    return isScrolling() ? m_bar->sizeHint().width() : 0;
}

void ScrollBody::scrollTo(int value)
{
    // The clip starts at m_top, so shifting the body up by m_top keeps window coordinates: at
    // value 0, a child at body y 150 shows at window y 150.
    m_body->move(0, -m_top - value);
}

void ScrollBody::ensureVisible(QWidget *w)
{
    if (!isScrolling())
        return;
    const QRect r(w->mapTo(m_body, QPoint(0, 0)), w->size());
    // Example: a field at body y 400, 20 high, with m_top 100, value 0 and a 250-high clip gives
    // top 292 and bottom 327; since 327 > 250, the value becomes 77.
    const int top = r.top() - m_top - kVisibleMargin; // in bar units
    const int bottom = r.bottom() - m_top + kVisibleMargin;
    const int value = m_bar->value();
    if (top < value)
        m_bar->setValue(top);
    else if (bottom > value + m_clip->height())
        m_bar->setValue(bottom - m_clip->height());
}

bool ScrollBody::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the band scrolls it when it does not fit.
    if (watched == m_clip && event->type() == QEvent::Wheel) {
        if (isScrolling())
            QApplication::sendEvent(m_bar, event);
        // The wheel is swallowed only while the band scrolls; otherwise it reaches the widgets in
        // the band.
        return isScrolling();
    }
    return QObject::eventFilter(watched, event);
}

namespace screenfit {

QRect area(const QWidget *window, const QRect &chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    if (QScreen *s = window->screen())
        return s->availableGeometry();
    // A fixed 1920 by 1080 area is used when the window has no screen.
    return QRect(0, 0, 1920, 1080);
}

int frameExtraHeight(const QWidget *window)
{
    return qMax(0, window->frameGeometry().height() - window->geometry().height());
}

void moveInto(QWidget *window, const QRect &area)
{
    const QRect frame = window->frameGeometry();
    // Example: area 0..1366 wide, frame at x 1000 and 500 wide gives left 866; a frame wider than
    // the area gets clamped back to area.left() on the next line.
    int left = qMin(frame.left(), area.right() + 1 - frame.width());
    int top = qMin(frame.top(), area.bottom() + 1 - frame.height());
    left = qMax(left, area.left());
    top = qMax(top, area.top());
    if (left != frame.left() || top != frame.top())
        window->move(window->pos() + QPoint(left - frame.left(), top - frame.top()));
}

} // namespace screenfit
