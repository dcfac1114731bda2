// The Project Overview window: its byte maps, its findings and the jump to
// a finding's row.
#include "UiTestSupport.h"

#include "core/base/Prompter.h"
#include "core/lang/StringTable.h"
#include "core/project/Workspace.h"
#include "ui/canopen/PdoDialog.h"
#include "ui/canopen/SdoServerDialog.h"
#include "ui/overview/ByteMapView.h"
#include "ui/overview/ProjectOverviewWindow.h"
#include "ui/widgets/ToolWindow.h"
#include "ui/widgets/GridView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using projectcheck::TableKind;

namespace {

// A project made of the "overlap" fixture of the project check: output byte
// 5 written by an SDO server write object and a receive PDO, output 20..24
// the triggered-SDO answer (21..22 also an SDO client read), input byte 8
// shared bit-wise by two SNMP write objects (bit 3 twice), byte 9 by halves.
class OverviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The overview and the editors get the project's folder and paths.
        ws.projectFolder = dir.path();
        ws.files = ProjectFiles::inFolder(ws.projectFolder);
        const QDir fixture(QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../check/overlap")));
        for (const QString &name : fixture.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixture.filePath(name), QDir(ws.projectFolder).filePath(name)));
        pdo = new TFSet_PDO_Access(fixedSource(ws.files.pdo), ws.strings, prompter, &editors);
        sdoServer = new TFSet_SDO_Server_Access(fixedSource(ws.files.sdoServer), ws.strings, prompter, &editors);
    }

    QTemporaryDir dir;
    Workspace ws;
    ScriptedPrompter prompter;
    QWidget editors;
    TFSet_PDO_Access *pdo = nullptr;
    TFSet_SDO_Server_Access *sdoServer = nullptr;
};

} // namespace

TEST_F(OverviewTest, MapsMarkWhatTheRowsUse)
{
    ProjectOverview overview(fixedSource(ws.projectFolder), ws.strings, prompter, &editors);
    const ByteMapView *in = overview.inputMap();
    const ByteMapView *out = overview.outputMap();
    ASSERT_EQ(in->map()->size, 64);

    struct Case
    {
        const ByteMapView *view;
        int byte;
        bool written, read, overlapped;
        TableKind writer;
    };
    const Case cases[] = {
        {in, 8, true, false, true, TableKind::Snmp},           // bit 3 twice
        {in, 9, true, false, false, TableKind::Snmp},          // two rows, other bits
        {in, 30, true, true, false, TableKind::Snmp},          // the request block, fed
        {in, 0, false, false, false, TableKind::SdoServer},    // unused
        {out, 4, true, false, false, TableKind::SdoServer},
        {out, 5, true, false, true, TableKind::SdoServer},     // and a receive PDO
        {out, 20, true, false, false, TableKind::TriggeredSdo},
        {out, 21, true, false, true, TableKind::SdoClient},
        {out, 25, false, false, false, TableKind::SdoServer},
    };
    for (const Case &c : cases) {
        const ByteMapView::Cell cell = c.view->cell(c.byte);
        const char *area = c.view == in ? "input " : "output ";
        EXPECT_EQ(cell.written, c.written) << area << c.byte;
        EXPECT_EQ(cell.read, c.read) << area << c.byte;
        EXPECT_EQ(cell.overlapped, c.overlapped) << area << c.byte;
        EXPECT_FALSE(cell.unfed) << area << c.byte;
        if (c.written) {
            EXPECT_EQ(cell.writer, c.writer) << area << c.byte;
        }
    }
    // The cells sit where the pointer finds them.
    EXPECT_EQ(out->byteAt(out->byteRect(40).center()), 40);
    EXPECT_EQ(out->byteAt(out->byteRect(63).center() + QPoint(ByteMapView::kCell, 0)), -1); // past the last column
    EXPECT_EQ(out->byteAt(QPoint(1, 1)), -1);
    EXPECT_EQ(overview.findingsList()->rowCount(), 3);
}

