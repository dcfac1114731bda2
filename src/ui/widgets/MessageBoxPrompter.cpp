/*
 * Implements Prompter with modal QMessageBox dialogs. Each call goes through run, which has
 * makeBox build a box with icon, title and buttons chosen by kind. The box's parent is the active
 * modal widget, else the active window, else the fallback parent. exec then returns the button
 * that closed the box. All texts come from the string table that was set, or else from a built-in
 * table.
 */
#include "ui/widgets/MessageBoxPrompter.h"

#include "core/lang/StringTable.h"
#include "ui/widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

// The information box shares its title with the main window's Information
// button; the other titles have entries of their own.
constexpr int kInformationTitle = 12;

} // namespace

QWidget *MessageBoxPrompter::parent() const
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return m_fallbackParent;
}

QString MessageBoxPrompter::text(int index) const
{
    if (m_strings)
        return m_strings->text(index);
    // The built-in table is constructed once, on first use without a set table.
    static const StringTable builtIn;
    return builtIn.text(index);
}

std::unique_ptr<QMessageBox> MessageBoxPrompter::makeBox(Kind kind, const QString &message, QWidget *parent) const
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setText(message);
    switch (kind) {
    case Kind::Error:
        box->setIcon(QMessageBox::Critical);
        box->setWindowTitle(text(int(Str::MessageErrorTitle)));
        break;
    case Kind::Warning:
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(text(int(Str::MessageWarningTitle)));
        break;
    case Kind::Information:
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(text(kInformationTitle));
        break;
    case Kind::Question:
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(text(int(Str::MessageQuestionTitle)));
        break;
    }
    if (kind == Kind::Question) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // A question defaults to No and Escape answers No, so neither Enter nor Escape on its own
        // answers Yes.
        box->setDefaultButton(QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
        box->button(QMessageBox::Yes)->setText(text(int(Str::MessageYes)));
        box->button(QMessageBox::No)->setText(text(int(Str::MessageNo)));
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        box->button(QMessageBox::Ok)->setText(text(int(Str::MessageOk)));
    }
    // Buttons are gathered in the fixed order Yes, No, Ok, so Yes picks its key letter before No
    // does.
    QList<QAbstractButton *> inOrder;
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok})
        if (QAbstractButton *button = box->button(b))
            inOrder.append(button);
    giveMnemonics(inOrder);
    return box;
}

QMessageBox::StandardButton MessageBoxPrompter::run(Kind kind, const QString &message) const
{
    // The box is destroyed when run returns, after exec has given its result.
    const std::unique_ptr<QMessageBox> box = makeBox(kind, message, parent());
    return QMessageBox::StandardButton(box->exec());
}

void MessageBoxPrompter::error(const QString &message)
{
    run(Kind::Error, message);
}

void MessageBoxPrompter::warning(const QString &message)
{
    run(Kind::Warning, message);
}

void MessageBoxPrompter::information(const QString &message)
{
    run(Kind::Information, message);
}

bool MessageBoxPrompter::askYesNo(const QString &message)
{
    // Only Yes gives true; No and Escape both give false.
    return run(Kind::Question, message) == QMessageBox::Yes;
}
