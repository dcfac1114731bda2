/*
 * Records undo steps for grids as before/after snapshots of their cells. A grid calls
 * gridWillChange before each change and gridDidChange after it. The first call in a step snapshots
 * that grid once. The step closes when the change ends outside any beginStep/endStep nesting, and
 * only grids whose data really differ are kept. undo and redo move steps between the done and
 * undone lists and write snapshots back with m_restoring set, so those writes are not recorded
 * again.
 */
#include "core/tables/GridUndo.h"

namespace {

// Compares data columns only and skips column 0; lists sharing one storage are equal without
// walking the cells.
bool sameRow(const QStringList &a, const QStringList &b)
{
    if (a.constData() == b.constData())
        return true;
    for (qsizetype c = 1; c < a.size() && c < b.size(); ++c)
        if (a.at(c) != b.at(c))
            return false;
    return a.size() == b.size();
}

// The first row and data column where two snapshots of a grid differ
// (rows and columns from 1); row 0 when they hold the same data.
std::pair<int, int> firstDifference(const GridModel::Cells &a, const GridModel::Cells &b)
{
    // A different row count is placed at row 1, column 1; snapshots sharing one storage count as
    // unchanged (row 0).
    if (a.constData() == b.constData() || a.size() != b.size())
        return {a.size() != b.size() ? 1 : 0, 1};
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (sameRow(a.at(r), b.at(r)))
            continue;
        // Example: rows first differ at index 2, column 3, giving {3, 3}. If every cell present
        // matches but the row lengths differ, column 1 is reported.
        for (qsizetype c = 1; c < a.at(r).size(); ++c)
            if (a.at(r).value(c) != b.at(r).value(c))
                return {int(r) + 1, int(c)};
        return {int(r) + 1, 1};
    }
    return {0, 0};
}

} // namespace

GridUndoStack::GridUndoStack(QObject *parent, int limit)
    : QObject(parent)
    , m_limit(qMax(1, limit))
{
}

GridUndoStack::~GridUndoStack()
{
    // Only grids still alive and still pointing at this stack are detached; a grid since attached
    // elsewhere keeps its stack.
    for (const QPointer<GridModel> &g : std::as_const(m_attached))
        if (g && g->undoStack() == this)
            g->setUndoStack(nullptr);
}

void GridUndoStack::attach(GridModel &grid)
{
    grid.setUndoStack(this);
    m_attached.append(&grid);
}

void GridUndoStack::clear()
{
    m_done.clear();
    m_undone.clear();
    emit changed();
}

void GridUndoStack::beginStep()
{
    ++m_depth;
}

void GridUndoStack::endStep()
{
    // An unmatched endStep is ignored, so the depth never drops below zero.
    if (m_depth == 0)
        return;
    if (--m_depth == 0 && m_open)
        closeOpenStep();
}

void GridUndoStack::gridWillChange(GridModel &grid)
{
    if (m_restoring)
        return;
    m_open = true;
    // Only the first snapshot per grid in a step is taken, so "before" is the grid as the step
    // began.
    for (const GridChange &c : std::as_const(m_current.changes))
        if (c.grid == &grid)
            return;
    m_current.changes.append(GridChange{&grid, grid.cells(), {}});
}

void GridUndoStack::gridDidChange(GridModel &)
{
    if (m_restoring || m_depth > 0 || !m_open)
        return;
    closeOpenStep();
}

void GridUndoStack::closeOpenStep()
{
    // m_current is emptied even when nothing is kept, so the next change starts a fresh step.
    Step step = std::move(m_current);
    m_current = Step{};
    m_open = false;
    QList<GridChange> kept;
    for (GridChange &c : step.changes) {
        // A grid destroyed since its snapshot drops out of the step.
        if (!c.grid)
            continue;
        c.after = c.grid->cells();
        const auto [row, column] = firstDifference(c.before, c.after);
        if (row == 0)
            continue; // the setters ran but left the data as it was
        if (!step.place.grid)
            step.place = Place{c.grid, row, column};
        kept.append(std::move(c));
    }
    // A step with no real difference is not recorded, leaves redo untouched and emits nothing.
    if (kept.isEmpty())
        return;
    step.changes = std::move(kept);
    m_done.append(std::move(step));
    while (m_done.size() > m_limit)
        m_done.removeFirst();
    // A new step makes undone steps unreachable, so redo is emptied.
    m_undone.clear();
    emit changed();
}

GridUndoStack::Place GridUndoStack::apply(const Step &step, bool forward)
{
    m_restoring = true;
    for (const GridChange &c : step.changes)
        if (c.grid)
            c.grid->restoreCells(forward ? c.after : c.before);
    m_restoring = false;
    return step.place;
}

GridUndoStack::Place GridUndoStack::undo()
{
    // Refused while a step is collecting changes; the empty Place tells the caller nothing
    // happened.
    if (m_done.isEmpty() || m_open || m_depth > 0)
        return {};
    Step step = m_done.takeLast();
    const Place place = apply(step, false);
    m_undone.append(std::move(step));
    emit changed();
    if (place.grid)
        emit restored(place.grid, place.row, place.column);
    return place;
}

GridUndoStack::Place GridUndoStack::redo()
{
    if (m_undone.isEmpty() || m_open || m_depth > 0)
        return {};
    Step step = m_undone.takeLast();
    const Place place = apply(step, true);
    m_done.append(std::move(step));
    emit changed();
    if (place.grid)
        emit restored(place.grid, place.row, place.column);
    return place;
}

GridStep::GridStep(const GridModel &grid)
    : m_stack(grid.undoStack())
{
    // Without a stack this guard does nothing; the guarded pointer also skips endStep when the
    // stack is destroyed first.
    if (m_stack)
        m_stack->beginStep();
}

GridStep::~GridStep()
{
    if (m_stack)
        m_stack->endStep();
}
