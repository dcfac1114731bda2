#pragma once

#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"
#include "core/compiler/ByteWriter.h"
#include "core/compiler/CompileError.h"

#include <QFileInfo>
#include <QLatin1StringView>
#include <array>
#include <iterator>
#include <cstring>
#include <span>

namespace compiler::rows {

// Runs `use` on the text of an attribute value (UTF-8). Short ASCII texts,
// which is what the editors write, are widened on the stack; anything else
// goes through QString.
template<class Use>
auto withText(const char *utf8, Use use)
{
    char16_t buffer[64];
    std::size_t n = 0;
    for (; n < std::size(buffer) && utf8[n] != 0; ++n) {
        if (static_cast<unsigned char>(utf8[n]) >= 0x80)
            break;
        buffer[n] = char16_t(utf8[n]);
    }
    if (utf8[n] == 0)
        return use(QStringView(buffer, qsizetype(n)));
    const QString text = QString::fromUtf8(utf8);
    return use(QStringView(text));
}

// The attributes of one row of a table file, with the row's place for error
// texts (row numbers count from 1).
class Row
{
public:
    Row(pugi::xml_node node, const QString &file, const QString &list, int number)
        : m_node(node), m_hint(node.first_attribute()), m_file(file), m_list(list), m_number(number)
    {
    }

    bool has(const char *name) const { return bool(attr(name)); }

    // A required number: a missing attribute or one that is not a whole
    // number stops the compile.
    qint32 required(const char *name) const
    {
        const pugi::xml_attribute a = attr(name);
        if (a) {
            if (const std::optional<qint32> v = withText(a.value(), readWholeNumber))
                return *v;
            throw ConversionError(m_file, m_list, m_number, QString::fromLatin1(name), QString::fromUtf8(a.value()));
        }
        throw ConversionError(m_file, m_list, m_number, QString::fromLatin1(name), std::nullopt);
    }

    // An optional number: nullopt when missing or not a whole number.
    std::optional<qint32> number(const char *name) const
    {
        const pugi::xml_attribute a = attr(name);
        if (!a)
            return std::nullopt;
        return withText(a.value(), readWholeNumber);
    }

    // True when the attribute's text is exactly "Y".
    bool isY(const char *name) const { return std::strcmp(attr(name).value(), "Y") == 0; }

    // True when the attribute's text, upper-cased, is `upper`.
    bool upperEquals(const char *name, QLatin1StringView upper) const
    {
        const pugi::xml_attribute a = attr(name);
        if (!a)
            return false;
        return withText(a.value(), [upper](QStringView t) {
            if (t.size() != upper.size())
                return t.toString().toUpper() == upper; // a few letters upper-case to more than one
            for (qsizetype i = 0; i < t.size(); ++i) {
                const char16_t c = t[i].unicode();
                if (c >= 0x80)
                    return t.toString().toUpper() == upper;
                const char16_t u = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
                if (u != char16_t(upper[i].unicode()))
                    return false;
            }
            return true;
        });
    }

    // True when the attribute's text, upper-cased, is "Y".
    bool isYAnyCase(const char *name) const { return upperEquals(name, QLatin1StringView("Y")); }

    // The attribute's text into a fixed text field; a missing attribute
    // leaves the field zero.
    template<std::size_t N>
    void textField(const char *name, std::array<quint8, N> &field) const
    {
        withText(attr(name).value(), [&field](QStringView t) {
            setTextField(field, t);
            return 0;
        });
    }

    // Runs `use` on the attribute's text (empty when missing).
    template<class Use>
    auto withAttribute(const char *name, Use use) const
    {
        return withText(attr(name).value(), use);
    }

private:
    // Rows hold their attributes in column order and the readers ask for
    // them in about that order: each lookup starts after the last one found.
    pugi::xml_attribute attr(const char *name) const { return m_node.attribute(name, m_hint); }

    pugi::xml_node m_node;
    mutable pugi::xml_attribute m_hint;
    const QString &m_file;
    const QString &m_list;
    int m_number;
};

// The child elements of `parent` (all of them, or only those named
// `rowName`), in document order.
template<class Visit>
void forEachElement(pugi::xml_node parent, const char *rowName, Visit visit)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        if (rowName && std::strcmp(n.name(), rowName) != 0)
            continue;
        visit(n);
    }
}

// Fills table entries 0, 1, ... from the rows of `list` (every child
// element); rows past the table's end are counted, recorded in `dropped`
// and otherwise ignored. Returns the number of entries filled.
template<class Entry, class Fill>
quint32 readList(pugi::xml_node list, const QString &file, const QString &listName, std::span<Entry> table,
                 DroppedRowsList &dropped, Fill fill)
{
    int rows = 0;
    quint32 count = 0;
    forEachElement(list, nullptr, [&](pugi::xml_node n) {
        ++rows;
        if (count < table.size()) {
            fill(Row(n, file, listName, rows), table[count]);
            ++count;
        }
    });
    if (rows > int(table.size()))
        dropped.append({file, listName, int(table.size()), rows});
    return count;
}

} // namespace compiler::rows
