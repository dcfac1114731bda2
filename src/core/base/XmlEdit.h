#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// The texts of a document's top-level elements changed in the file's own
// bytes: every other byte (declaration, comments, spacing, line ends, the
// order of the elements) stays as it was. Where the elements stand comes from
// the fast XML scan (XmlScan.h); what the scan leaves to the full checker is
// not edited here.
namespace xml {

class ChildTextEditor
{
public:
    // Finds the root's children in `bytes`, a file's bytes as they are (UTF-8
    // with or without byte-order mark, or a declared single-byte encoding).
    // When they cannot be edited, reason() says why: the bytes are not
    // well-formed, they are UTF-16, they hold markup the scan leaves to the
    // full checker (a document type declaration, names with colons or beyond
    // ASCII), or the root is an empty-element tag.
    explicit ChildTextEditor(QByteArray bytes);

    bool ok() const { return m_reason.isEmpty(); }
    const QString &reason() const { return m_reason; }

    // The bytes with the text of each named child replaced: the first child
    // of that name (an empty-element tag becomes a start and an end tag); a
    // child the document lacks is added before the root's end tag, in the
    // order given. Texts are escaped (&, <, >) and written as UTF-8. Empty
    // when !ok().
    QByteArray withTexts(const QList<std::pair<QByteArray, QString>> &texts) const;

private:
    // Where a child stands, in offsets of the file's bytes.
    struct Span
    {
        qsizetype start = 0;
        qsizetype contentStart = 0;
        qsizetype contentEnd = 0;
        qsizetype end = 0;
        bool empty = false;
    };

    QByteArray m_bytes;
    QHash<QByteArray, Span> m_children; // the first child of each name
    qsizetype m_rootClose = -1;
    QString m_reason;
};

} // namespace xml
