#pragma once

#include "core/tables/TableSchema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The tables of a project, listed once. Each schema carries its identity
// (id, file name, captions, the names of its lists); whatever walks the
// project's tables - the project's file paths, the project check, the
// command line's lists, the overview - walks this list.
namespace projecttables {

// Every table, in the order of the main window's steps (the id's order).
const QList<const TableSchema *> &all();

// The schema of table `id`.
const TableSchema &schema(TableId id);

// The schema whose file name is the file name of `path` (case-sensitive),
// or nullptr.
const TableSchema *forFile(const QString &path);

// One list of a table, by the name the command line gives it.
struct NamedList
{
    const TableSchema *schema = nullptr;
    int list = 0;
};

// The list called `name` ("pdo-receive"), or nothing.
std::optional<NamedList> findList(QStringView name);

// The names of every list, in table and list order.
QStringList listNames();

} // namespace projecttables
