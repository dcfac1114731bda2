/*
 * Lets the user pick an EDS file, a node ID and a first free address per list, then tick variables
 * (SDO mode) or PDOs (PDO mode) to turn into table rows. Reading a file replaces m_device and
 * refills the list. Changing the node ID refills it and keeps the ticks. Each item carries its
 * index into m_device.variables or m_pdos as user data. The first free address is one past the
 * highest byte used either by the project's other saved files (found in the constructor) or by the
 * editor's table (given by takeAddressesInUse). On accept, the ticked items become the plan the
 * caller reads.
 */
#include "ui/canopen/EdsImportDialog.h"

#include "core/base/Prompter.h"
#include "core/check/ProjectCheck.h"
#include "core/lang/StringTable.h"
#include "core/tables/TableFile.h"
#include "ui/widgets/ToolWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Fixed client width; the control widths below are derived from it so that everything fits between
// the kMargin edges.
constexpr int kWidth = 760;
// As tall as the screen allows, for as many entries as can be seen at once.
constexpr int kMinHeight = 480;
constexpr int kMaxHeight = 900;
constexpr int kMargin = 8;
// Labels sit at the left in this width, and their fields start right after it.
constexpr int kLabelWidth = 150;
constexpr int kRowHeight = 24;
constexpr int kWarningsHeight = 70;

// Upper-case hex padded with zeros to at least `digits`. A wider value is not cut: hex(0x1A, 4)
// gives "001A".
QString hex(quint32 v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// The access text from the EDS, with " (PDO)" added for mappable variables; an access "ro" becomes
// "ro (PDO)".
QString accessText(const devfiles::EdsVariable &v)
{
    return v.access + (v.pdoMappable ? QStringLiteral(" (PDO)") : QString());
}

} // namespace

