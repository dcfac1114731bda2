/*
 * Builds the frame every dialog shares. The constructor creates a white header band holding the
 * software code and description labels, a one-pixel line under it, and a coloured footer;
 * resizeEvent keeps all three as wide as the window and keeps the footer on its bottom edge.
 * Buttons from addFooterButton are children of that footer and sit at fixed positions in it.
 * setVisible stores the position when the window is hidden and restores it the next time it is
 * shown, and keyPressEvent sends Enter to the focused push button.
 */
#include "ui/widgets/BaseDialog.h"

#include "ProductIdentity.h"
#include "ui/widgets/Resources.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

BaseDialog::BaseDialog(QWidget *parent)
    : QDialog(parent)
{
    resources::ensureLoaded();
    applyLook(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("Pnl_Header"));
    m_header->setAutoFillBackground(true);
    QPalette hp = m_header->palette();
    hp.setColor(QPalette::Window, Qt::white);
    m_header->setPalette(hp);
    // This header width is only the dialog's current width; the line and the footer get no
    // geometry here at all, since resizeEvent places all three.
    m_header->setGeometry(0, 0, width(), kHeaderHeight);
    m_headerLine = new QFrame(this);
    m_headerLine->setObjectName(QStringLiteral("Bevel_Header"));
    m_headerLine->setStyleSheet(QStringLiteral("background: #d8d6c8;"));

    m_code = new QLabel(QString::fromLatin1(product::kSoftwareCode), m_header);
    m_code->setObjectName(QStringLiteral("L_SW_Code"));
    m_code->setFont(codeFont());
    QPalette cp = m_code->palette();
    cp.setColor(QPalette::WindowText, captionGrey());
    m_code->setPalette(cp);
    m_code->move(16, 8);
    m_code->adjustSize();

    m_description = new QLabel(m_header);
    m_description->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont bold = defaultFont();
    bold.setBold(true);
    m_description->setFont(bold);
    // The description reuses the code label's palette, so both are captionGrey.
    m_description->setPalette(cp);
    m_description->move(16, 42);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("Pnl_Footer"));
    m_footer->setAutoFillBackground(true);
    QPalette fp = m_footer->palette();
    fp.setColor(QPalette::Window, QColor(236, 234, 220));
    m_footer->setPalette(fp);
}

void BaseDialog::setFixedClientSize(int width, int height)
{
    setFixedSize(width, height);
    resize(width, height);
}

QPushButton *BaseDialog::addFooterButton(const QString &objectName, int left)
{
    auto *b = new QPushButton(m_footer);
    b->setObjectName(objectName);
    // A top of 6 centres the 28 px button in the 40 px footer: (40 − 28) / 2 = 6.
    b->setGeometry(left, 6, kButtonWidth, kButtonHeight);
    return b;
}

void BaseDialog::setDescription(const QString &text)
{
    m_description->setText(text);
    // The label has no layout, so adjustSize is what makes it wide enough for the new text.
    m_description->adjustSize();
}

QColor BaseDialog::backgroundColor()
{
    return QColor(248, 247, 237);
}

QColor BaseDialog::captionGrey()
{
    return QColor(128, 128, 128);
}

QFont BaseDialog::defaultFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    return f;
}

QFont BaseDialog::codeFont()
{
    QFont f = defaultFont();
    f.setPixelSize(32);
    return f;
}

void BaseDialog::applyLook(QWidget *window)
{
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, backgroundColor());
    window->setPalette(p);
    window->setFont(defaultFont());
}

void BaseDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QSize s = event->size();
    m_header->setGeometry(0, 0, s.width(), kHeaderHeight);
    // The line sits on the header's last pixel row, y = 69 − 1 = 68.
    m_headerLine->setGeometry(0, kHeaderHeight - 1, s.width(), 1);
    // With a client 233 px high, the footer covers y = 193 to 232.
    m_footer->setGeometry(0, s.height() - kFooterHeight, s.width(), kFooterHeight);
}

void BaseDialog::setVisible(bool visible)
{
    if (visible && !isVisible() && m_keptPosition) {
        // Where the user left the window, kept on a screen that may have
        // changed meanwhile. A move before showing also keeps Qt from
        // centring the dialog over its owner again.
        const QScreen *s = screen();
        // The kept top-left is combined with the current frame size; when that rectangle misses
        // the screen's available area completely, it moves to that area's top-left corner.
        QRect frame(*m_keptPosition, frameGeometry().size());
        if (s && !s->availableGeometry().intersects(frame))
            frame.moveTopLeft(s->availableGeometry().topLeft());
        move(frame.topLeft());
    } else if (!visible && isVisible()) {
        // Only going from shown to hidden records a position, so hiding a window that is already
        // hidden keeps the old one.
        m_keptPosition = pos();
    }
    QDialog::setVisible(visible);
}

void BaseDialog::keyPressEvent(QKeyEvent *event)
{
    // A button that is no default button lets Enter pass to the window,
    // which would press the default button or nothing: the focused one is
    // meant.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        // Only a visible button of this same window is handled here; in any other case QDialog
        // treats the key as usual.
        if (button && button->window() == this && button->isVisible()) {
            // An auto-repeated key or a disabled button still consumes the event. Holding Enter
            // therefore clicks once, and the key never reaches the default button.
            if (!event->isAutoRepeat() && button->isEnabled())
                button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
