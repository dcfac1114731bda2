#include "ui/canopen/EdsImportDialog.h"

#include "core/base/Prompter.h"
#include "core/project/Workspace.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMargin = 8;
constexpr int kLabelWidth = 150;
constexpr int kRowHeight = 24;

QString hex(quint32 v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString accessText(const devfiles::EdsVariable &v)
{
    return v.access + (v.pdoMappable ? QStringLiteral(" (PDO)") : QString());
}

} // namespace

EdsImportDialog::EdsImportDialog(const TableSchema &schema, Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_mode(schema.edsImport)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("FAdd_From_EDS"));
    setFixedClientSize(kWidth, kHeight);
    setWindowTitle(ws.str(Str::AddFromEdsCaption));
    setDescription(ws.str(Str::AddFromEdsDescription));

    int y = kHeaderHeight + kMargin;
    const auto label = [&](Str text, int top) {
        auto *l = new QLabel(ws.str(text), this);
        l->setGeometry(kMargin, top, kLabelWidth, kRowHeight);
        return l;
    };
    QLabel *fileLabel = label(Str::EdsFile, y);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("E_File"));
    m_file->setReadOnly(true);
    m_file->setGeometry(kMargin + kLabelWidth, y, kWidth - 3 * kMargin - kLabelWidth - kButtonWidth, kRowHeight);
    fileLabel->setBuddy(m_file);
    auto *browseButton = new QPushButton(ws.str(Str::EdsBrowse), this);
    browseButton->setObjectName(QStringLiteral("Btn_Browse"));
    browseButton->setGeometry(kWidth - kMargin - kButtonWidth, y - 2, kButtonWidth, kButtonHeight);
    connect(browseButton, &QPushButton::clicked, this, &EdsImportDialog::browse);

    y += kRowHeight + 6;
    label(Str::EdsNodeId, y)->setBuddy(m_node = new QSpinBox(this));
    m_node->setObjectName(QStringLiteral("E_NodeId"));
    m_node->setRange(1, 127);
    m_node->setGeometry(kMargin + kLabelWidth, y, 80, kRowHeight);
    auto *addressLabel = new QLabel(ws.str(Str::EdsFirstAddress), this);
    addressLabel->setGeometry(kMargin + kLabelWidth + 100, y, kLabelWidth + 20, kRowHeight);
    m_address = new QSpinBox(this);
    m_address->setObjectName(QStringLiteral("E_FirstAddress"));
    m_address->setRange(0, 65535);
    m_address->setGeometry(kMargin + 2 * kLabelWidth + 120, y, 90, kRowHeight);
    addressLabel->setBuddy(m_address);
    // The PDOs' COB-IDs and the shown defaults depend on the node ID.
    connect(m_node, &QSpinBox::valueChanged, this, [this] { fillList(); });

    y += kRowHeight + 6;
    label(Str::EdsFilter, y)->setBuddy(m_filter = new QLineEdit(this));
    m_filter->setObjectName(QStringLiteral("E_Filter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setGeometry(kMargin + kLabelWidth, y, kWidth - 2 * kMargin - kLabelWidth, kRowHeight);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { applyFilter(); });

    y += kRowHeight + 6;
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LV_Objects"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({ws.str(Str::EdsColumnName), ws.str(Str::EdsColumnObject), ws.str(Str::EdsColumnType),
                             ws.str(Str::EdsColumnAccess)});
    m_list->setGeometry(kMargin, y, kWidth - 2 * kMargin, kHeight - kFooterHeight - kMargin - y);
    m_list->header()->resizeSection(0, 300);
    m_list->header()->resizeSection(1, 100);
    m_list->header()->resizeSection(2, 90);

    m_ok = addFooterButton(QStringLiteral("Btn_OK"), kMargin);
    m_ok->setText(ws.strAt(schema.ok));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &EdsImportDialog::accept);
    QPushButton *cancel = addFooterButton(QStringLiteral("Btn_Cancel"), kMargin + kButtonWidth + 8);
    cancel->setText(ws.strAt(schema.cancel));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void EdsImportDialog::browse()
{
    const QString path = QFileDialog::getOpenFileName(this, m_ws.str(Str::AddFromEdsCaption), m_ws.projectFolder,
                                                      m_ws.str(Str::EdsFileFilter));
    if (!path.isEmpty())
        loadFile(path);
}

