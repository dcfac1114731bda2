#pragma once

// The small grid the grid tests share: text, check box, a hidden text column
// in the middle, a text column limited to 5 characters.

#include "core/tables/GridModel.h"

#include <memory>

namespace testsupport {

inline std::unique_ptr<GridModel> makeSmallGrid(int rows = 4)
{
    GridColumn number;
    GridColumn a;
    GridColumn check;
    check.kind = ColumnKind::CheckBox;
    GridColumn hidden;
    hidden.hidden = true;
    GridColumn limited;
    limited.maxLength = 5;
    return std::make_unique<GridModel>(rows, QList<GridColumn>{number, a, check, hidden, limited});
}

} // namespace testsupport
