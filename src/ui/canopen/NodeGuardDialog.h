#pragma once

#include "ui/canopen/CanopenEditor.h"

// Node guarding editor (step 6): guarded nodes with guard time and life time factor, in NodeGuard.xml.
class TFNodeGuard : public CanopenEditor
{
    Q_OBJECT
public:
    TFNodeGuard(TextSource tablePath, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
};
