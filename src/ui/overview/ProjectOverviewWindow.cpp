/*
 * Builds the project overview window: an input and an output ByteMapView in scroll areas, a colour
 * legend drawn from the project tables, and a findings table, all placed at fixed coordinates
 * computed from the constants below. Each refresh runs judgeProject on the current project folder,
 * stores the result in m_verdict, points both maps into its report and refills the list. Set_Lang,
 * openRow and each activation of the visible window all call refresh. m_listed holds pointers into
 * m_verdict's findings, so fillFindings rebuilds it whenever m_verdict is replaced. Activating a
 * row opens the matching editor through openFinding and openRow.
 */
#include "ui/overview/ProjectOverviewWindow.h"
#include "core/lang/ErrorText.h"

#include "core/base/Prompter.h"
#include "core/base/Xml.h"
#include "core/params/CommParams.h"
#include "core/lang/StringTable.h"
#include "core/lang/TableText.h"
#include "core/project/ProjectTables.h"
#include "ui/overview/ByteMapView.h"
#include "ui/params/ParGenDialog.h"
#include "ui/tables/TableEditorDialog.h"
#include "ui/widgets/ToolWindow.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <exception>

using namespace projectcheck;

namespace {

// Sized to stand beside the main window on the smallest screen: the maps
// one above the other, the findings below them.
constexpr QSize kClient = toolwindow::clientSizeBeside(toolwindow::kMainWindowWidth);
constexpr int kClientWidth = kClient.width();
constexpr int kClientHeight = kClient.height();
constexpr int kMargin = 8;
constexpr int kContentWidth = kClientWidth - 2 * kMargin;
// 36+64*9+20 = 632 pixels, 18 more than the grid's size hint of 614.
constexpr int kMapWidth = ByteMapView::kLabelWidth + ByteMapView::kColumns * ByteMapView::kCell + 20;
static_assert(kMapWidth <= kContentWidth, "the maps fit the window");
// A map taller than this scrolls inside its area.
constexpr int kMapHeight = 134;
constexpr int kLegendTop = BaseDialog::kHeaderHeight + kMargin;
constexpr int kLegendNoteTop = kLegendTop + 22;
constexpr int kLegendNoteHeight = 62;
constexpr int kMapsTop = kLegendNoteTop + kLegendNoteHeight + 4;
// Two blocks of a 20-pixel label line plus a map, the 6-pixel gap between them, and space above
// the findings.
constexpr int kFindingsTop = kMapsTop + 2 * (20 + kMapHeight) + 14;

// One entry of the legend: a kind of row in the maps and its name.
struct LegendEntry
{
    TableKind kind;
    StrRef text;
};

// The tables whose rows use the data areas, by their short names, then the
// triggered-SDO blocks of ParGen.xml.
QList<LegendEntry> legendEntries()
{
    QList<LegendEntry> entries;
    // Only tables with a TableKind and a short name appear. Set_Lang relies on this list coming
    // out in the same order each time, because it indexes m_legendLabels by position.
    for (const TableSchema *schema : projecttables::all()) {
        const std::optional<TableKind> kind = tableKind(schema->id);
        if (kind && schema->shortName)
            entries.append({*kind, schema->shortName});
    }
    // Always appended, so the list is never empty and buildLegend's division is never by zero.
    entries.append({TableKind::TriggeredSdo, Str::TriggeredSdoBlock});
    return entries;
}

QScrollArea *mapArea(QWidget *parent, ByteMapView *view, int top)
{
    auto *area = new QScrollArea(parent);
    area->setGeometry(kMargin, top, kMapWidth, kMapHeight);
    // The scroll area takes the view as its child. The view's fixed size decides whether the area
    // scrolls.
    area->setWidget(view);
    area->setFrameShape(QFrame::NoFrame);
    area->setBackgroundRole(QPalette::Window);
    return area;
}

} // namespace

void ProjectOverview::showBeside(QWidget &anchor)
{
    toolwindow::showBeside(*this, anchor);
}

