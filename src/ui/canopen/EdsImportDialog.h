#pragma once

#include "core/devfiles/EdsImport.h"
#include "core/tables/TableSchema.h"
#include "ui/widgets/BaseDialog.h"

#include <array>

class Prompter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class TableFile;
class StringTable;

// What "Add from EDS" takes from the device: objects for the SDO client's
// lists, or PDOs for the PDO lists.
enum class EdsImportMode { SdoClient, Pdo };

// "Add from EDS": the user picks a device's EDS and its node ID, ticks the
// objects (SDO client) or PDOs (PDO editor) to take and gives the first free
// byte address of each list's data area; on OK the dialog holds the rows to
// append (plan()). What the reader went past is shown above the list. The
// window is as tall as its screen allows (up to 900 px of client area).
class EdsImportDialog : public BaseDialog
{
    Q_OBJECT
public:
    // The mode and the OK and Cancel texts come from the editor's schema.
    // The first free addresses start after the last byte that the project's
    // saved files use in each list's data area.
    // The file dialog starts in the project folder `folder`.
    EdsImportDialog(EdsImportMode mode, const TableSchema &schema, const QString &folder, const StringTable &strings,
                    Prompter &prompter, QWidget *parent = nullptr);

    // The editor's own rows as they stand (saved or not) in place of its
    // saved file, for the first free addresses.
    void takeAddressesInUse(const TableFile &table);

    // Reads the EDS and lists its objects or PDOs; a file that cannot be
    // read is reported and leaves the list empty. True when it was read.
    bool loadFile(const QString &path);

    QLineEdit *fileEdit() const { return m_file; }
    QSpinBox *nodeIdBox() const { return m_node; }
    // The first free byte address of list 0 or 1 (its own data area).
    QSpinBox *firstAddressBox(int list) const { return m_address[size_t(list == 0 ? 0 : 1)]; }
    QLineEdit *filterEdit() const { return m_filter; }
    QTreeWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }
    QToolButton *warningsButton() const { return m_warningsButton; }
    QPlainTextEdit *warningsBox() const { return m_warnings; }

    // Ticks the entry whose Object column reads `object` (e.g. "0x6000:00").
    bool tick(const QString &object);

    // The rows to append, made on OK.
    const devfiles::ImportPlan &plan() const { return m_plan; }

    // Up to this many warnings are shown open; more are folded to their count.
    static constexpr int kOpenWarnings = 3;

public slots:
    void browse();
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList(bool keepTicks);
    void applyFilter();
    void showWarnings();
    void placeList();
    void loadTypedPath(bool entered);
    void setFirstFree();
    devfiles::ImportPlan makeSdoPlan();
    devfiles::ImportPlan makePdoPlan();

    EdsImportMode m_mode;
    QString m_folder;
    const StringTable &m_strings;
    Prompter &m_prompter;
    devfiles::EdsDevice m_device;
    QList<devfiles::DevicePdo> m_pdos;
    devfiles::ImportPlan m_plan;
    QString m_loadedPath;
    // Per list: the last byte its data area has in use elsewhere in the
    // project, and the last byte the editor's own rows use (-1: none).
    std::array<int, 2> m_lastElsewhere{-1, -1};
    std::array<int, 2> m_lastOwn{-1, -1};
    int m_listTop = 0;
    int m_height = 0; // of the client area, from the screen

    QLineEdit *m_file = nullptr;
    QSpinBox *m_node = nullptr;
    std::array<QSpinBox *, 2> m_address{};
    QLineEdit *m_filter = nullptr;
    QToolButton *m_warningsButton = nullptr;
    QPlainTextEdit *m_warnings = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};