// Lays the controls out top to bottom from y, with the list last, then derives each list's first
// free address from the project's saved files.
EdsImportDialog::EdsImportDialog(EdsImportMode mode, const TableSchema &schema, const QString &folder,
                                 const StringTable &strings, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_mode(mode)
    , m_folder(folder)
    , m_strings(strings)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("FAdd_From_EDS"));
    // Uses the parent's screen when there is one, so the height limit fits where the dialog opens.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // m_height is kept because placeList sizes the list down to the footer from it.
    m_height = toolwindow::clientSizeOn(screen, QSize(kWidth, kMaxHeight), QSize(kWidth, kMinHeight)).height();
    setFixedClientSize(kWidth, m_height);
    setWindowTitle(strings.text(Str::AddFromEdsCaption));
    setDescription(strings.text(Str::AddFromEdsDescription));

    int y = kHeaderHeight + kMargin;
    const auto label = [&](Str text, int left, int top, int width) {
        auto *l = new QLabel(strings.text(text), this);
        l->setGeometry(left, top, width, kRowHeight);
        return l;
    };
    QLabel *fileLabel = label(Str::EdsFile, kMargin, y, kLabelWidth);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("E_File"));
    // The field width leaves room for the Browse button and three margins on this row.
    m_file->setGeometry(kMargin + kLabelWidth, y, kWidth - 3 * kMargin - kLabelWidth - kButtonWidth, kRowHeight);
    m_file->installEventFilter(this);
    fileLabel->setBuddy(m_file);
    // A path typed in is read on Enter, or when the field is left and the
    // file exists.
    connect(m_file, &QLineEdit::editingFinished, this, [this] { loadTypedPath(false); });
    auto *browseButton = new QPushButton(strings.text(Str::EdsBrowse), this);
    browseButton->setObjectName(QStringLiteral("Btn_Browse"));
    browseButton->setGeometry(kWidth - kMargin - kButtonWidth, y - 2, kButtonWidth, kButtonHeight);
    connect(browseButton, &QPushButton::clicked, this, &EdsImportDialog::browse);

    y += kRowHeight + 6;
    label(Str::EdsNodeId, kMargin, y, kLabelWidth)->setBuddy(m_node = new QSpinBox(this));
    m_node->setObjectName(QStringLiteral("E_NodeId"));
    m_node->setRange(1, 127);
    m_node->setGeometry(kMargin + kLabelWidth, y, 80, kRowHeight);
    // The PDOs' COB-IDs and the shown defaults depend on the node ID; what
    // is ticked stays ticked.
    connect(m_node, &QSpinBox::valueChanged, this, [this] { fillList(true); });

    // One first free address per list: the two lists address different
    // data areas.
    y += kRowHeight + 6;
    label(Str::EdsFirstAddress, kMargin, y, kLabelWidth);
    for (int i = 0; i < 2; ++i) {
        // A list the schema lacks, or one whose data has no area, gets None and shows the list
        // caption instead of an area name.
        const AddressArea area = i < schema.lists.size() ? devfiles::listArea(schema.lists.at(i)) : AddressArea::None;
        const int left = kMargin + kLabelWidth + i * 236;
        // The lambda places its label itself. The plain QLabel branch is placed by the setGeometry
        // just below, which both branches go through.
        QLabel *areaLabel = area == AddressArea::None
                                ? new QLabel(i < schema.lists.size() ? strings.text(schema.lists.at(i).caption) : QString(), this)
                                : label(area == AddressArea::Input ? Str::InputDataArea : Str::OutputDataArea, left, y, 156);
        areaLabel->setGeometry(left, y, 156, kRowHeight);
        // Addresses run 0 … 65535; setFirstFree sets the value.
        m_address[size_t(i)] = new QSpinBox(this);
        m_address[size_t(i)]->setObjectName(QStringLiteral("E_FirstAddress%1").arg(i + 1));
        m_address[size_t(i)]->setRange(0, 65535);
        m_address[size_t(i)]->setGeometry(left + 158, y, 70, kRowHeight);
        areaLabel->setBuddy(m_address[size_t(i)]);
    }

    y += kRowHeight + 6;
    label(Str::EdsFilter, kMargin, y, kLabelWidth)->setBuddy(m_filter = new QLineEdit(this));
    m_filter->setObjectName(QStringLiteral("E_Filter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setGeometry(kMargin + kLabelWidth, y, kWidth - 2 * kMargin - kLabelWidth, kRowHeight);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { applyFilter(); });

    y += kRowHeight + 6;
    // Where the warnings button, the panel and the list begin; placeList stacks them from here.
    m_listTop = y;
    m_warningsButton = new QToolButton(this);
    m_warningsButton->setObjectName(QStringLiteral("Btn_Warnings"));
    m_warningsButton->setCheckable(true);
    m_warningsButton->setAutoRaise(true);
    m_warningsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Shown by showWarnings only when the loaded file gave warnings.
    m_warningsButton->hide();
    connect(m_warningsButton, &QToolButton::toggled, this, [this](bool open) {
        m_warningsButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        placeList();
    });
    m_warnings = new QPlainTextEdit(this);
    m_warnings->setObjectName(QStringLiteral("E_Warnings"));
    m_warnings->setReadOnly(true);
    m_warnings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_warnings->hide();

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LV_Objects"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({strings.text(Str::EdsColumnName), strings.text(Str::EdsColumnObject), strings.text(Str::EdsColumnType),
                             strings.text(Str::EdsColumnAccess)});
    m_list->header()->resizeSection(0, 420);
    m_list->header()->resizeSection(1, 100);
    m_list->header()->resizeSection(2, 110);
    m_list->installEventFilter(this);
    // Laid out once now, with no warnings, so the list already reaches the footer.
    placeList();

    m_ok = addFooterButton(QStringLiteral("Btn_OK"), kMargin);
    m_ok->setText(strings.text(schema.ok));
    // The default button. eventFilter keeps Enter in the file field from reaching it.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &EdsImportDialog::accept);
    QPushButton *cancel = addFooterButton(QStringLiteral("Btn_Cancel"), kMargin + kButtonWidth + 8);
    cancel->setText(strings.text(schema.cancel));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The bytes that the project's saved files use in each list's area: the
    // editor's own file apart, as the editor may hold other rows by now.
    if (!folder.isEmpty()) {
        // Without a project folder nothing outside the editor is known, and only
        // takeAddressesInUse fills m_lastOwn.
        const projectcheck::Report report = projectcheck::checkProject(folder, strings);
        const QString ownFile = QString(schema.fileName);
        for (int i = 0; i < 2 && i < schema.lists.size(); ++i) {
            const AddressArea area = devfiles::listArea(schema.lists.at(i));
            if (area == AddressArea::None)
                continue;
            const projectcheck::AreaMap &map = area == AddressArea::Input ? report.input : report.output;
            for (int b = 0; b < map.size; ++b)
                for (const projectcheck::ByteUse &u : map.bytes[size_t(b)])
                    (map.uses.at(u.use).row.file == ownFile ? m_lastOwn : m_lastElsewhere)[size_t(i)] = b;
        }
    }
    setFirstFree();
}

void EdsImportDialog::takeAddressesInUse(const TableFile &table)
{
    // The live table's last used address replaces what the saved file gave, so rows added or
    // removed in the editor count.
    for (int i = 0; i < 2 && i < table.schema().lists.size(); ++i)
        m_lastOwn[size_t(i)] = devfiles::lastUsedAddress(table, i);
    setFirstFree();
}

void EdsImportDialog::setFirstFree()
{
    for (size_t i = 0; i < 2; ++i)
        m_address[i]->setValue(std::max(m_lastElsewhere[i], m_lastOwn[i]) + 1);
}

