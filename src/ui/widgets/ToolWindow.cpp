#include "ui/widgets/ToolWindow.h"

#include "ui/widgets/BaseDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace toolwindow {

QSize clientSizeOn(const QScreen *screen, const QSize &wanted, const QSize &minimum)
{
    if (!screen)
        return wanted;
    const QRect free = screen->availableGeometry();
    const QSize room(free.width() - 2 * kBorderAllowance, free.height() - kTitleAllowance - kBorderAllowance);
    return wanted.boundedTo(room).expandedTo(minimum);
}

QPoint placeBeside(const QRect &anchor, const QSize &frame, const QRect &available)
{
    const int rightRoom = available.right() - anchor.right() - kGap;
    const int leftRoom = anchor.left() - available.left() - kGap;
    int x;
    if (rightRoom >= frame.width())
        x = anchor.right() + 1 + kGap;
    else if (leftRoom >= frame.width())
        x = anchor.left() - kGap - frame.width();
    else if (rightRoom >= leftRoom)
        x = available.right() + 1 - frame.width();
    else
        x = available.left();
    x = qMax(available.left(), qMin(x, available.right() + 1 - frame.width()));
    int y = qMin(anchor.top(), available.bottom() + 1 - frame.height());
    y = qMax(available.top(), y);
    return {x, y};
}

SideBySide placeSideBySide(const QRect &anchor, const QSize &frame, const QRect &available)
{
    const int rightRoom = available.right() - anchor.right() - kGap;
    const int leftRoom = anchor.left() - available.left() - kGap;
    const bool bothFit = anchor.width() + kGap + frame.width() <= available.width();
    QRect moved = anchor;
    if (rightRoom < frame.width() && leftRoom < frame.width() && bothFit) {
        // The window goes where there is more room; the anchor makes up the rest.
        if (rightRoom >= leftRoom)
            moved.moveLeft(available.right() + 1 - frame.width() - kGap - anchor.width());
        else
            moved.moveLeft(available.left() + frame.width() + kGap);
    }
    return {placeBeside(moved, frame, available), moved.topLeft()};
}

void makeToolWindow(QWidget *window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint);
}

QMargins frameMargins(const QWidget &window, const QWidget &like)
{
    const QWidget &shown = window.isVisible() ? window : like;
    const QRect inner = shown.geometry();
    const QRect outer = shown.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

namespace {

// A window with a parent widget gets it as its transient owner when its
// platform window is made, and window managers keep such a window above its
// owner: the owner is dropped once the platform window exists.
void dropTransientOwner(QWidget &window)
{
    window.winId();
    if (QWindow *handle = window.windowHandle())
        handle->setTransientParent(nullptr);
}

} // namespace

void showBeside(BaseDialog &window, QWidget &anchor)
{
    if (!window.isVisible() && !window.keptPosition()) {
        const QScreen *screen = anchor.screen() ? anchor.screen() : QGuiApplication::primaryScreen();
        // Before its first showing the window has no frame yet: the anchor's
        // frame margins stand in for its own.
        const QSize frame = window.size().grownBy(frameMargins(window, anchor));
        if (screen) {
            const SideBySide at = placeSideBySide(anchor.frameGeometry(), frame, screen->availableGeometry());
            if (at.anchor != anchor.frameGeometry().topLeft())
                anchor.move(at.anchor);
            window.move(at.window);
        }
    }
    dropTransientOwner(window);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace toolwindow
