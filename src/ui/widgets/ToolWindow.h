#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class BaseDialog;
class QScreen;
class QWidget;

// Windows that a user keeps open beside the main window while editing the
// steps (the Project Overview, the Try window): where they open, how large
// they may be, and that the main window may come in front of them.
namespace toolwindow {

// The smallest screen the windows are laid out for, and what a window
// manager takes of it at most: a panel along one edge, a title bar, a border
// on each side. Between two windows side by side stays a gap.
inline constexpr QSize kSmallScreen{1366, 768};
inline constexpr int kPanelAllowance = 32;
inline constexpr int kTitleAllowance = 38;
inline constexpr int kBorderAllowance = 4;
inline constexpr int kGap = 4;
// The main window's client width, beside which the tool windows open.
inline constexpr int kMainWindowWidth = 694;

// The largest client area of a window that fits beside a window of client
// width `anchorClientWidth` on the small screen, frames included.
constexpr QSize clientSizeBeside(int anchorClientWidth)
{
    return {kSmallScreen.width() - (anchorClientWidth + 2 * kBorderAllowance) - kGap - 2 * kBorderAllowance,
            kSmallScreen.height() - kPanelAllowance - kTitleAllowance - kBorderAllowance};
}

// The largest client area of a window on `screen` (its free area less a
// title bar and borders), at most `wanted` and at least `minimum`.
QSize clientSizeOn(const QScreen *screen, const QSize &wanted, const QSize &minimum);

// Where a window of frame size `frame` goes beside the window whose frame is
// `anchor` on a screen whose free area is `available`: to the right when it
// fits there, else to the left, else on the side with more room as far out
// as the screen allows; top edges level, both kept on the screen.
QPoint placeBeside(const QRect &anchor, const QSize &frame, const QRect &available);

// The frame positions of both windows when the window opens beside the
// anchor: as placeBeside, except that when neither side has room but the
// screen holds both side by side, the anchor moves towards the side with
// less room, just as far as the window needs on the other.
struct SideBySide
{
    QPoint window;
    QPoint anchor;
};
SideBySide placeSideBySide(const QRect &anchor, const QSize &frame, const QRect &available);

// Makes `window` a window of its own: a title bar with close and minimise
// buttons, not a dialog that the window manager keeps above its owner.
// Call it before the window is first shown.
void makeToolWindow(QWidget *window);

// Shows a tool window and brings it to the front. At its first showing it
// opens beside `anchor` (the anchor moved aside when only that makes room);
// after that where the user left it (BaseDialog keeps the place). It never
// has a transient owner, so that the anchor can come in front of it.
void showBeside(BaseDialog &window, QWidget &anchor);

// The frame margins of `window`, or, before its first showing, those of
// `like` (a shown window of the same kind).
QMargins frameMargins(const QWidget &window, const QWidget &like);

} // namespace toolwindow
