#pragma once

#include <QList>
#include <QString>

// The only way the configurator shows a message or asks a question. The
// application shows message boxes; tests use ScriptedPrompter.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Error icon, one OK button.
    virtual void error(const QString &text) = 0;
    // Warning icon, one OK button.
    virtual void warning(const QString &text) = 0;
    // Information icon, one OK button.
    virtual void information(const QString &text) = 0;
    // Question icon, Yes and No buttons; true only for Yes.
    virtual bool askYesNo(const QString &text) = 0;
};

// Test double: records every message and answers questions from a queue.
// With the queue empty a question is answered No.
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Error, Warning, Information, Question };
    struct Message
    {
        Kind kind;
        QString text;
    };

    void error(const QString &text) override { m_messages.append({Kind::Error, text}); }
    void warning(const QString &text) override { m_messages.append({Kind::Warning, text}); }
    void information(const QString &text) override { m_messages.append({Kind::Information, text}); }
    bool askYesNo(const QString &text) override
    {
        m_messages.append({Kind::Question, text});
        return m_answers.isEmpty() ? false : m_answers.takeFirst();
    }

    void answer(bool yes) { m_answers.append(yes); }
    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : m_messages)
            out << m.text;
        return out;
    }
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    void clear() { m_messages.clear(); }
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    QList<Message> m_messages;
    QList<bool> m_answers;
};
