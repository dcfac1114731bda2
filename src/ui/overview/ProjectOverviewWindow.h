#pragma once

#include "core/check/ProjectVerdict.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/TextSource.h"

class ByteMapView;
class Prompter;
class QLabel;
class QTableWidget;
class StringTable;

// How the overview names a table row: the table and its list when it has
// two ("SDO Client: SDO Read 3"), else the table ("Node Guarding Access 2"),
// and the tooltip of
// byte `byte` of an area's map: the area and the rows that write and read
// it (rich text). The Try window's byte cells use the same.
QString tableRowLabel(const StringTable &strings, const projectcheck::RowRef &row);
QString byteTooltip(const StringTable &strings, const projectcheck::AreaMap &map, int byte);

// The whole project at a glance (not modal): both data areas as byte maps,
// the legend, and every finding of the project check with what stops the
// compile, the MIB or the EDS (the errors are none when the project passes). A double click on a
// finding opens the editor of its first row with that cell current. The
// window checks again when it comes to the front and when refresh() is
// called (the main window calls it whenever an editor saves).
class ProjectOverview : public BaseDialog
{
    Q_OBJECT
public:
    // `editors` holds the step dialogs (the main window): a finding opens them.
    // `projectFolder` gives the active project (empty: none).
    ProjectOverview(TextSource projectFolder, const StringTable &strings, Prompter &prompter, QWidget *editors,
                    QWidget *parent = nullptr);

    void Set_Lang() override;

    // Shows the window and brings it to the front: at its first showing
    // beside `anchor` (see toolwindow::showBeside), later where it was left.
    // It is a window of its own: `anchor` may come in front of it.
    void showBeside(QWidget &anchor);

    const projectcheck::Report &report() const { return m_verdict.report; }
    // The project's verdict, as `tessel-cli check` gives it: its failures
    // beyond the report (the compile, the MIB and the EDS) are listed too.
    const projectcheck::Verdict &verdict() const { return m_verdict; }
    ByteMapView *inputMap() const { return m_inputMap; }
    ByteMapView *outputMap() const { return m_outputMap; }
    QTableWidget *findingsList() const { return m_findings; }

    // A row of the findings list: the finding (or unreadable file) it shows.
    // Returns false when the row names no editor row.
    bool openFinding(int listRow);

public slots:
    // Runs the check on the active project again and shows the result.
    void refresh();

protected:
    bool event(QEvent *event) override;

private:
    void buildLegend();
    void fillFindings();
    void openRow(projectcheck::RowRef row); // a copy: a save refreshes the report

    TextSource m_projectFolder;
    const StringTable &m_strings;
    Prompter &m_prompter;
    QWidget *m_editors;
    projectcheck::Verdict m_verdict;
    // Per list row; null: a file that cannot be read, or what stops the
    // compile, the MIB or the EDS.
    QList<const projectcheck::Finding *> m_listed;
    QList<QString> m_listedFiles;
    QLabel *m_inputLabel = nullptr;
    QLabel *m_outputLabel = nullptr;
    ByteMapView *m_inputMap = nullptr;
    ByteMapView *m_outputMap = nullptr;
    QList<QLabel *> m_legendLabels;
    QLabel *m_legendNote = nullptr;
    QTableWidget *m_findings = nullptr;
};