void EdsImportDialog::browse()
{
    // Starts in the project folder. A cancelled dialog returns an empty path and changes nothing.
    const QString path = QFileDialog::getOpenFileName(this, m_strings.text(Str::AddFromEdsCaption), m_folder,
                                                      m_strings.text(Str::EdsFileFilter));
    if (!path.isEmpty())
        loadFile(path);
}

void EdsImportDialog::loadTypedPath(bool entered)
{
    const QString typed = m_file->text().trimmed();
    // Leaving the field with the same path already loaded does nothing, so focus changes do not
    // reread the file; Enter always rereads.
    if (typed.isEmpty() || (!entered && typed == m_loadedPath))
        return;
    // A relative name is taken from the project folder, where Browse starts.
    const QString path = QDir::fromNativeSeparators(
        m_folder.isEmpty() ? typed : QDir(m_folder).absoluteFilePath(typed));
    // On leaving the field only an existing file is read; Enter reads whatever was typed.
    if (entered || QFileInfo(path).isFile())
        loadFile(path);
}

bool EdsImportDialog::loadFile(const QString &path)
{
    // The field and m_loadedPath take the path before reading, so a file that fails is not retried
    // when the field loses focus.
    m_file->setText(QDir::toNativeSeparators(path));
    m_loadedPath = m_file->text();
    try {
        m_device = devfiles::readEdsFile(path, m_strings);
    } catch (const devfiles::EdsReadError &e) {
        // A failed file empties the device, so the list, the warnings and the plans show nothing
        // from an earlier file.
        m_device = {};
        fillList(false);
        m_prompter.error(QString::fromStdString(e.what()));
        return false;
    }
    // A new file drops the ticks and redoes the warnings.
    fillList(false);
    return true;
}

void EdsImportDialog::showWarnings()
{
    QStringList lines;
    for (const devfiles::EdsWarning &w : std::as_const(m_device.warnings))
        lines << devfiles::edsWarningText(w, m_strings);
    m_warnings->setPlainText(lines.join(QLatin1Char('\n')));
    m_warningsButton->setText(m_strings.text(Str::EdsWarnings).arg(lines.size()));
    // The tooltip previews at most 20 lines, and only when the panel does not open by itself.
    m_warningsButton->setToolTip(lines.size() > kOpenWarnings ? lines.mid(0, 20).join(QLatin1Char('\n')) : QString());
    m_warningsButton->setVisible(!lines.isEmpty());
    // The panel opens by itself for a short list of up to kOpenWarnings lines.
    const bool open = !lines.isEmpty() && lines.size() <= kOpenWarnings;
    m_warningsButton->setChecked(open);
    m_warningsButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    // Called even if setChecked fired toggled, because toggled does not fire when the checked
    // state stays the same.
    placeList();
}

void EdsImportDialog::placeList()
{
    const int width = kWidth - 2 * kMargin;
    int y = m_listTop;
    // Uses isVisibleTo, because the dialog itself may not be shown yet when this runs.
    if (m_warningsButton->isVisibleTo(this)) {
        m_warningsButton->setGeometry(kMargin, y, width, 22);
        y += 24;
    }
    const bool open = m_warningsButton->isVisibleTo(this) && m_warningsButton->isChecked();
    m_warnings->setVisible(open);
    if (open) {
        m_warnings->setGeometry(kMargin, y, width, kWarningsHeight);
        y += kWarningsHeight + 4;
    }
    // The list takes what is left down to the footer.
    m_list->setGeometry(kMargin, y, width, m_height - kFooterHeight - kMargin - y);
}

void EdsImportDialog::fillList(bool keepTicks)
{
    QList<int> ticked;
    // Ticks are remembered by item data, the index into m_pdos or m_device.variables, and restored
    // by that index after the refill.
    if (keepTicks)
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
                ticked << m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    m_list->clear();
    const int node = m_node->value();
    const auto add = [&](const QStringList &texts, int data, const QString &refusal) {
        auto *item = new QTreeWidgetItem(m_list, texts);
        item->setData(0, Qt::UserRole, data);
        if (refusal.isEmpty()) {
            // Only items without a refusal can be ticked.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, ticked.contains(data) ? Qt::Checked : Qt::Unchecked);
        } else {
            // Shown, so the user sees why it cannot be taken.
            item->setFlags(Qt::ItemIsSelectable);
            for (int c = 0; c < texts.size(); ++c)
                item->setToolTip(c, refusal);
        }
    };
    if (m_mode == EdsImportMode::Pdo) {
        // PDOs depend on the node ID, so they are rebuilt on every fill; makePdoPlan reads items
        // back through this list.
        m_pdos = devfiles::devicePdos(m_device, node, m_strings);
        for (qsizetype i = 0; i < m_pdos.size(); ++i) {
            const devfiles::DevicePdo &p = m_pdos[i];
            add({p.label(m_strings),
                 QStringLiteral("0x") + hex(quint32((p.list == 0 ? 0x1800 : 0x1400) + p.number - 1), 4),
                 QStringLiteral("%1 B").arg(p.bytes), p.list == 0 ? QStringLiteral("tx") : QStringLiteral("rx")},
                int(i), p.refusal);
        }
    } else {
        for (qsizetype i = 0; i < m_device.variables.size(); ++i) {
            const devfiles::EdsVariable &v = m_device.variables[i];
            // Index and sub-index as 0xIIII:SS: index 0x6000, sub 1 gives "0x6000:01".
            add({v.fullName(), QStringLiteral("0x%1:%2").arg(hex(v.index, 4), hex(v.sub, 2)), devfiles::edsTypeName(v.dataType),
                 accessText(v)},
                int(i), devfiles::sdoRefusal(v, m_strings));
        }
    }
    // A node change leaves the warnings panel as the user set it.
    if (!keepTicks)
        showWarnings();
    // Refilled items start shown, so the filter is applied again.
    applyFilter();
}