bool EdsImportDialog::loadFile(const QString &path)
{
    m_file->setText(QDir::toNativeSeparators(path));
    try {
        m_device = devfiles::readEdsFile(path, m_ws.strings);
    } catch (const devfiles::EdsReadError &e) {
        m_device = {};
        fillList();
        m_prompter.error(QString::fromStdString(e.what()));
        return false;
    }
    fillList();
    return true;
}

void EdsImportDialog::fillList()
{
    m_list->clear();
    const int node = m_node->value();
    const auto add = [this](const QStringList &texts, int data, const QString &refusal) {
        auto *item = new QTreeWidgetItem(m_list, texts);
        item->setData(0, Qt::UserRole, data);
        if (refusal.isEmpty()) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        } else {
            // Shown, so the user sees why it cannot be taken.
            item->setFlags(Qt::ItemIsSelectable);
            for (int c = 0; c < texts.size(); ++c)
                item->setToolTip(c, refusal);
        }
    };
    if (m_mode == TableSchema::EdsImport::Pdo) {
        m_pdos = devfiles::devicePdos(m_device, node, m_ws.strings);
        for (qsizetype i = 0; i < m_pdos.size(); ++i) {
            const devfiles::DevicePdo &p = m_pdos[i];
            add({p.label(m_ws.strings), QStringLiteral("0x") + hex(quint32((p.list == 0 ? 0x1800 : 0x1400) + p.number - 1), 4),
                 QStringLiteral("%1 B").arg(p.bytes), p.list == 0 ? QStringLiteral("tx") : QStringLiteral("rx")},
                int(i), p.refusal);
        }
    } else {
        for (qsizetype i = 0; i < m_device.variables.size(); ++i) {
            const devfiles::EdsVariable &v = m_device.variables[i];
            add({v.name, QStringLiteral("0x%1:%2").arg(hex(v.index, 4), hex(v.sub, 2)),
                 QStringLiteral("0x") + hex(v.dataType, 4), accessText(v)},
                int(i), devfiles::sdoRefusal(v, m_ws.strings));
        }
    }
    applyFilter();
}

void EdsImportDialog::applyFilter()
{
    const QString filter = m_filter->text().trimmed();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        bool match = filter.isEmpty();
        for (int c = 0; !match && c < m_list->columnCount(); ++c)
            match = item->text(c).contains(filter, Qt::CaseInsensitive);
        item->setHidden(!match);
    }
}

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
        int list = v.readable() ? 0 : 1;
        if (v.readable() && v.writable()) {
            if (!askedReadWrite) {
                readWriteList = m_prompter.askYesNo(m_ws.str(Str::EdsReadWriteToRead)) ? 0 : 1;
                askedReadWrite = true;
            }
            list = readWriteList;
        }
        picks.append({v, list});
    }
    return devfiles::sdoClientRows(picks, m_node->value(), {m_address->value(), m_address->value()}, m_ws.strings);
}

devfiles::ImportPlan EdsImportDialog::makePdoPlan()
{
    QList<devfiles::DevicePdo> taken;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            taken.append(m_pdos.at(item->data(0, Qt::UserRole).toInt()));
    }
    return devfiles::pdoRows(taken, {m_address->value(), m_address->value()}, m_ws.strings);
}

void EdsImportDialog::accept()
{
    m_plan = m_mode == TableSchema::EdsImport::Pdo ? makePdoPlan() : makeSdoPlan();
    BaseDialog::accept();
}
