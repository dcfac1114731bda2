#pragma once

#include "ui/canopen/EdsImportDialog.h"
#include "ui/tables/TableEditorDialog.h"

#include <optional>

// The shared grid editor as the CANopen steps use it: where the table can
// take rows from a device's EDS, it offers "Add from EDS..." as a footer
// button and in each grid's context menu.
class CanopenEditor : public TableEditorDialog
{
    Q_OBJECT
public:
    CanopenEditor(const TableSchema &schema, std::optional<EdsImportMode> edsImport, TextSource tablePath,
                  const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);

    // What "Add from EDS..." takes; none: the editor does not offer it.
    std::optional<EdsImportMode> edsImport() const { return m_edsImport; }
    QPushButton *addFromEdsButton() const { return m_addFromEds; }

public slots:
    // The import dialog, then its rows into the grids.
    void addFromEds();

private:
    std::optional<EdsImportMode> m_edsImport;
    QPushButton *m_addFromEds = nullptr;
};
