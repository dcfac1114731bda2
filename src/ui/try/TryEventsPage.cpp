#include "ui/try/TryEventsPage.h"

#include <QJsonDocument>

TryEventsPage::TryEventsPage(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Memo_Try_Events"));
    setReadOnly(true);
    setMaximumBlockCount(kLongestLog);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFont(QStringLiteral("monospace"), font().pointSize() - 1));
}

void TryEventsPage::addLine(const simlink::Line &line)
{
    // A simulator that gives no text for a line: the line as it came.
    const QJsonValue text = line.json.value(simlink::key::kText);
    appendPlainText(text.isString() ? text.toString()
                                    : QString::fromUtf8(QJsonDocument(line.json).toJson(QJsonDocument::Compact)));
}
