#pragma once

#include "net/VersionCheck.h"
#include "core/project/Workspace.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/ToolWindow.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <QTimer>
#include <functional>

class Prompter;
class QAbstractButton;
class QDialog;
class QLabel;
class QPushButton;
class QToolButton;
class ProjectOverview;
class TryWindow;

// The main window: product identity, the active project, the steps and the
// three icon buttons. It runs the start-up sequence and owns the workspace
// state and every dialog. The action table (MainWindow.cpp) gives the
// buttons, the step rows and the dialog of each button.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = toolwindow::kMainWindowWidth;
    static constexpr int kFirstInterval = 60000;
    static constexpr int kLaterInterval = 7200000;

    // Runs the start-up sequence with `programFolder` as the program folder
    // and the languages of `shippedLanguageFolder` (if any) beside the user's.
    // The dialogs are made on first use, each once, and kept.
    MainWindow(Prompter &prompter, const QString &programFolder, const QString &shippedLanguageFolder = QString(),
               QWidget *parent = nullptr);
    ~MainWindow() override;

    Workspace &workspace() { return m_ws; }
    Prompter &prompter() { return m_prompter; }

    // One button of the window (see the action table in MainWindow.cpp).
    struct Action;

    // The button dispatcher: every button of the window ends here.
    void dispatch(QAbstractButton *button);
    // What an entry of the action table does, as its button would.
    void dispatch(const Action &action);

    // Shows `dialog` modally.
    void runDialog(QDialog *dialog);
    // Software Options; on OK the settings are saved and the timer follows them.
    void runOptions();

    // The dialog of class T of the action table, made now if it was not yet
    // (nullptr: the table has none).
    template <class T>
    T *dialog()
    {
        return qobject_cast<T *>(dialogOfClass(T::staticMetaObject));
    }
    // The dialogs made so far, in the order they were made.
    const QList<BaseDialog *> &dialogs() const { return m_dialogs; }
    // Makes every dialog of the action table that was not made yet.
    void makeAllDialogs();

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
    const version::AsyncCheck &versionCheck() const { return m_versionCheck; }
    bool isCheckingVersion() const { return m_checkingVersion; }

    // Saves Tessel.xml; on failure the user is told why (the window still closes).
    // A Tessel.xml that could not be read at start-up is first kept as
    // Tessel.xml.bad, and the user is told so once.
    void saveSettingsOrWarn();

    QAbstractButton *button(const QString &objectName) const;
    QLabel *label(const QString &objectName) const;

    // Step 1.
    void Create_New_Project();
    void Open_Project();
    // Makes the project `name` of PROJECTS the active one, as Open Project
    // does. False, with nothing changed, when PROJECTS holds no such project.
    bool openProjectNamed(const QString &name);
    // Step 9.
    void runMibExport();
    void Build_EDS_File();
    // The configuration of Prometheus' SNMP exporter for the project.
    void runPrometheusExport();
    // Step 10: compileProjectToBanks(), then the update dialog.
    void Update_Device();
    // Compiles the active project and writes bin/bank1.bin and bin/bank2.bin.
    // False (after telling the user why) when the update must not go on.
    bool compileProjectToBanks();

    // The Project Overview window (not modal), made on first use.
    void showProjectOverview();
    ProjectOverview *projectOverview() const { return m_overview; }
    // Shows the Try window and runs the active project in it.
    void showTry(TryWindow *window);
    // Try Configuration, as its button does (tessel --try).
    void tryConfiguration();

signals:
    // An editor saved the project (its OK). Every editor of the action table
    // is heard, from when it is made.
    void projectSaved();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Enter and Return press the focused button, as Space does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void addButton(const Action &action);
    // The entry's dialog, made on its first use.
    BaseDialog *dialogOf(const Action &action);
    BaseDialog *dialogOfClass(const QMetaObject &type);
    const Action *actionOfClass(const QMetaObject &type) const;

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
    QHash<QLabel *, const Action *> m_stepLabels;   // each step's label and its entry
    QHash<QAbstractButton *, const Action *> m_actions;
    QHash<const Action *, BaseDialog *> m_dialogOf;   // the dialog of each entry made so far
    QList<BaseDialog *> m_dialogs;                    // in the order they were made
    ProjectOverview *m_overview = nullptr;
};
