#pragma once

// What the table targets ask of a table file's saver: the saved document
// holds, list by list, exactly the table's content rows (read back with the
// XML reader, not into a second table).
#include "core/base/Xml.h"
#include "core/tables/TableFile.h"

#include <cstring>

namespace fuzzcheck {

inline bool savedAsLoaded(const TableFile &table, const QByteArray &saved)
{
    pugi::xml_document doc;
    xml::parse(doc, saved, QStringLiteral("saved")); // our own output must always read
    const pugi::xml_node root = xml::root(doc);
    for (int li = 0; li < table.gridCount(); ++li) {
        const ListSpec &list = table.schema().lists.at(li);
        const pugi::xml_node parent = list.element ? xml::child(root, list.element) : root;
        const GridModel &grid = table.grid(li);
        int row = 0;
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            if (list.rowElement && std::strcmp(n.name(), list.rowElement) != 0)
                return false;
            if (++row > table.contentRows(li))
                return false;
            for (int c = 1; c < list.columns.size(); ++c)
                if (xml::attribute(n, list.columns.at(c).attribute).value_or(QString()) != grid.text(row, c))
                    return false;
        }
        if (row != table.contentRows(li))
            return false;
    }
    return true;
}

} // namespace fuzzcheck