ProjectOverview::ProjectOverview(TextSource projectFolder, const StringTable &strings, Prompter &prompter,
                                 QWidget *editors, QWidget *parent)
    : BaseDialog(parent)
    , m_projectFolder(std::move(projectFolder))
    , m_strings(strings)
    , m_prompter(prompter)
    , m_editors(editors)
{
    setObjectName(QStringLiteral("FProject_Overview"));
    setModal(false);
    // A window of its own, not a dialog kept above its owner.
    toolwindow::makeToolWindow(this);
    setFixedClientSize(kClientWidth, kClientHeight);

    int top = kMapsTop;
    m_inputLabel = new QLabel(this);
    m_inputLabel->setGeometry(kMargin, top, kMapWidth, 18);
    // Created without a parent; mapArea gives it one.
    m_inputMap = new ByteMapView;
    m_inputMap->setObjectName(QStringLiteral("Map_Input"));
    mapArea(this, m_inputMap, top + 20);
    // The output block starts below the input label, its map and a 6-pixel gap.
    top += 20 + kMapHeight + 6;
    m_outputLabel = new QLabel(this);
    m_outputLabel->setGeometry(kMargin, top, kMapWidth, 18);
    m_outputMap = new ByteMapView;
    m_outputMap->setObjectName(QStringLiteral("Map_Output"));
    mapArea(this, m_outputMap, top + 20);
    // Each lambda captures its own view and reads that view's current map, giving an empty text
    // while no map is set.
    for (ByteMapView *v : {m_inputMap, m_outputMap})
        v->setTexts([this, v](int byte) { return v->map() ? byteTooltip(m_strings, *v->map(), byte) : QString(); });

    buildLegend();

    m_findings = new QTableWidget(0, 2, this);
    m_findings->setObjectName(QStringLiteral("Grid_Findings"));
    // The list fills the height down to the footer.
    m_findings->setGeometry(kMargin, kFindingsTop, kContentWidth,
                            kClientHeight - kFooterHeight - kMargin - kFindingsTop);
    m_findings->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_findings->setSelectionMode(QAbstractItemView::SingleSelection);
    m_findings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_findings->setWordWrap(false);
    m_findings->verticalHeader()->hide();
    m_findings->verticalHeader()->setDefaultSectionSize(22);
    m_findings->horizontalHeader()->setStretchLastSection(true);
    m_findings->setColumnWidth(0, 400);
    // A double click activates the cell too (and Enter does): one
    // connection, or the finding's editor opens twice.
    connect(m_findings, &QTableWidget::cellActivated, this, [this](int row, int) { openFinding(row); });
    // Also runs the first check, so the window holds results from construction on.
    Set_Lang();
}

void ProjectOverview::buildLegend()
{
    const QList<LegendEntry> entries = legendEntries();
    // One line: each entry takes an equal share of the width.
    const int stride = kContentWidth / int(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        auto *swatch = new QLabel(this);
        swatch->setGeometry(kMargin + i * stride, kLegendTop + 3, 12, 12);
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, ByteMapView::tableColor(entries.at(i).kind));
        swatch->setPalette(pal);
        auto *text = new QLabel(this);
        // The text starts 18 pixels right of its swatch and stops 4 pixels short of the next
        // swatch.
        text->setGeometry(kMargin + i * stride + 18, kLegendTop, stride - 22, 18);
        m_legendLabels.append(text);
    }
    m_legendNote = new QLabel(this);
    m_legendNote->setWordWrap(true);
    m_legendNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_legendNote->setGeometry(kMargin, kLegendNoteTop, kContentWidth, kLegendNoteHeight);
}

void ProjectOverview::Set_Lang()
{
    setWindowTitle(m_strings.text(Str::ProjectOverview));
    setDescription(m_strings.text(Str::OverviewDescription));
    const QList<LegendEntry> entries = legendEntries();
    for (int i = 0; i < entries.size(); ++i)
        m_legendLabels[i]->setText(m_strings.text(entries.at(i).text));
    m_legendNote->setText(m_strings.text(Str::OverviewLegend));
    m_findings->setHorizontalHeaderLabels({QString(), m_strings.text(Str::FindingRows)});
    // Rebuilds the row names and findings in the new language.
    refresh();
}

