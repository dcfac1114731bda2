#include "ui/widgets/LengthCounter.h"

#include "core/lang/StringTable.h"
#include "ui/widgets/FieldFilter.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

LengthCounter::LengthCounter(QLineEdit *edit, const StringTable &strings)
    : QLabel(edit)
    , m_edit(edit)
    , m_strings(strings)
{
    setObjectName(edit->objectName() + QStringLiteral("_Length"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = font();
    small.setPixelSize(9);
    setFont(small);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (FieldFilter *filter = FieldFilter::of(edit)) {
        filter->setCutHandler([this](int cut) { noteCut(cut); });
        connect(filter, &QValidator::changed, this, &LengthCounter::refresh);
    }
    connect(edit, &QLineEdit::textChanged, this, &LengthCounter::onTextChanged);
    edit->installEventFilter(this);
    refresh();
}

void LengthCounter::noteCut(int cut)
{
    // Called while the field takes the edit: shown once the edit is done
    // (also when nothing of it was taken and the text stays as it was).
    m_lastCut = cut;
    m_cutPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_cutPending) {
            m_cutPending = false;
            refresh();
        }
        if (m_lastCut > 0 && m_edit->isVisible())
            QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), m_edit->toolTip(), m_edit);
    });
}

void LengthCounter::onTextChanged()
{
    // The edit that cut keeps its note; the next one clears it.
    if (m_cutPending)
        m_cutPending = false;
    else
        m_lastCut = 0;
    refresh();
}

void LengthCounter::refresh()
{
    const FieldFilter *filter = FieldFilter::of(m_edit);
    const int limit = filter ? filter->limit() : 0;
    setVisible(limit > 0);
    if (limit <= 0)
        return;
    const int length = int(m_edit->text().size());
    setText(QStringLiteral("%1/%2").arg(length).arg(limit));
    const bool alarm = m_lastCut > 0 || length > limit;
    setStyleSheet(alarm ? QStringLiteral("color: #c00000;") : QStringLiteral("color: #808080;"));
    QString tip = m_strings.text(Str::LengthLimitHint).arg(limit);
    if (m_lastCut > 0)
        tip = m_strings.text(Str::LengthCut).arg(limit).arg(m_lastCut);
    m_edit->setToolTip(tip);
    place();
}

void LengthCounter::place()
{
    // Left of the field's own buttons (the pass phrases' eye), inside its frame.
    int right = m_edit->width() - 3;
    for (const QToolButton *b : m_edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (b->isVisible())
            right = qMin(right, b->x() - 1);
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00/00")) + 2;
    setGeometry(right - width, 0, width, m_edit->height());
    // The field's own buttons have their room already; the text stops
    // short of the counter.
    QMargins margins = m_edit->textMargins();
    margins.setRight(width + 2);
    m_edit->setTextMargins(margins);
}

bool LengthCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QLabel::eventFilter(watched, event);
}
