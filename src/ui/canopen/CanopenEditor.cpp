/*
 * Adds EDS import to the table editor. The action exists only when an import mode was given.
 * addFromEds runs the import dialog, appends its rows, and lists the refused ones in a warning.
 */
#include "ui/canopen/CanopenEditor.h"

#include "core/base/Prompter.h"
#include "core/lang/StringTable.h"

CanopenEditor::CanopenEditor(const TableSchema &schema, std::optional<EdsImportMode> edsImport, TextSource tablePath,
                             const StringTable &strings, Prompter &prompter, QWidget *parent)
    : TableEditorDialog(schema, std::move(tablePath), strings, prompter, parent)
    , m_edsImport(edsImport)
{
    if (m_edsImport)
        m_addFromEds = addEditorAction(QStringLiteral("Btn_AddFromEds"), QStringLiteral("Act_AddFromEds"),
                                       Str::AddFromEds, [this] { addFromEds(); });
}

void CanopenEditor::addFromEds()
{
    if (!m_edsImport)
        return;
    EdsImportDialog dialog(*m_edsImport, table().schema(), projectFolder(), m_strings, m_prompter, this);
    // Runs before exec, so the first free addresses also count rows not yet saved.
    dialog.takeAddressesInUse(table());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList refused = dialog.plan().refused;
    appendImportedRows(dialog.plan().rows, refused);
    if (!refused.isEmpty())
        m_prompter.warning(m_strings.text(Str::EdsNotAdded) + QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
}
