#pragma once

#include "core/base/Prompter.h"

#include <QMessageBox>
#include <memory>

class QWidget;
class StringTable;

// Shows messages as modal message boxes over the active window. Titles and
// buttons come from the string table, so they follow the chosen language.
class MessageBoxPrompter : public Prompter
{
public:
    enum class Kind { Error, Warning, Information, Question };

    explicit MessageBoxPrompter(QWidget *fallbackParent = nullptr) : m_fallbackParent(fallbackParent) {}
    void setFallbackParent(QWidget *parent) { m_fallbackParent = parent; }
    // The table the titles and buttons are read from when a box is shown;
    // without one (or before it is set) the built-in English texts serve.
    void setStrings(const StringTable *strings) { m_strings = strings; }

    void error(const QString &text) override;
    void warning(const QString &text) override;
    void information(const QString &text) override;
    bool askYesNo(const QString &text) override;

    // The box that a message of `kind` shows, not yet shown.
    std::unique_ptr<QMessageBox> makeBox(Kind kind, const QString &text, QWidget *parent = nullptr) const;

private:
    QWidget *parent() const;
    QString text(int index) const;
    QMessageBox::StandardButton run(Kind kind, const QString &text) const;

    QWidget *m_fallbackParent;
    const StringTable *m_strings = nullptr;
};
