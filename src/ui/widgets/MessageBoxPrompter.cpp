#include "ui/widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>

QWidget *MessageBoxPrompter::parent() const
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return m_fallbackParent;
}

void MessageBoxPrompter::error(const QString &text)
{
    QMessageBox::critical(parent(), QStringLiteral("Error"), text, QMessageBox::Ok);
}

void MessageBoxPrompter::warning(const QString &text)
{
    QMessageBox::warning(parent(), QStringLiteral("Warning"), text, QMessageBox::Ok);
}

void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox::information(parent(), QStringLiteral("Information"), text, QMessageBox::Ok);
}

bool MessageBoxPrompter::askYesNo(const QString &text)
{
    return QMessageBox::question(parent(), QStringLiteral("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
