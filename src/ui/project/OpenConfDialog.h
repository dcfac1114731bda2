#pragma once

#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/TextSource.h"

class Prompter;
class QLabel;
class QListWidget;
class QPushButton;
class StringTable;

// Open Configuration: lists the projects and keeps the chosen name.
class TFOpenConf : public BaseDialog
{
    Q_OBJECT
public:
    // Lists the projects in `projectsFolder`; `activeProject` gives the name
    // to pre-select.
    TFOpenConf(const QString &projectsFolder, TextSource activeProject, const StringTable &strings, Prompter &prompter,
               QWidget *parent = nullptr);
    void Set_Lang() override;

    QString chosenName() const { return m_chosen; }
    QListWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Fills the list and pre-selects the active project (done on every showing).
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_projectsFolder;
    TextSource m_activeProject;
    const StringTable &m_strings;
    Prompter &m_prompter;
    QLabel *m_label;
    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QString m_chosen;
};
