/*
 * Checks a UTF-8 buffer for XML well-formedness in one forward pass, with a single byte cursor
 * m_i. run() chains the declaration, the misc items before the root, the root element and the misc
 * items after it. Each step advances the cursor. On a stop it records Fault with a reason, or
 * Unsure, plus the offset in m_result, and returns false so the chain short-circuits. Nesting is
 * tracked on the explicit stack m_open of tag names (views into the input) rather than by
 * recursion. When a RootLayout is passed, childStarts and elementEnds use the stack depth to
 * record the spans of the root's direct children, whose names also point into the caller's bytes.
 */
#include "core/base/XmlScan.h"

#include <cstring>
#include <vector>

namespace xml::scan {
namespace {

// The four whitespace bytes XML allows. skipSpace, character() and the declaration parser all rely
// on this same set.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Covers only an ASCII subset of the name rules; colons and non-ASCII bytes are routed to Unsure
// by name() rather than judged here.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The XML 1.0 Char ranges. They are used only to check the code point of a numeric character
// reference.
bool isXmlChar(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Every step returns false when the scan stops (fault or unsure); `result`
// says which.
class Scanner
{
public:
    // Keeps a raw pointer and size, so the bytes must stay alive for the scan and for any spans
    // written to the layout.
    Scanner(QByteArrayView text, RootLayout *layout)
        : m_p(text.data())
        , m_n(text.size())
        , m_layout(layout)
    {
    }

    // misc(true) returns true only at the end of the input, so on success the offset equals the
    // buffer size and the verdict keeps its default of WellFormed.
    Result run()
    {
        if (declaration() && misc(false) && element() && misc(true))
            m_result.offset = m_i;
        return m_result;
    }

private:
    // Yields '\0' past the end, so lookahead comparisons simply fail without bounds checks; a real
    // NUL byte in the input is rejected by character() anyway.
    char at(qsizetype k) const { return m_i + k < m_n ? m_p[m_i + k] : '\0'; }
    // Compares only when enough bytes remain, so a prefix of the marker at the very end does not
    // match.
    bool ahead(QByteArrayView s) const
    {
        return m_n - m_i >= s.size() && std::memcmp(m_p + m_i, s.data(), size_t(s.size())) == 0;
    }
    bool atEnd() const { return m_i >= m_n; }

    // Returns false so callers can write return fail(...) and unwind the whole step chain.
    bool fail(const char *reason)
    {
        m_result.verdict = Verdict::Fault;
        m_result.offset = m_i;
        m_result.reason = QString::fromLatin1(reason);
        return false;
    }
    // Leaves reason empty: Unsure means the full checker must decide, not that the document is
    // wrong.
    bool unsure()
    {
        m_result.verdict = Verdict::Unsure;
        m_result.offset = m_i;
        return false;
    }

    // Reports whether anything was consumed, for places where a space is required: between
    // attributes, after a PI target and before declaration keys.
    bool skipSpace()
    {
        const qsizetype from = m_i;
        while (m_i < m_n && isSpace(m_p[m_i]))
            ++m_i;
        return m_i > from;
    }

    // One character of text (valid UTF-8 is given).
    bool character()
    {
        // ASCII bytes below 0x20 other than tab, CR and LF are not XML characters. Space itself is
        // 0x20 and passes.
        const quint8 b = quint8(m_p[m_i]);
        if (b < 0x80) {
            if (b < 0x20 && !isSpace(char(b)))
                return fail("character not allowed in XML");
            ++m_i;
            return true;
        }
        // With valid UTF-8, EF BF BE and EF BF BF (U+FFFE, U+FFFF) are the only three-byte forms
        // outside the Char ranges, so they are the only multi-byte sequences rejected.
        if (b == 0xEF && quint8(at(1)) == 0xBF && (quint8(at(2)) == 0xBE || quint8(at(2)) == 0xBF))
            return fail("character not allowed in XML");
        // Sequence length comes from the lead byte alone, e.g. 0xC3 gives 2 bytes, 0xE2 gives 3
        // and 0xF0 gives 4; continuation bytes are not re-checked.
        m_i += b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        return true;
    }

    // Skips printable ASCII up to the next byte that needs a closer look:
    // `a`, `b` or `c`, markup, a control character or a multi-byte sequence.
    void skipPlain(char a, char b, char c)
    {
        // Tab, CR and LF are below 0x20, so they also stop the loop and go through character();
        // DEL (0x7F) is skipped as plain.
        while (m_i < m_n) {
            const char ch = m_p[m_i];
            if (quint8(ch) < 0x20 || quint8(ch) >= 0x80 || ch == a || ch == b || ch == c)
                return;
            ++m_i;
        }
    }

    // An ASCII name without colon; anything else is left to the full checker.
    bool name(QByteArrayView &out)
    {
        const qsizetype from = m_i;
        if (atEnd())
            return fail("premature end of document");
        // A colon or non-ASCII byte at the start of a name needs namespace or full Name rules, so
        // the scan gives up as Unsure instead of faulting.
        if (quint8(m_p[m_i]) >= 0x80 || m_p[m_i] == ':')
            return unsure();
        if (!isNameStart(m_p[m_i]))
            return fail("name expected");
        while (m_i < m_n && isNameChar(m_p[m_i]))
            ++m_i;
        // The name also stops being handled when it is followed directly by such a byte. For "a:b"
        // the cursor reads "a", sees ':' and returns Unsure, not a shorter name.
        if (m_i < m_n && (quint8(m_p[m_i]) >= 0x80 || m_p[m_i] == ':'))
            return unsure();
        out = QByteArrayView(m_p + from, m_i - from);
        return true;
    }

    bool reference()
    {
        ++m_i; // '&'
        if (at(0) == '#') {
            // Only a lowercase x marks hex. In "&#X41;" the 'X' is not a digit, so the reference
            // fails.
            const bool hex = at(1) == 'x';
            m_i += hex ? 2 : 1;
            quint32 value = 0;
            qsizetype digits = 0;
            for (; !atEnd() && m_p[m_i] != ';'; ++m_i, ++digits) {
                const char c = m_p[m_i];
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                if (d < 0)
                    return fail("invalid character reference");
                // Saturating at 0x110000 keeps long digit runs from overflowing: 0x110000 * 16 +
                // 15 still fits in 32 bits, and the result stays outside isXmlChar.
                value = qMin<quint32>(value * (hex ? 16 : 10) + quint32(d), 0x110000);
            }
            // Rejects a missing ';', an empty "&#;" and code points outside Char. For example,
            // "&#0;" gives 0 and fails, while "&#x41;" gives 0x41 and passes.
            if (atEnd() || digits == 0 || !isXmlChar(value))
                return fail("invalid character reference");
            ++m_i;
            return true;
        }
        QByteArrayView entity;
        if (!name(entity))
            return false;
        if (at(0) != ';')
            return fail("';' expected after an entity reference");
        // Only the five predefined entities are known, since any declared ones would come from a
        // DOCTYPE, which already stops the scan as Unsure.
        if (entity != "lt" && entity != "gt" && entity != "amp" && entity != "apos" && entity != "quot")
            return fail("entity not declared");
        ++m_i;
        return true;
    }

    bool attributeValue()
    {
        const char quote = at(0);
        if (quote != '"' && quote != '\'')
            return fail("quoted attribute value expected");
        ++m_i;
        // skipPlain does not stop at the other quote character, so "it's" inside double quotes
        // passes straight through; tab, CR, LF and multi-byte bytes go through character().
        for (skipPlain(quote, '<', '&'); !atEnd() && m_p[m_i] != quote; skipPlain(quote, '<', '&')) {
            if (m_p[m_i] == '<')
                return fail("'<' not allowed in an attribute value");
            if (m_p[m_i] == '&' ? !reference() : !character())
                return false;
        }
        if (atEnd())
            return fail("premature end of document");
        ++m_i;
        return true;
    }

    bool comment()
    {
        m_i += 4; // "<!--"
        while (!atEnd()) {
            // "--" must be the start of the closing "-->". Inside a comment, "a--b" is a fault.
            if (ahead("--")) {
                if (at(2) != '>')
                    return fail("'--' not allowed in a comment");
                m_i += 3;
                return true;
            }
            if (!character())
                return false;
        }
        return fail("premature end of document");
    }

    bool instruction(bool inner)
    {
        m_i += 2; // "<?"
        QByteArrayView target;
        if (!name(target))
            return false;
        // Any case of "xml" is reserved. A well-formed declaration has already been consumed by
        // declaration(), so a second one, or one later on, is a fault here.
        if (target.compare("xml", Qt::CaseInsensitive) == 0)
            return fail("XML declaration not at start of document");
        // A space is required after the target unless "?>" follows directly, as in "<?pi?>".
        if (!ahead("?>") && !skipSpace())
            return fail("space expected after the target of a processing instruction");
        while (!atEnd() && !ahead("?>"))
            if (!character())
                return false;
        if (atEnd())
            return fail("premature end of document");
        m_i += 2;
        // Sticky across calls, so the result tells whether any PI appeared inside the root.
        m_result.innerInstruction = m_result.innerInstruction || inner;
        return true;
    }

    bool cdata()
    {
        m_i += 9; // "<![CDATA["
        // CDATA content is only checked for allowed characters; markup inside it is not parsed.
        while (!atEnd() && !ahead("]]>"))
            if (!character())
                return false;
        if (atEnd())
            return fail("premature end of document");
        m_i += 3;
        return true;
    }

    // Spaces, comments and processing instructions before or after the root.
    bool misc(bool afterRoot)
    {
        for (;;) {
            skipSpace();
            if (atEnd())
                return afterRoot || fail("premature end of document: no root element");
            if (ahead("<!--")) {
                if (!comment())
                    return false;
            } else if (ahead("<?")) {
                if (!instruction(false))
                    return false;
            } else if (ahead("<!DOCTYPE")) {
                // A DOCTYPE may declare entities and defaults this scanner does not model.
                return unsure();
            } else if (!afterRoot && at(0) == '<') {
                return true;
            } else {
                return fail("extra content at end of document");
            }
        }
    }

    // <?xml version="1.0" (encoding="...")? (standalone="yes|no")? ?>, or
    // nothing; anything more unusual is left to the full checker.
    bool declaration()
    {
        // "<?xmlfoo" is not a declaration. It falls through to misc(), where instruction() accepts
        // it as an ordinary PI.
        if (!ahead("<?xml") || !isSpace(at(5)))
            return true;
        m_i += 5;
        bool first = true;
        QByteArrayView last;
        for (;;) {
            const bool space = skipSpace();
            if (ahead("?>")) {
                m_i += 2;
                // "<?xml ?>" with no pseudo-attributes is left to the full checker.
                return !first || unsure();
            }
            QByteArrayView key;
            // Each key needs a preceding space, so version="1.0"encoding=... stops as Unsure.
            if (!space || !name(key))
                return unsure();
            skipSpace();
            if (at(0) != '=')
                return unsure();
            ++m_i;
            skipSpace();
            const char quote = at(0);
            if (quote != '"' && quote != '\'')
                return unsure();
            const qsizetype from = ++m_i;
            while (!atEnd() && m_p[m_i] != quote)
                ++m_i;
            if (atEnd())
                return unsure();
            const QByteArrayView value(m_p + from, m_i - from);
            ++m_i;
            // Enforces the order version, then optional encoding, then optional standalone. For
            // example, version="1.0" standalone="yes" is known, while version='1.1' or encoding
            // after standalone returns Unsure.
            const bool known = (first && key == "version" && value == "1.0")
                            || (!first && key == "encoding" && last == "version" && !value.isEmpty())
                            || (!first && key == "standalone" && last != "standalone"
                                && (value == "yes" || value == "no"));
            if (!known)
                return unsure();
            first = false;
            last = key;
        }
    }

    // A child of the root begins (the tag at `from` ends before m_i).
    void childStarts(QByteArrayView tag, qsizetype from, bool empty)
    {
        // A size of 1 means only the root is open, so this tag is a direct child; the root's own
        // tag (stack empty) is not recorded. All three offsets start at m_i, which is already
        // right for an empty-element tag.
        if (m_layout && m_open.size() == 1)
            m_layout->children.push_back(ChildSpan{tag, from, m_i, m_i, m_i, empty});
    }

    // An end tag from `from` to m_i closed an element.
    void elementEnds(qsizetype from)
    {
        if (!m_layout)
            return;
        // Called after the pop, so size 1 means a child of the root just closed; the back() entry
        // is that child, pushed by childStarts. Only non-empty children reach here.
        if (m_open.size() == 1) {
            m_layout->children.back().contentEnd = from;
            m_layout->children.back().end = m_i;
        } else if (m_open.empty()) {
            m_layout->rootClose = from;
        }
    }

    bool startTag()
    {
        const qsizetype from = m_i;
        ++m_i; // '<'
        QByteArrayView tag;
        if (!name(tag))
            return false;
        // Attribute names are tracked per tag, only to detect duplicates.
        m_attributes.clear();
        for (;;) {
            const bool space = skipSpace();
            if (ahead("/>")) {
                m_i += 2;
                childStarts(tag, from, true);
                return true;
            }
            if (at(0) == '>') {
                ++m_i;
                childStarts(tag, from, false);
                m_open.push_back(tag);
                return true;
            }
            if (atEnd())
                return fail("premature end of document");
            if (!space)
                return fail("space, '>' or '/>' expected in a start tag");
            // Names starting with xmlns (checked below) stop the scan as Unsure because namespace
            // declarations need the full checker.
            QByteArrayView attribute;
            if (!name(attribute))
                return false;
            // Compared in place: rows carry a dozen attributes or more, and
            // Qt's general comparisons cost a call each.
            if (attribute.size() >= 5 && std::memcmp(attribute.data(), "xmlns", 5) == 0)
                return unsure();
            // Duplicates are found by byte comparison against every earlier name of this tag.
            for (const QByteArrayView &seen : m_attributes)
                if (seen.size() == attribute.size()
                    && std::memcmp(seen.data(), attribute.data(), size_t(seen.size())) == 0)
                    return fail("attribute redefined");
            m_attributes.push_back(attribute);
            skipSpace();
            if (at(0) != '=')
                return fail("'=' expected after an attribute name");
            ++m_i;
            skipSpace();
            if (!attributeValue())
                return false;
        }
    }

    bool endTag()
    {
        const qsizetype from = m_i;
        m_i += 2; // "</"
        QByteArrayView tag;
        if (!name(tag))
            return false;
        // element() calls endTag only while m_open is non-empty, so back() is valid here.
        if (tag != m_open.back())
            return fail("end tag does not match the start tag");
        skipSpace();
        if (at(0) != '>')
            return fail("'>' expected");
        ++m_i;
        m_open.pop_back();
        elementEnds(from);
        return true;
    }

    // The root element and everything in it, without recursion.
    bool element()
    {
        if (!startTag())
            return false;
        // The loop ends exactly when the root's end tag pops the last name.
        while (!m_open.empty()) {
            if (atEnd())
                return fail("premature end of document");
            const char c = m_p[m_i];
            bool ok = true;
            if (c == '<') {
                if (at(1) == '/')
                    ok = endTag();
                else if (ahead("<!--"))
                    ok = comment();
                else if (ahead("<![CDATA["))
                    ok = cdata();
                else if (at(1) == '?')
                    ok = instruction(true);
                else if (at(1) == '!')
                    ok = fail("unexpected '<!'");
                else
                    ok = startTag();
            } else if (c == '&') {
                ok = reference();
            } else if (c == ']' && ahead("]]>")) {
                ok = fail("']]>' not allowed in content");
            } else {
                ok = character();
            }
            if (!ok)
                return false;
            // ']' stops the plain skip so that "]]>" in text can be caught above.
            if (!m_open.empty()) // after the root, misc() looks at what follows
                skipPlain('<', '&', ']');
        }
        return true;
    }

    // m_p and m_n describe the input; m_i is the only cursor, shared by every step.
    const char *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
    RootLayout *m_layout;
    Result m_result;
    // Views into the input: names of the open elements, root first.
    std::vector<QByteArrayView> m_open;
    std::vector<QByteArrayView> m_attributes;
};

} // namespace

// A fresh Scanner per call, so no state carries over between scans.
Result scan(QByteArrayView utf8, RootLayout *layout)
{
    return Scanner(utf8, layout).run();
}

} // namespace xml::scan
