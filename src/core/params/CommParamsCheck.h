#pragma once

#include "core/params/CommParams.h"

#include <QString>

class StringTable;

namespace params {

// Outcome of the checks on OK. `step` is the number (1 to 30) of the first
// check that failed, 0 when every check passed; `message` is that check's
// text from the string table and `field` the value it refused.
struct CheckResult
{
    int step = 0;
    Field field = Field::None;
    QString message;

    bool passed() const { return step == 0; }
};

inline constexpr int kCheckCount = 30;

// Runs the 30 checks of the communication parameters in their fixed order and
// stops at the first failure. Numbers are read with readWholeNumber, a text
// that is not a number counting as -1; pass phrases are measured without
// leading and trailing blanks and control characters. Independent of any
// window: the dialog and tessel-cli call it alike.
CheckResult check(const CommParams &values, const StringTable &strings);

} // namespace params