void ProjectOverview::refresh()
{
    // The maps point into the report about to be replaced, so they are detached before m_verdict
    // changes.
    m_inputMap->setMap(nullptr);
    m_outputMap->setMap(nullptr);
    const QString folder = m_projectFolder();
    m_verdict = !folder.isEmpty() ? judgeProject(folder, m_strings) : Verdict{};
    const Report &report = m_verdict.report;
    m_inputMap->setMap(&report.input);
    m_outputMap->setMap(&report.output);
    // An area of 128 bytes is labelled "   0 – 127".
    const QString range = QStringLiteral("   0 \u2013 %1");
    m_inputLabel->setText(m_strings.text(Str::InputDataArea) + range.arg(report.input.size - 1));
    m_outputLabel->setText(m_strings.text(Str::OutputDataArea) + range.arg(report.output.size - 1));
    fillFindings();
}

void ProjectOverview::fillFindings()
{
    const Report &report = m_verdict.report;
    m_listed.clear();
    m_listedFiles.clear();
    // The files named are the project's: its folder's path is left out.
    const QString folder = QDir::cleanPath(m_projectFolder()) + QLatin1Char('/');
    const auto listText = [this, &folder](QString text) {
        m_listed.append(nullptr);
        m_listedFiles.append(text.replace(folder, QString()));
    };
    // Files that cannot be read come first: nothing else is known of them.
    for (const FileStatus &f : report.files) {
        // A file that one of the findings' rows points to is not listed again: that finding
        // already shows it.
        const bool shown = std::any_of(report.findings.cbegin(), report.findings.cend(), [&](const Finding &x) {
            return !x.rows.isEmpty() && x.rows.first().file == f.file;
        });
        if (!f.ok && !shown)
            listText(f.message);
    }
    // Then what stops the compile, the MIB or the EDS: errors of no row.
    for (const QString &line : m_verdict.compile + m_verdict.descriptionStopped)
        listText(line);
    // The number of rows without a finding. These show as errors but are not counted by
    // report.count, so the header adds them.
    const int unlisted = int(m_listed.size());
    for (const Finding &f : report.findings) {
        // These pointers stay valid until the next refresh replaces m_verdict.
        m_listed.append(&f);
        m_listedFiles.append(QString());
    }

    m_findings->setRowCount(int(m_listed.size()));
    for (int i = 0; i < m_listed.size(); ++i) {
        const Finding *f = m_listed[i];
        // Unreadable files and compile, MIB or EDS failures are shown as errors.
        const Severity severity = f ? f->severity() : Severity::Error;
        const QStyle::StandardPixmap icon = severity == Severity::Error     ? QStyle::SP_MessageBoxCritical
                                            : severity == Severity::Warning ? QStyle::SP_MessageBoxWarning
                                                                            : QStyle::SP_MessageBoxInformation;
        auto *message = new QTableWidgetItem(style()->standardIcon(icon), f ? f->message : m_listedFiles[i]);
        message->setToolTip(message->text());
        QStringList rows;
        if (f)
            for (const RowRef &r : f->rows)
                rows.append(tableRowLabel(m_strings, r));
        auto *where = new QTableWidgetItem(rows.join(QStringLiteral(", ")));
        where->setToolTip(rows.join(QLatin1Char('\n')));
        m_findings->setItem(i, 0, message);
        m_findings->setItem(i, 1, where);
    }
    // Three numbers: errors (including the rows without a finding), warnings and notes.
    m_findings->horizontalHeaderItem(0)->setText(m_strings.text(Str::FindingsSummary)
                                                     .arg(report.count(Severity::Error) + unlisted)
                                                     .arg(report.count(Severity::Warning))
                                                     .arg(report.count(Severity::Note)));
}

