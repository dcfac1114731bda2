/*
 * Shows the projects found in a folder as a single-selection list and records the highlighted
 * name, which the caller reads through chosenName after OK. Every showing refills the list through
 * refresh and pre-selects the active project. Because of this, m_chosen always reflects the
 * current highlight, which the selection-change handler keeps up to date. Double-clicking an entry
 * accepts the dialog directly. resizeEvent lays out the list and the footer buttons, because the
 * dialog can be resized and maximized.
 */
#include "ui/project/OpenConfDialog.h"

#include "core/project/Projects.h"
#include "core/lang/StringTable.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

TFOpenConf::TFOpenConf(const QString &projectsFolder, TextSource activeProject, const StringTable &strings,
                       Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_projectsFolder(projectsFolder)
    , m_activeProject(std::move(activeProject))
    , m_strings(strings)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("FOpenConf"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(300, 240);
    resize(377, 351);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("L_List"));
    m_label->move(16, 70);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LB_Projects"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true); // thousands of projects lay out at once
    // The footer buttons are placed at 0 for now; resizeEvent moves them to the right edge.
    m_ok = addFooterButton(QStringLiteral("Btn_OK"), 0);
    m_cancel = addFooterButton(QStringLiteral("Btn_Cancel"), 0);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // What is highlighted is what OK opens: a click on the empty part of
    // the list clears the highlight, and with it the choice.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        m_chosen = selected.isEmpty() ? QString() : selected.first()->text();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    setWindowTitle(m_strings.text(Str::OpenConfTitle));
    setDescription(m_strings.text(Str::OpenConfHeader));
    m_label->setText(m_strings.text(Str::OpenConfListLabel));
    m_label->adjustSize();
    m_ok->setText(m_strings.text(Str::OpenConfOk));
    m_cancel->setText(m_strings.text(Str::OpenConfCancel));
}

void TFOpenConf::refresh()
{
    const QStringList names = projects::list(m_projectsFolder);
    // Signals are blocked while the list is cleared and refilled, so that the handler does not
    // rewrite the choice halfway through the fill.
    m_list->blockSignals(true);
    m_list->clear();
    m_list->addItems(names);
    m_list->blockSignals(false);
    const int index = projects::preselect(names, m_activeProject());
    // When the active project is not in the list (index -1), nothing stays chosen.
    m_chosen.clear();
    if (index >= 0)
        m_list->setCurrentRow(index); // selects it, which sets the choice
}

void TFOpenConf::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    refresh();
    m_list->setFocus();
}

void TFOpenConf::resizeEvent(QResizeEvent *event)
{
    BaseDialog::resizeEvent(event);
    const QSize s = event->size();
    // The list fills the space between its label row at 94 and the footer, with a 16-pixel margin
    // on each side and 8 pixels above the footer.
    m_list->setGeometry(16, 94, s.width() - 32, s.height() - 94 - kFooterHeight - 8);
    m_cancel->move(s.width() - 16 - kButtonWidth, 6);
    // The buttons sit right-aligned: Cancel at the edge, and OK one button width plus an 8-pixel
    // gap to its left.
    m_ok->move(s.width() - 16 - 2 * kButtonWidth - 8, 6);
}
