#pragma once

#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QTableWidget>

// The Try window's measures, shared by the window and its pages.
namespace trylayout {

inline constexpr int kClientWidth = 1010;
inline constexpr int kClientHeight = 700;
inline constexpr int kMargin = 8;
inline constexpr int kPageWidth = kClientWidth - 2 * kMargin;
inline constexpr int kInner = 6; // margin inside a page

// A value that changed since the last read stands out in this colour.
inline QColor changedColour()
{
    return QColor(255, 214, 102);
}

// A list of rows: one row selected, fixed row height, no row numbers, the
// last column to the edge.
inline QTableWidget *newGrid(QWidget *parent, const QString &name, int columns)
{
    auto *t = new QTableWidget(0, columns, parent);
    t->setObjectName(name);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setWordWrap(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

} // namespace trylayout
