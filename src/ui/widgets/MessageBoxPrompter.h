#pragma once

#include "core/base/Prompter.h"

class QWidget;

// Shows messages as modal message boxes over the active window.
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *fallbackParent = nullptr) : m_fallbackParent(fallbackParent) {}
    void setFallbackParent(QWidget *parent) { m_fallbackParent = parent; }

    void error(const QString &text) override;
    void warning(const QString &text) override;
    void information(const QString &text) override;
    bool askYesNo(const QString &text) override;

private:
    QWidget *parent() const;
    QWidget *m_fallbackParent;
};
