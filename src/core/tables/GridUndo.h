#pragma once

#include "core/tables/GridModel.h"

#include <QList>
#include <QObject>
#include <QPointer>

// Undo and redo for grids. A stack is attached to one or more GridModels;
// from then on every change of data cells made through a model's setters
// (typing, paste, row buttons, imports, any later feature) is recorded
// without the caller doing anything. Each setter call is one step unless it
// runs inside a GridStep, which makes everything it encloses one step, also
// across several grids. A step keeps the cells before and after (the rows
// are shared between snapshots, so a step costs little). Column 0, the row
// number, is not recorded; owners derive it again from the data.
class GridUndoStack : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultLimit = 500;

    explicit GridUndoStack(QObject *parent = nullptr, int limit = kDefaultLimit);
    ~GridUndoStack() override;

    // Records the changes of `grid` from now on (until the stack is gone).
    void attach(GridModel &grid);

    // Everything recorded is forgotten (a new opening of an editor).
    void clear();

    bool canUndo() const { return !m_done.isEmpty(); }
    bool canRedo() const { return !m_undone.isEmpty(); }
    int undoCount() const { return int(m_done.size()); }
    int redoCount() const { return int(m_undone.size()); }

    // Where a step changed cells: the first grid it touched, the first
    // changed row and data column there. grid is nullptr when nothing was
    // undone or redone.
    struct Place
    {
        GridModel *grid = nullptr;
        int row = 0;
        int column = 0;
    };
    Place undo();
    Place redo();

    // Groups the changes until the matching endStep() into one step. Calls
    // nest; the outermost pair decides. Prefer GridStep.
    void beginStep();
    void endStep();

    // Called by GridModel around every recorded change.
    void gridWillChange(GridModel &grid);
    void gridDidChange(GridModel &grid);

signals:
    // After a step was recorded, undone or redone, or the stack cleared.
    void changed();
    // After undo() or redo() changed cells.
    void restored(GridModel *grid, int row, int column);

private:
    struct GridChange
    {
        QPointer<GridModel> grid;
        GridModel::Cells before;
        GridModel::Cells after;
    };
    struct Step
    {
        QList<GridChange> changes;
        Place place;
    };

    void closeOpenStep();
    Place apply(const Step &step, bool forward);

    int m_limit;
    int m_depth = 0;          // open beginStep() calls
    bool m_open = false;      // a step is collecting changes
    bool m_restoring = false; // undo() or redo() is writing cells
    Step m_current;
    QList<Step> m_done;
    QList<Step> m_undone;
    QList<QPointer<GridModel>> m_attached;
};

// Makes the changes made while it lives one undo step of the grid's stack
// (nothing when the grid has none).
class GridStep
{
public:
    explicit GridStep(const GridModel &grid);
    ~GridStep();
    GridStep(const GridStep &) = delete;
    GridStep &operator=(const GridStep &) = delete;

private:
    QPointer<GridUndoStack> m_stack;
};