QString tableRowLabel(const StringTable &strings, const RowRef &row)
{
    // In the ParGen file, an attribute containing "Triggered" is named as a triggered-SDO block;
    // any other row there is named by the file.
    if (row.file == QLatin1String(params::kFileName))
        return row.attribute.contains(QLatin1String("Triggered")) ? strings.text(Str::TriggeredSdoBlock) : row.file;
    const TableSchema *schema = projecttables::forFile(row.file);
    // For an unknown file, or a list index past the schema's lists, the raw list name and row
    // number are used.
    if (!schema || row.listIndex >= schema->lists.size())
        return QStringLiteral("%1 %2").arg(row.list).arg(row.row);
    const StrRef caption = schema->lists.at(row.listIndex).caption;
    // A table of one list is named by its window; a list of a table of two
    // ("SDO Read 1") needs the table too, as two tables have lists of
    // nearly the same name.
    if (!caption)
        return QStringLiteral("%1 %2").arg(strings.text(schema->caption)).arg(row.row);
    // A table with two lists is named by its short name when it has one, giving for example "SDO
    // Client: SDO Read 3".
    const QString table = strings.text(schema->shortName ? schema->shortName : schema->caption);
    return TableText{Str::RowOfTable, {table, QStringLiteral("%1 %2").arg(strings.text(caption)).arg(row.row)}}.in(
        strings);
}

QString byteTooltip(const StringTable &strings, const AreaMap &map, int byte)
{
    QStringList writers;
    QStringList readers;
    // Each use either writes or reads and goes to the matching list. The byte must be inside
    // map.bytes; byteAt passes only bytes within the map's size.
    for (const ByteUse &u : map.bytes[size_t(byte)])
        (map.uses[u.use].writes ? writers : readers).append(tableRowLabel(strings, map.uses[u.use].row));
    const QString area = strings.text(map.area == Area::Input ? Str::InputDataArea : Str::OutputDataArea);
    // The text breaks its lines with <br>, so the tooltip is rich text.
    return strings.text(Str::ByteTooltip)
        .arg(byte)
        .arg(area.toHtmlEscaped(), writers.join(QStringLiteral(", ")).toHtmlEscaped(),
             readers.join(QStringLiteral(", ")).toHtmlEscaped());
}

bool ProjectOverview::openFinding(int listRow)
{
    // Unreadable files, compile lines and findings without rows open nothing.
    if (listRow < 0 || listRow >= m_listed.size() || !m_listed[listRow] || m_listed[listRow]->rows.isEmpty())
        return false;
    // Only the first row of a finding is opened.
    openRow(m_listed[listRow]->rows.first());
    return true;
}

void ProjectOverview::openRow(RowRef row)
{
    // Without an editor owner or an active project nothing opens, and no refresh follows.
    if (!m_editors || m_projectFolder().isEmpty())
        return;
    // Qt does not carry exceptions through its event loop: report them here.
    try {
        if (row.file == QLatin1String(params::kFileName)) {
            // The ParGen dialog opens without a cell selected. exec keeps it modal until it
            // closes.
            if (auto *d = m_editors->findChild<TFParGen *>())
                d->exec();
        } else {
            // The first editor whose schema names the row's file is opened. If none matches,
            // nothing opens, but the check still runs again.
            for (TableEditorDialog *d : m_editors->findChildren<TableEditorDialog *>()) {
                if (d->table().schema().fileName != row.file)
                    continue;
                // Set before exec, which shows the editor modally.
                d->selectAfterLoad(row.listIndex, row.row, row.column);
                d->exec();
                break;
            }
        }
    } catch (const std::exception &e) {
        m_prompter.error(errorText(e, m_strings));
    }
    // The check runs again after the editor closes, whether or not it saved. `row` is a copy, so
    // it outlives the report replaced here.
    refresh();
}

bool ProjectOverview::event(QEvent *event)
{
    // WindowActivate arrives each time the window comes to the front. The visibility check keeps a
    // hidden window from running the check.
    if (event->type() == QEvent::WindowActivate && isVisible())
        refresh();
    return BaseDialog::event(event);
}
