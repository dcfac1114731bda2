#pragma once

#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/TextSource.h"
#include "core/params/CommParams.h"

#include <array>

class Prompter;
class StringTable;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ScrollBody;

// Set Communication dialog (step 2): edits ParGen.xml of the active project.
// Loads the file on every showing, runs the checks on OK and then rewrites
// the file whole; Cancel writes nothing.
class TFParGen : public BaseDialog
{
    Q_OBJECT
public:
    // Fixed geometry of the dialog (client coordinates).
    static constexpr int kClientWidth = 312;
    static constexpr int kGroupLeft = 8;
    static constexpr int kGroupWidth = 296;
    static constexpr int kSnmpGroupTop = 70;
    static constexpr int kCollapsedHeight = 26;
    static constexpr int kCanopenExpandedHeight = 431;

    // `parGenPath` gives ParGen.xml of the active project.
    TFParGen(TextSource parGenPath, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang() override;

    // The values the controls hold, as OK would save them.
    params::CommParams values() const;
    // Fills the controls as a load does: the changed flag is not set.
    void setValues(const params::CommParams &values);

    // The area the window keeps within: by default (an empty rectangle) the
    // available area of the screen it is on. When the content is taller, it
    // scrolls between the header and the OK / Cancel row.
    void setFitArea(const QRect &area);
    bool isScrolling() const;

    bool isChanged() const { return Is_Change; }
    bool snmpExpanded() const { return GB_PROFINET_Visible; }
    bool canopenExpanded() const { return GB_CANopen_Visible; }

signals:
    // ParGen.xml was written.
    void saved();

public slots:
    // Escape: the same as the Cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Group;

    void buildSnmpGroup();
    void buildCanopenGroup();
    QLineEdit *addEdit(QWidget *parent, const QString &name, int left, int top, int width, int maxChars = 0);
    QLabel *addLabel(QWidget *parent, const QString &name, int left, int top);
    QComboBox *addList(QWidget *parent, const QString &name, int left, int top, int width);
    QCheckBox *addCheck(QWidget *parent, const QString &name, int left, int top);
    void addRevealAction(QLineEdit *edit);
    void setLimit(QLineEdit *edit, int maxChars);
    void markChanged();

    void FormShow();
    void Move_GroupBoxs();
    int GB_PROFINET_Pos_Obj();
    void setCollapsed(Group &group, bool collapsed);
    bool Controllo_Dati();
    void Btn_OK_Click();
    void Btn_Cancel_Click();
    void moveIntoScreen();
    QRect fitArea() const;

    TextSource m_parGenPath;
    const StringTable &m_strings;
    Prompter &m_prompter;

    bool Is_Change = false;
    bool GB_PROFINET_Visible = true;
    bool GB_CANopen_Visible = true;
    bool m_loading = false;
    // Set when ParGen.xml exists but could not be read: OK then asks before
    // the file is replaced.
    QString m_unreadableFile;

    struct Group
    {
        QGroupBox *box = nullptr;
        QWidget *content = nullptr; // every row; hidden while collapsed
        QToolButton *collapse = nullptr;
        QToolButton *expand = nullptr;
    };
    Group m_snmp;
    Group m_canopen;

    ScrollBody *m_scroll = nullptr;
    QRect m_fitArea; // empty: the screen's available area

    // SNMP group
    QLabel *L_IP = nullptr;
    QLabel *L_SM = nullptr;
    std::array<QLineEdit *, 4> E_IP{};
    std::array<QLineEdit *, 4> E_SM{};
    std::array<QLineEdit *, 4> E_GAT{};
    QCheckBox *CB_EN_GAT = nullptr;
    QLabel *L_NameSta = nullptr;
    QLineEdit *E_NameSta = nullptr;
    QLabel *L_Contact = nullptr;
    QLineEdit *E_Contact = nullptr;
    QLabel *L_Location = nullptr;
    QLineEdit *E_Location = nullptr;
    QLabel *L_Version = nullptr;
    QComboBox *CB_Version = nullptr;
    QLabel *L_User = nullptr;
    QLineEdit *E_User = nullptr;
    QLabel *L_Level = nullptr;
    QComboBox *CB_Level = nullptr;
    QLabel *L_Authority = nullptr;
    QLineEdit *E_Authority = nullptr;
    QLabel *L_AuthMode = nullptr;
    QComboBox *CB_AuthMode = nullptr;
    QLabel *L_Privacy = nullptr;
    QCheckBox *CB_Hex = nullptr;
    QLineEdit *E_Privacy = nullptr;
    QLabel *L_PrivMode = nullptr;
    QComboBox *CB_PrivMode = nullptr;
    QLabel *L_Port = nullptr;
    QLineEdit *E_Port = nullptr;
    QLabel *L_PortTrap = nullptr;
    QLineEdit *E_PortTrap = nullptr;

    // CANopen group
    QLabel *L_DevId = nullptr;
    QLineEdit *E_DevId = nullptr;
    QLabel *L_Baud = nullptr;
    QComboBox *CB_Baud = nullptr;
    QCheckBox *CB_SetOperational = nullptr;
    QCheckBox *CB_NetworkStart = nullptr;
    QLineEdit *E_Delay = nullptr;
    QLabel *L_SdoTimeOut = nullptr;
    QLineEdit *E_SdoTimeOut = nullptr;
    QCheckBox *CB_Sync = nullptr;
    QLineEdit *E_SyncTime = nullptr;
    QCheckBox *CB_Restart = nullptr;
    QCheckBox *CB_ResetData = nullptr;
    QCheckBox *CB_TSDO = nullptr;
    QLabel *L_TSDO_In = nullptr;
    QLineEdit *E_TSDO_In = nullptr;
    QLabel *L_TSDO_Out = nullptr;
    QLineEdit *E_TSDO_Out = nullptr;
    QLabel *L_HeartBeat = nullptr;
    QLineEdit *E_HeartBeat = nullptr;

    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QList<QAction *> m_revealActions;
    // The values the controls cannot show: the data-area sizes.
    QString m_inputSize;
    QString m_outputSize;
};
