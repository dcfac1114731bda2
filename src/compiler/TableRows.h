#pragma once

#include "common/WholeNumber.h"
#include "common/Xml.h"
#include "compiler/CompileError.h"

#include <QFileInfo>
#include <cstring>
#include <span>

namespace compiler::rows {

// The attributes of one row of a table file, with the row's place for error
// texts (row numbers count from 1).
class Row
{
public:
    Row(pugi::xml_node node, const QString &file, const QString &list, int number)
        : m_node(node), m_file(file), m_list(list), m_number(number)
    {
    }

    std::optional<QString> text(const char *name) const { return xml::attribute(m_node, name); }

    // A required number: a missing attribute or one that is not a whole
    // number stops the compile.
    qint32 required(const char *name) const
    {
        const std::optional<QString> t = text(name);
        if (t) {
            if (const std::optional<qint32> v = readWholeNumber(*t))
                return *v;
        }
        throw ConversionError(m_file, m_list, m_number, QString::fromLatin1(name), t);
    }

    // An optional number: nullopt when missing or not a whole number.
    std::optional<qint32> number(const char *name) const
    {
        const std::optional<QString> t = text(name);
        return t ? readWholeNumber(*t) : std::nullopt;
    }

    // True when the attribute's text is exactly "Y".
    bool isY(const char *name) const
    {
        const std::optional<QString> t = text(name);
        return t && *t == QLatin1String("Y");
    }

    // True when the attribute's text, upper-cased, is "Y".
    bool isYAnyCase(const char *name) const
    {
        const std::optional<QString> t = text(name);
        return t && t->toUpper() == QLatin1String("Y");
    }

private:
    pugi::xml_node m_node;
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

// Loads `path` into `doc` when the file exists; false when it does not.
inline bool loadIfPresent(pugi::xml_document &doc, const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    xml::load(doc, path);
    return true;
}

} // namespace compiler::rows
