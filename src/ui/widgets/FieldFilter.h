#pragma once

#include <QValidator>

class QLineEdit;

// Filters what the user types into a field: the length limit, lower-case
// letters, digits only. Only the inserted text is filtered, so a loaded text
// that breaks the rules is shown and kept as it is until the user edits it,
// and a lower limit never cuts text already in the field. While `*loading`
// is true every text is taken as it is.
class FieldFilter : public QValidator
{
public:
    enum class Kind { Any, Digits, LowerCase };

    FieldFilter(QLineEdit *edit, Kind kind, const bool *loading);

    // The filter of `edit` (one made by this class).
    static FieldFilter *of(QLineEdit *edit);

    void setKind(Kind kind) { m_kind = kind; }
    void setLimit(int maxChars) { m_limit = maxChars; }
    int limit() const { return m_limit; }

    State validate(QString &input, int &pos) const override;

private:
    Kind m_kind;
    const bool *m_loading;
    QString m_last;
    int m_limit = 0;
};
