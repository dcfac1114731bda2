#pragma once

#include "core/options/VersionCheck.h"
#include "core/project/Workspace.h"

#include <QHash>
#include <QWidget>
#include <QTimer>
#include <functional>

class Prompter;
class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class TFNewConf;
class TFOpenConf;
class TFAbout;
class TFParGen;
class TFBootTCP;
class TFSet_PDO_Access;
class TFSet_SDO_Client_Access;
class TFSet_SDO_Server_Access;
class TFOptions;
class TFSNMP_Trap_Access;
class TFReStart_Devices;
class TFNodeGuard;
class ProjectOverview;

// The main window: product identity, the active project, the ten steps and
// the three icon buttons. It runs the start-up sequence and owns the
// workspace state and every dialog.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 694;
    static constexpr int kFirstInterval = 60000;
    static constexpr int kLaterInterval = 7200000;

    // Runs the start-up sequence with `programFolder` as the program folder
    // and the languages of `shippedLanguageFolder` (if any) beside the user's,
    // then creates every dialog, hidden.
    MainWindow(Prompter &prompter, const QString &programFolder, const QString &shippedLanguageFolder = QString(),
               QWidget *parent = nullptr);
    ~MainWindow() override;

    Workspace &workspace() { return m_ws; }
    Prompter &prompter() { return m_prompter; }

    // One button of the window (see the action table in MainWindow.cpp).
    struct Action;

    // The button dispatcher: every button of the window ends here.
    void dispatch(QAbstractButton *button);

    // Shows `dialog` modally.
    void runDialog(QDialog *dialog);
    // Software Options; on OK the settings are saved and the timer follows them.
    void runOptions();

    void Set_Lang();
    void Change_Language();
    void Set_Files() { m_ws.setFiles(); }

    // Shows the project lines for the workspace's active project.
    void showProjectLines();

    // Enables the update timer iff internet and update check are both on.
    void applyUpdateTimer();
    QTimer &updateTimer() { return m_updateTimer; }
    // The background version check run by the update timer. It does not
    // block the window; the timer starts again when the check has ended.
    void onUpdateTimer();
    // Replaces the version check of the update timer and of the options
    // dialog (tests point it elsewhere).
    void setVersionCheck(std::function<bool()> check);
    void setVersionCheck(version::AsyncCheck check);
    bool isCheckingVersion() const { return m_checkingVersion; }

    // Saves Tessel.xml; on failure the user is told why (the window still closes).
    // A Tessel.xml that could not be read at start-up is first kept as
    // Tessel.xml.bad, and the user is told so once.
    void saveSettingsOrWarn();

    QAbstractButton *button(const QString &objectName) const;
    QLabel *label(const QString &objectName) const;

    TFNewConf *newConfDialog() const { return m_newConf; }
    TFOpenConf *openConfDialog() const { return m_openConf; }
    TFAbout *aboutDialog() const { return m_about; }
    TFParGen *parGenDialog() const { return m_parGen; }
    TFBootTCP *bootTcpDialog() const { return m_bootTcp; }
    TFSet_PDO_Access *pdoDialog() const { return m_pdo; }
    TFSet_SDO_Client_Access *sdoClientDialog() const { return m_sdoClient; }
    TFSet_SDO_Server_Access *sdoServerDialog() const { return m_sdoServer; }
    TFOptions *optionsDialog() const { return m_options; }
    TFSNMP_Trap_Access *snmpDialog() const { return m_snmp; }
    TFReStart_Devices *restartDialog() const { return m_restart; }
    TFNodeGuard *nodeGuardDialog() const { return m_nodeGuard; }

    // Step 1.
    void Create_New_Project();
    void Open_Project();
    // Step 9.
    void runMibExport();
    void Build_EDS_File();
    // Step 10: compileProjectToBanks(), then the update dialog.
    void Update_Device();
    // Compiles the active project and writes bin/bank1.bin and bin/bank2.bin.
    // False (after telling the user why) when the update must not go on.
    bool compileProjectToBanks();

    // The Project Overview window (not modal), made on first use.
    void showProjectOverview();
    ProjectOverview *projectOverview() const { return m_overview; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
    void createDialogs();
    void addButton(const Action &action);

    Workspace m_ws;
    Prompter &m_prompter;
    QTimer m_updateTimer;
    version::AsyncCheck m_versionCheck;
    bool m_checkingVersion = false;
    QString m_settingsProblem; // why Tessel.xml could not be read at start-up

    QLabel *m_begin = nullptr;
    QLabel *m_nameConf = nullptr;
    QLabel *m_nameConf2 = nullptr;
    QLabel *m_updateLink = nullptr;
    QLabel *m_webLink = nullptr;
    QList<QLabel *> m_stepLabels;
    QHash<QAbstractButton *, const Action *> m_actions;

    TFNewConf *m_newConf = nullptr;
    TFOpenConf *m_openConf = nullptr;
    TFAbout *m_about = nullptr;
    TFParGen *m_parGen = nullptr;
    TFBootTCP *m_bootTcp = nullptr;
    TFSet_PDO_Access *m_pdo = nullptr;
    TFSet_SDO_Client_Access *m_sdoClient = nullptr;
    TFSet_SDO_Server_Access *m_sdoServer = nullptr;
    TFOptions *m_options = nullptr;
    TFSNMP_Trap_Access *m_snmp = nullptr;
    TFReStart_Devices *m_restart = nullptr;
    TFNodeGuard *m_nodeGuard = nullptr;
    ProjectOverview *m_overview = nullptr;
};
