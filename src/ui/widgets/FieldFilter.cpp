/*
 * Compares each new field text with the last text the field showed. The part between the common
 * prefix and the common suffix counts as inserted, and only that part is checked for digits,
 * lowered, or shortened to the limit. The textChanged connection keeps m_last up to date.
 */
#include "ui/widgets/FieldFilter.h"

#include <QLineEdit>

FieldFilter::FieldFilter(QLineEdit *edit, Kind kind, const bool *loading)
    : QValidator(edit)
    , m_kind(kind)
    , m_loading(loading)
    , m_last(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_last = text; });
}

void FieldFilter::setLimit(int maxChars)
{
    if (maxChars == m_limit)
        return;
    m_limit = maxChars;
    emit changed();
}

FieldFilter *FieldFilter::of(QLineEdit *edit)
{
    return static_cast<FieldFilter *>(const_cast<QValidator *>(edit->validator()));
}

QValidator::State FieldFilter::validate(QString &input, int &pos) const
{
    // While loading, nothing is checked, but m_last still follows each change through textChanged.
    if (*m_loading)
        return Acceptable;
    const QString &old = m_last;
    const qsizetype common = qMin(old.size(), input.size());
    qsizetype prefix = 0;
    // Example: old "abc" and input "abXc" give prefix 2, suffix 1, removed 0 and inserted "X".
    while (prefix < common && old[prefix] == input[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix stops at common − prefix, so prefix and suffix never overlap in the shorter text.
    while (suffix < common - prefix && old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
        ++suffix;
    const qsizetype removed = old.size() - prefix - suffix;
    QString inserted = input.mid(prefix, input.size() - prefix - suffix);
    if (inserted.isEmpty())
        return Acceptable;
    if (m_kind == Kind::Digits) {
        for (QChar c : inserted)
            if (c < u'0' || c > u'9')
                return Invalid;
    }
    if (m_kind == Kind::LowerCase)
        inserted = inserted.toLower();
    if (m_limit > 0) {
        // room is what the limit leaves beside the kept old text. With limit 5, old "abcd" and
        // nothing removed, room is 1, so pasting "xyz" reports 2 cut and keeps "x".
        const qsizetype room = qMax<qsizetype>(0, m_limit - (old.size() - removed));
        if (inserted.size() > room) {
            if (m_onCut)
                m_onCut(int(inserted.size() - room));
            inserted.truncate(room);
        }
    }
    const QString result = input.left(prefix) + inserted + input.right(suffix);
    if (result != input) {
        input = result;
        // The cursor goes right after the kept insertion.
        pos = int(prefix + inserted.size());
    }
    return Acceptable;
}
