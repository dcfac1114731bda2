#pragma once

#include <QLabel>

class QLineEdit;
class StringTable;

// For a field whose length the files fix (its FieldFilter's limit): shows at
// the field's right end how many characters it holds of how many ("12/16"),
// with the limit in the field's tooltip, and says it when typed or pasted
// text went beyond: the counter turns red and the tooltip names the
// characters cut, at once and until the next edit. A text longer than the
// limit (read from a file) shows red too.
class LengthCounter : public QLabel
{
    Q_OBJECT
public:
    LengthCounter(QLineEdit *edit, const StringTable &strings);

    // Characters cut by the last edit (0: none).
    int lastCut() const { return m_lastCut; }
    // Sets the texts again (after the language or the limit changed).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteCut(int cut);
    void onTextChanged();
    void place();

    QLineEdit *m_edit;
    const StringTable &m_strings;
    int m_lastCut = 0;
    bool m_cutPending = false;
};
