#pragma once

#include "core/devfiles/EdsImport.h"
#include "core/tables/TableSchema.h"
#include "ui/widgets/BaseDialog.h"

class Prompter;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class StringTable;

// What "Add from EDS" takes from the device: objects for the SDO client's
// lists, or PDOs for the PDO lists.
enum class EdsImportMode { SdoClient, Pdo };

// "Add from EDS": the user picks a device's EDS and its node ID, ticks the
// objects (SDO client) or PDOs (PDO editor) to take and gives the first free
// byte address; on OK the dialog holds the rows to append (plan()).
class EdsImportDialog : public BaseDialog
{
    Q_OBJECT
public:
    // The OK and Cancel texts come from the editor's schema; the file
    // dialog starts in `folder`.
    EdsImportDialog(EdsImportMode mode, const TableSchema &schema, const QString &folder, const StringTable &strings,
                    Prompter &prompter, QWidget *parent = nullptr);

    // Reads the EDS and lists its objects or PDOs; a file that cannot be
    // read is reported and leaves the list empty. True when it was read.
    bool loadFile(const QString &path);

    QLineEdit *fileEdit() const { return m_file; }
    QSpinBox *nodeIdBox() const { return m_node; }
    QSpinBox *firstAddressBox() const { return m_address; }
    QLineEdit *filterEdit() const { return m_filter; }
    QTreeWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

    // Ticks the entry whose Object column reads `object` (e.g. "0x6000:00").
    bool tick(const QString &object);

    // The rows to append, made on OK.
    const devfiles::ImportPlan &plan() const { return m_plan; }

public slots:
    void browse();
    void accept() override;

private:
    void fillList();
    void applyFilter();
    devfiles::ImportPlan makeSdoPlan();
    devfiles::ImportPlan makePdoPlan();

    EdsImportMode m_mode;
    QString m_folder;
    const StringTable &m_strings;
    Prompter &m_prompter;
    devfiles::EdsDevice m_device;
    QList<devfiles::DevicePdo> m_pdos;
    devfiles::ImportPlan m_plan;

    QLineEdit *m_file = nullptr;
    QSpinBox *m_node = nullptr;
    QSpinBox *m_address = nullptr;
    QLineEdit *m_filter = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};