// A row is named with its table: the SDO server's and the SDO client's
// lists have nearly the same names ("SDO in Read" / "SDO Read"; in German
// "SDO zum Lesen" / "SDO lesen"). The Rows column and the byte tooltips say
// which editor to open.
TEST_F(OverviewTest, RowsNameTheirTable)
{
    struct LanguageCase
    {
        const char *language; // "": the built-in English
        QString serverRow;    // output byte 5, SDO server write row 1
        QString clientRow;    // output byte 21, SDO client read row 1
        QString pdoRow;       // output byte 5, receive PDO row 1
    };
    const LanguageCase cases[] = {
        {"", QStringLiteral("SDO Server: SDO in Write 1"), QStringLiteral("SDO Client: SDO Read 1"),
         QStringLiteral("PDO Access: Receive PDO 1")},
        {"Deutsch", QStringLiteral("SDO-Server: SDO zum Schreiben 1"), QStringLiteral("SDO-Client: SDO lesen 1"),
         QStringLiteral("PDO-Zugriff: Empfangs-PDO 1")},
    };
    for (const LanguageCase &c : cases) {
        SCOPED_TRACE(*c.language ? c.language : "English");
        StringTable strings;
        if (*c.language) {
            QString reason;
            ASSERT_TRUE(strings.applyLanguageFile(
                QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE/%1.lng").arg(QLatin1String(c.language)), &reason))
                << reason.toStdString();
        }
        ProjectOverview overview(fixedSource(ws.projectFolder), strings, prompter, &editors);
        QStringList rows;
        for (int r = 0; r < overview.findingsList()->rowCount(); ++r)
            rows << overview.findingsList()->item(r, 1)->text();
        EXPECT_TRUE(rows.contains(c.serverRow + QStringLiteral(", ") + c.pdoRow)) << rows.join(u'|').toStdString();
        const QString byte21 = byteTooltip(strings, *overview.outputMap()->map(), 21);
        EXPECT_TRUE(byte21.contains(c.clientRow)) << byte21.toStdString();
    }
}

TEST_F(OverviewTest, DoubleClickOpensTheEditorAtTheRow)
{
    ProjectOverview overview(fixedSource(ws.projectFolder), ws.strings, prompter, &editors);
    // Finding 1: output byte 5, first row SDO_Write row 1 (the server's second tab), Add B1.
    int list = -1, row = -1, column = -1;
    testsupport::onNextModal([&](QWidget *w) {
        auto *d = qobject_cast<TableEditorDialog *>(w);
        if (!d)
            return;
        list = d->currentList();
        row = d->view(list)->currentDataRow();
        column = d->view(list)->currentColumn();
        d->reject();
    });
    EXPECT_TRUE(overview.openFinding(1));
    EXPECT_EQ(list, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 4);
}

// refresh() checks again (the main window calls it when an editor saves).
TEST_F(OverviewTest, RefreshChecksAgain)
{
    ProjectOverview overview(fixedSource(ws.projectFolder), ws.strings, prompter, &editors);
    ASSERT_EQ(overview.findingsList()->rowCount(), 3);
    ASSERT_TRUE(testsupport::writeAll(ws.files.pdo, "<EtherNetIP_to_SDO_CANopen><Receive_PDO/><Transmit_PDO/></EtherNetIP_to_SDO_CANopen>"));
    EXPECT_EQ(overview.findingsList()->rowCount(), 3); // no file is watched
    overview.refresh();
    EXPECT_EQ(overview.findingsList()->rowCount(), 2);
    EXPECT_FALSE(overview.outputMap()->cell(5).overlapped);
}

TEST_F(OverviewTest, UnreadableFileIsListedAndOpensNothing)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.pdo, "<EtherNetIP_to_SDO_CANopen><Receive_PDO>"));
    ProjectOverview overview(fixedSource(ws.projectFolder), ws.strings, prompter, &editors);
    ASSERT_GE(overview.findingsList()->rowCount(), 1);
    EXPECT_TRUE(overview.findingsList()->item(0, 0)->text().contains(QLatin1String("PDO_CANopen.xml")));
    EXPECT_FALSE(overview.openFinding(0));
}

