#pragma once

#include <QValidator>
#include <functional>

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
    // The length limit (0: none); changed() is emitted.
    void setLimit(int maxChars);
    int limit() const { return m_limit; }
    // Called with the number of characters left out whenever typed or
    // pasted text went beyond the limit, before the field shows the rest.
    void setCutHandler(std::function<void(int cut)> handler) { m_onCut = std::move(handler); }

    State validate(QString &input, int &pos) const override;

private:
    Kind m_kind;
    const bool *m_loading;
    QString m_last;
    int m_limit = 0;
    std::function<void(int)> m_onCut;
};
