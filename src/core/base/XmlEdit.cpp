/*
 * Rewrites the texts of the root's direct child elements inside the original file bytes. The
 * constructor decodes and checks the bytes and runs the fast scan to locate each child's tag and
 * content spans. It then maps those spans back to file offsets or records in m_reason why it
 * cannot. withTexts turns the requested texts into replace-and-insert edits over those spans and
 * applies them to a copy of the bytes, so bytes outside the edited ranges stay as they were.
 */
#include "core/base/XmlEdit.h"

#include "core/base/XmlInput.h"
#include "core/base/XmlScan.h"

#include <algorithm>

namespace xml {

namespace {

// Only &, < and > are escaped because the text always lands in element content. '&' is replaced
// first; otherwise the '&' of the added "&lt;" and "&gt;" would be escaped again.
QByteArray escapedText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return t.toUtf8();
}

QByteArray element(const QByteArray &name, const QByteArray &text)
{
    return '<' + name + '>' + text + "</" + name + '>';
}

} // namespace

ChildTextEditor::ChildTextEditor(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    DecodedInput decoded;
    if (const std::optional<InputFault> fault = decodeAndCheck(m_bytes, decoded)) {
        m_reason = fault->reason;
        return;
    }
    if (decoded.form() == DecodedInput::Form::Utf16) {
        m_reason = QStringLiteral("the file is UTF-16");
        return;
    }
    const QByteArrayView utf8(decoded.utf8());
    // The scan is given the bytes after a UTF-8 byte-order mark, so every scan offset is shifted
    // back by start before fileOffset maps it into the file.
    const qsizetype start = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    scan::RootLayout layout;
    if (scan::scan(utf8.sliced(start), &layout).verdict != scan::Verdict::WellFormed) {
        m_reason = QStringLiteral("the file has a document type declaration, or names with colons or beyond ASCII");
        return;
    }
    if (layout.rootClose < 0) {
        m_reason = QStringLiteral("the root element is empty");
        return;
    }
    const auto at = [&](qsizetype offset) { return qsizetype(decoded.fileOffset(start + offset)); };
    for (const scan::ChildSpan &c : layout.children) {
        const QByteArray name = c.name.toByteArray();
        // A repeated name keeps only its first span, which is the child withTexts edits.
        if (!m_children.contains(name))
            m_children.insert(name, Span{at(c.start), at(c.contentStart), at(c.contentEnd), at(c.end), c.empty});
    }
    // Children added later are inserted at this offset, the first byte of the root's end tag.
    m_rootClose = at(layout.rootClose);
}

QByteArray ChildTextEditor::withTexts(const QList<std::pair<QByteArray, QString>> &texts) const
{
    if (!ok())
        return {};
    struct Edit
    {
        qsizetype from, to;
        QByteArray with;
    };
    QList<Edit> edits;
    QByteArray appended;
    for (const auto &[name, value] : texts) {
        const QByteArray text = escapedText(value);
        const auto it = m_children.constFind(name);
        if (it == m_children.cend())
            appended += element(name, text);
        else if (it->empty)
            edits.append({it->start, it->end, element(name, text)});
        else
            edits.append({it->contentStart, it->contentEnd, text});
    }
    // This is a zero-length edit, from m_rootClose to m_rootClose, so the new children are
    // inserted before the end tag without removing anything.
    if (!appended.isEmpty())
        edits.append({m_rootClose, m_rootClose, appended});
    // From the end backwards, so that each edit leaves the offsets before it.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.from > b.from; });
    QByteArray out = m_bytes;
    for (const Edit &e : edits)
        out.replace(e.from, e.to - e.from, e.with);
    return out;
}

} // namespace xml