void EdsImportDialog::applyFilter()
{
    const QString filter = m_filter->text().trimmed();
    QTreeWidgetItem *firstShown = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        // An empty filter shows everything. Otherwise an item stays when any of its columns
        // contains the text, case ignored.
        bool match = filter.isEmpty();
        for (int c = 0; !match && c < m_list->columnCount(); ++c)
            match = item->text(c).contains(filter, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && !firstShown)
            firstShown = item;
    }
    // The keyboard acts on the current item: never one the filter hides.
    if (m_list->currentItem() && m_list->currentItem()->isHidden())
        m_list->setCurrentItem(firstShown, 0, QItemSelectionModel::NoUpdate);
}

bool EdsImportDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Consumed, so the key reaches neither the line edit nor the default OK button.
        if (watched == m_file && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter reads the typed file; it does not close the dialog.
            loadTypedPath(true);
            return true;
        }
        // Space would toggle the tick of a current item the filter hides, so the key is swallowed.
        if (watched == m_list && (key == Qt::Key_Space || key == Qt::Key_Select) && m_list->currentItem()
            && m_list->currentItem()->isHidden())
            return true;
    }
    return BaseDialog::eventFilter(watched, event);
}

// Ticks the first tickable entry whose object column equals `object` exactly, such as "0x6000:01"
// in SDO mode. Refused entries are skipped, hidden ones are not. Returns false when none matches.
bool EdsImportDialog::tick(const QString &object)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->text(1) == object && (item->flags() & Qt::ItemIsUserCheckable)) {
            item->setCheckState(0, Qt::Checked);
            return true;
        }
    }
    return false;
}

devfiles::ImportPlan EdsImportDialog::makeSdoPlan()
{
    QList<devfiles::SdoPick> picks;
    bool askedReadWrite = false;
    int readWriteList = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const devfiles::EdsVariable &v = m_device.variables.at(item->data(0, Qt::UserRole).toInt());
        // Readable variables go to list 0, write-only ones to list 1.
        int list = v.readable() ? 0 : 1;
        if (v.readable() && v.writable()) {
            // Asked once per plan, on the first variable that is both readable and writable. The
            // answer sends every such variable to list 0 (yes) or list 1 (no).
            if (!askedReadWrite) {
                readWriteList = m_prompter.askYesNo(m_strings.text(Str::EdsReadWriteToRead)) ? 0 : 1;
                askedReadWrite = true;
            }
            list = readWriteList;
        }
        picks.append({v, list});
    }
    // Picks keep list order; the rows' addresses start at the two first-free values.
    return devfiles::sdoClientRows(picks, m_node->value(), {m_address[0]->value(), m_address[1]->value()},
                                   m_strings);
}

devfiles::ImportPlan EdsImportDialog::makePdoPlan()
{
    QList<devfiles::DevicePdo> taken;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            taken.append(m_pdos.at(item->data(0, Qt::UserRole).toInt()));
    }
    return devfiles::pdoRows(taken, {m_address[0]->value(), m_address[1]->value()}, m_strings);
}

void EdsImportDialog::accept()
{
    bool anyTicked = false;
    // Stops at the first ticked item; hidden items count.
    for (int i = 0; i < m_list->topLevelItemCount() && !anyTicked; ++i)
        anyTicked = m_list->topLevelItem(i)->checkState(0) == Qt::Checked;
    // With nothing ticked, the user is informed and the dialog stays open.
    if (!anyTicked) {
        m_prompter.information(m_strings.text(Str::EdsNothingTicked));
        return;
    }
    // Built before closing, so a question from makeSdoPlan appears while the dialog is still open;
    // plan() holds the result afterwards.
    m_plan = m_mode == EdsImportMode::Pdo ? makePdoPlan() : makeSdoPlan();
    BaseDialog::accept();
}