TEST_F(OverviewTest, ADoubleClickOnAFindingOpensItsEditorOnce)
{
    ProjectOverview overview(fixedSource(ws.projectFolder), ws.strings, prompter, &editors);
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    // Every editor that opens is counted and closed.
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++opened;
            d->reject();
        }
    });
    closer.start(20);
    QTableWidget *list = overview.findingsList();
    const QPoint at = list->visualItemRect(list->item(1, 0)).center();
    // A double click as the mouse sends it: press and release, then the
    // second press as a double click, and its release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(300);
    closer.stop();
    EXPECT_EQ(opened, 1);
}

TEST_F(OverviewTest, LegendNamesTheTablesInTheChosenLanguage)
{
    QString language = QStringLiteral("Deutsch");
    ws.strings.loadLanguage(QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE"), language);
    ASSERT_EQ(language, QStringLiteral("Deutsch"));
    ProjectOverview overview(fixedSource(ws.projectFolder), ws.strings, prompter, &editors);
    QStringList texts;
    for (const QLabel *l : overview.findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("SDO-Server"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("SDO-Client"))) << texts.join('|').toStdString();
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QStringLiteral("einstellen"))) << t.toStdString();
    // The count of findings reads right for one as for many.
    EXPECT_TRUE(overview.findingsList()->horizontalHeaderItem(0)->text().startsWith(
        QStringLiteral("Meldungen: Fehler 0, Warnungen ")))
        << overview.findingsList()->horizontalHeaderItem(0)->text().toStdString();
}

namespace {

struct PlaceCase
{
    const char *name;
    QRect anchor;
    QPoint expected;
};

// A window of 1240x700 with its frame beside the main window.
TEST(OverviewPlace, BesideTheMainWindowWhereTheScreenAllows)
{
    const QRect screen(0, 0, 1920, 1040);
    const QSize frame(1240, 700);
    const PlaceCase cases[] = {
        {"room on the right", QRect(0, 50, 660, 680), QPoint(664, 50)},
        {"room only on the left", QRect(1260, 50, 660, 680), QPoint(16, 50)},
        {"centred: more room right, kept on screen", QRect(600, 200, 700, 680), QPoint(1920 - 1240, 200)},
        {"more room left", QRect(1000, 500, 700, 680), QPoint(0, 340)},
        {"low on the screen: top raised", QRect(0, 900, 660, 130), QPoint(664, 340)},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = toolwindow::placeBeside(c.anchor, frame, screen);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(screen.contains(QRect(at, frame))) << at.x() << "," << at.y();
    }
    // A screen smaller than the window: its top left corner.
    EXPECT_EQ(toolwindow::placeBeside(QRect(10, 10, 700, 680), frame, QRect(0, 0, 800, 600)), QPoint(0, 0));
}

struct SideBySideCase
{
    const char *name;
    QRect anchor;
    QPoint window;
    QPoint anchorAfter;
};

// When neither side of the main window has room but the screen holds both,
// the main window moves aside just as far as needed.
TEST(OverviewPlace, TheMainWindowMovesAsideOnlyWhenThatMakesRoom)
{
    const QRect screen(0, 0, 1366, 740);
    const QSize frame(660, 700);
    const SideBySideCase cases[] = {
        {"room on the right: nothing moves", QRect(0, 0, 700, 660), QPoint(704, 0), QPoint(0, 0)},
        {"centred: the main window moves left", QRect(333, 40, 700, 660), QPoint(706, 40), QPoint(2, 40)},
        {"right of centre: it moves right", QRect(400, 40, 700, 660), QPoint(0, 40), QPoint(664, 40)},
        {"no room for both: nothing moves", QRect(333, 40, 720, 660), QPoint(0, 40), QPoint(333, 40)},
    };
    for (const SideBySideCase &c : cases) {
        SCOPED_TRACE(c.name);
        const toolwindow::SideBySide at = toolwindow::placeSideBySide(c.anchor, frame, screen);
        EXPECT_EQ(at.window, c.window);
        EXPECT_EQ(at.anchor, c.anchorAfter);
        EXPECT_TRUE(screen.contains(QRect(at.window, frame)));
        EXPECT_TRUE(screen.contains(QRect(at.anchor, c.anchor.size())));
    }
}

} // namespace


