#pragma once

#include "ui/tables/TableEditorDialog.h"

class QPushButton;

// SNMP access editor (step 8): the objects SNMP managers read (and receive
// as traps) and write, in SNMP_Trap.xml. The shared grid editor plus the
// running numbers of the enabled rows, Copy Row / Paste Row and the SNMP
// check.
class TFSNMP_Trap_Access : public TableEditorDialog
{
    Q_OBJECT
public:
    TFSNMP_Trap_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang() override;

    QPushButton *copyRowButton() const { return m_copyRow; }
    QPushButton *pasteRowButton() const { return m_pasteRow; }

public slots:
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();

protected:
    void afterLoad() override;

private:
    void Index_Row_Build(int list);

    QPushButton *m_copyRow = nullptr;
    QPushButton *m_pasteRow = nullptr;
    QStringList m_rowClipboard; // the row Copy Row took, kept between openings
    int m_copiedFrom = -1; // grid whose row is on the clipboard (-1: none)
    bool m_renumbering = false;
};