namespace {

// SDO_Server_CANopen.xml with `rows` read objects on input byte 0; the last
// one has index `lastIndex`.
QByteArray sdoServerRows(int rows, const char *lastIndex)
{
    QByteArray out = "<EtherNetIP_to_SDO_CANopen><SDO_Read>";
    for (int i = 1; i <= rows; ++i)
        out += QByteArray("<row Index=\"") + (i == rows ? lastIndex : "0x2000")
               + "\" SubIndex=\"" + QByteArray::number(i % 256)
               + "\" NByte=\"1\" Address_B1=\"0\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>";
    return out + "</SDO_Read><SDO_Write/></EtherNetIP_to_SDO_CANopen>";
}

// The error count the overview's findings header shows.
int shownErrors(const ProjectOverview &overview)
{
    const QString header = overview.findingsList()->horizontalHeaderItem(0)->text();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("errors (\\d+)")).match(header);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// The overview and tessel-cli check answer "is this project good?" alike: a
// project that passes, and projects whose every row passes its editor's
// check but that the compile, the MIB or the EDS refuses. Before, the
// overview showed no error for the last three.
TEST(OverviewVerdict, AgreesWithTheCommandLineCheck)
{
    struct Case
    {
        const char *what;
        const char *fixture;                          // of the project check's tests
        std::optional<QByteArray> sdoServer;          // replaces the fixture's file
        bool passes;
        const char *listed;                           // in the overview's list: why it fails (null: passes)
    };
    const Case cases[] = {
        {"clean", "clean", std::nullopt, true, nullptr},
        {"the MIB refuses a description", "mib-name", std::nullopt, false, "MIB: SNMP_Trap.xml"},
        {"the compile drops a row past the editor's", "clean", sdoServerRows(513, "0x2000"), false, "is not compiled"},
        {"the EDS refuses a row past the editor's", "clean", sdoServerRows(501, "0x7000"), false, "EDS: "},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QDir fixture(QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../check/") + QLatin1String(c.fixture)));
        for (const QString &name : fixture.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixture.filePath(name), dir.filePath(name)));
        if (c.sdoServer) {
            ASSERT_TRUE(testsupport::writeAll(dir.filePath(QStringLiteral("SDO_Server_CANopen.xml")), *c.sdoServer));
        }

        const testsupport::CliRun cli = testsupport::runCli({QStringLiteral("check"), dir.path()});
        ASSERT_NE(cli.exitCode, -1) << c.what << ": " << cli.err.toStdString();
        EXPECT_EQ(cli.exitCode == 0, c.passes) << c.what << ": " << cli.out.toStdString();

        Workspace ws;
        ScriptedPrompter prompter;
        const ProjectOverview overview(fixedSource(dir.path()), ws.strings, prompter, nullptr);
        EXPECT_EQ(shownErrors(overview) == 0, c.passes) << c.what;
        EXPECT_EQ(overview.verdict().passes(), c.passes) << c.what;
        if (!c.listed)
            continue;
        bool listed = false;
        for (int row = 0; row < overview.findingsList()->rowCount(); ++row)
            listed = listed || overview.findingsList()->item(row, 0)->text().contains(QLatin1String(c.listed));
        EXPECT_TRUE(listed) << c.what;
    }
}
