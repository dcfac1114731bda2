// Renders every window of the configurator to PNG files, once for each
// language that ships (a subfolder per language), on any platform (use
// QT_QPA_PLATFORM=offscreen without a display):
//   screenshots OUTPUT_FOLDER
#include "ui/mainwindow/MainWindow.h"
#include "core/project/Workspace.h"
#include "ui/canopen/CanopenEditor.h"
#include "ui/canopen/EdsImportDialog.h"
#include "ui/canopen/PdoDialog.h"
#include "core/project/Projects.h"
#include "ui/widgets/BaseDialog.h"
#include "core/base/Prompter.h"
#include "ui/widgets/GridView.h"
#include "core/params/CommParams.h"
#include "ui/params/ParGenDialog.h"
#include "ui/snmp/SnmpTrapDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/overview/ProjectOverviewWindow.h"
#include "ui/try/TryObjectsPage.h"
#include "ui/try/TryWindow.h"
#include "ui/update/BootTcpDialog.h"
#include "ui/widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstdio>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QTest>

namespace {

// Texts that do not fit their control, found so far; main() lists them.
QStringList g_cutTexts;

// The control is named by its objectName, or by its class when it has none. The text is quoted
// with its needed and available widths in pixels.
void reportCut(const QString &where, const QWidget *w, const QString &text, int needs, int has)
{
    g_cutTexts << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5")
                      .arg(where, w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                            : w->objectName(),
                           text)
                      .arg(needs)
                      .arg(has);
}

// The room a text that starts at `w`'s left edge has before a visible
// sibling on the same line covers it, or before the parent's right edge.
int roomBeforeSibling(const QWidget *w)
{
    // The right bound starts at the parent's right edge and is narrowed to the nearest visible
    // sibling that overlaps w vertically and starts to its right. For example, with a parent 400
    // px wide, w at x 10 and a sibling at x 150 on the same line, the room is 140.
    const QWidget *parent = w->parentWidget();
    int right = parent ? parent->width() : w->width();
    // A widget without a parent is measured against its own width.
    if (!parent)
        return right - w->x();
    for (const QObject *o : parent->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(o);
        if (!sibling || sibling == w || !sibling->isVisibleTo(parent))
            continue;
        const QRect g = sibling->geometry();
        const bool sameLine = g.top() < w->geometry().bottom() && g.bottom() > w->geometry().top();
        if (sameLine && g.left() > w->x() && g.left() < right)
            right = g.left();
    }
    return right - w->x();
}

// Looks for visible texts in `top` that are wider than their control, run
// into a neighbouring control or past the window's edge: buttons, check
// boxes, one-line labels, group box titles, tab titles and grid headers.
void checkTextsFit(QWidget *top, const QString &where)
{
    // Only widgets visible within `top` are checked, so hidden pages and collapsed groups add no
    // findings.
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(top))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            const int needs = b->sizeHint().width();
            const bool pushButton = qobject_cast<QPushButton *>(b) != nullptr;
            // Push buttons draw their text inside their own width. Other buttons, such as check
            // boxes, can have a wider geometry than what is actually free, so they are also
            // limited by the next sibling.
            const int has = pushButton ? b->width() : std::min(b->width(), roomBeforeSibling(b));
            if (needs > has + 1) // a check box's hint keeps a pixel to spare
                reportCut(where, b, b->text(), needs, has);
        } else if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && !l->text().isEmpty()
                   && l->pixmap().isNull()) {
            // Rich text is measured as plain text, so markup does not count toward the width.
            const QString text = l->textFormat() == Qt::RichText
                                     ? QTextDocumentFragment::fromHtml(l->text()).toPlainText()
                                     : l->text();
            const int needs = l->fontMetrics().horizontalAdvance(text) + 2 * l->margin();
            const int right = l->mapTo(top, QPoint(0, 0)).x() + needs;
            // The extra pixel allows for rounding. A label also fails when its text would run past
            // the top window's right edge, even if its own rectangle is large enough.
            const int has = std::min(l->contentsRect().width() + 1, roomBeforeSibling(l));
            if (needs > has || right > top->width())
                reportCut(where, l, text, needs, has);
        } else if (auto *g = qobject_cast<QGroupBox *>(w); g && !g->title().isEmpty()) {
            // The 16 px added to a group box title, and to tab titles below, leaves room for the
            // frame and padding around the text.
            const int needs = g->fontMetrics().horizontalAdvance(g->title()) + 16;
            if (needs > g->width())
                reportCut(where, g, g->title(), needs, g->width());
        } else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i) {
                const int needs = t->fontMetrics().horizontalAdvance(t->tabText(i)) + 16;
                // A tab also fails when its rectangle runs past the tab bar's own right edge.
                if (needs > t->tabRect(i).width() || t->tabRect(i).right() > t->width())
                    reportCut(where, t, t->tabText(i), needs, t->tabRect(i).width());
            }
        } else if (auto *h = qobject_cast<QHeaderView *>(w); h && h->orientation() == Qt::Horizontal && h->model()) {
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i))
                    continue;
                const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
                const int needs = h->fontMetrics().horizontalAdvance(text) + 4;
                // Multi-line header texts are skipped, because a single-line advance does not
                // measure them.
                if (!text.contains(QLatin1Char('\n')) && needs > h->sectionSize(i))
                    reportCut(where, h, text, needs, h->sectionSize(i));
            }
        }
    }
}

void grabTo(QWidget *w, const QString &folder, const QString &name)
{
    // The folder's last component is the language name, so findings read like "English/TFOptions".
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    checkTextsFit(w, QDir(folder).dirName() + QLatin1Char('/') + name);
}

void save(QWidget *w, const QString &folder, const QString &name)
{
    // Events are processed after showing so that layout and painting are done before the grab.
    w->show();
    QApplication::processEvents();
    grabTo(w, folder, name);
    w->hide();
}

// Version 3 with privacy on real screens (available areas without a 40-px
// task bar): the groups scroll, OK and Cancel stay in view. At 2x scaling a
// 1920 x 1080 screen offers 960 x 520 device-independent pixels; that shot
// is rendered at twice the resolution.
void saveParGenOnScreens(TFParGen *d, const QString &parGenPath, const params::CommParams &p, const QString &out)
{
    // The settings are written before the loop, and the dialog is then shown once per screen area.
    params::save(parGenPath, p);
    struct Screen
    {
        const char *name;
        QRect area;
        qreal scale;
    };
    const Screen screens[] = {
        {"TFParGen_v3_auth_priv_1920x1080", QRect(0, 0, 1920, 1040), 1},
        {"TFParGen_v3_auth_priv_1366x768", QRect(0, 0, 1366, 728), 1},
        {"TFParGen_v3_auth_priv_1920x1080_2x", QRect(0, 0, 960, 520), 2},
    };
    for (const Screen &s : screens) {
        // The fit area stands for the screen's available area, which decides the dialog's size and
        // whether its groups scroll.
        d->setFitArea(s.area);
        d->show();
        QApplication::processEvents();
        // The pixmap has the logical size times the scale and a matching device pixel ratio, so
        // the 2x entry renders at double resolution. No text-fit check is run on these shots.
        QPixmap shot(d->size() * s.scale);
        shot.setDevicePixelRatio(s.scale);
        d->render(&shot);
        shot.save(QDir(out).filePath(QString::fromLatin1(s.name) + QStringLiteral(".png")));
        d->hide();
    }
    // An empty fit area is set back afterwards so that later showings are not limited to the last
    // screen.
    d->setFitArea(QRect());
    QFile::remove(parGenPath);
}

// The communication dialog in its SNMP states: version 1 (no SNMPv3 rows),
// version 3 with authentication only, and with privacy in AES hex form.
void saveParGenStates(TFParGen *d, const QString &parGenPath, const QString &out)
{
    // A screen tall enough for the whole window (the offscreen one is 800 x 600).
    d->setFitArea(QRect(0, 0, 1920, 1600));
    // Each state is saved to the ParGen file before the shot that shows it.
    params::CommParams p;
    p.snmpVersion = 1;
    params::save(parGenPath, p);
    save(d, out, QStringLiteral("TFParGen_v1"));
    p.snmpVersion = 3;
    p.securityLevel = params::SecurityLevel::AuthNoPriv;
    p.user = QStringLiteral("operator");
    p.authPassPhrase = QStringLiteral("authpass");
    params::save(parGenPath, p);
    save(d, out, QStringLiteral("TFParGen_v3_auth_nopriv"));
    p.securityLevel = params::SecurityLevel::AuthPriv;
    p.privacyMode = params::PrivacyMode::AES;
    p.privacyHex = true;
    p.privacyPassPhrase = QStringLiteral("00112233445566778899aabbccddeeff");
    params::save(parGenPath, p);
    save(d, out, QStringLiteral("TFParGen_v3_auth_priv_aes"));
    QFile::remove(parGenPath);
    // Both groups collapsed; the expanded flags outlive a showing, so expand
    // them again afterwards.
    const char *groups[] = {"Btn_GB_PROFINET_", "Btn_GB_CANopen_"};
    // The button object names are used as they stand: prefix plus "Collapse" here and "Expande"
    // below.
    for (const char *g : groups)
        d->findChild<QAbstractButton *>(QLatin1String(g) + QLatin1String("Collapse"))->click();
    save(d, out, QStringLiteral("TFParGen_collapsed"));
    for (const char *g : groups)
        d->findChild<QAbstractButton *>(QLatin1String(g) + QLatin1String("Expande"))->click();
    // The last state written, version 3 with AES privacy, is the one rendered for the screen
    // sizes.
    saveParGenOnScreens(d, parGenPath, p, out);
}

// Answers every echo request at once, so that the update dialog's later
// states can be shown without touching the network.
class AnsweringPinger : public IcmpPinger
{
public:
    // Opening and sending always succeed, and every poll reports an answer.
    bool open(quint32, QString *) override { return true; }
    bool send(const QByteArray &, QString *) override { return true; }
    Reply poll() override { return Reply::Answered; }
};

void saveUpdateStates(TFBootTCP *d, const QString &out)
{
    // The factory is set before the Ping click, so the dialog gets this pinger instead of one that
    // uses the network.
    d->setPingerFactory([] { return std::make_unique<AnsweringPinger>(); });
    d->show();
    QApplication::processEvents();
    d->findChild<QPushButton *>(QStringLiteral("Btn_Ping"))->click();
    QApplication::processEvents();
    // The found state is grabbed while the dialog stays open, because Next must be clicked on that
    // same showing.
    grabTo(d, out, QStringLiteral("TFBootTCP_found"));
    d->findChild<QPushButton *>(QStringLiteral("Btn_Next"))->click();
    save(d, out, QStringLiteral("TFBootTCP_options"));
}

// The SNMP editor with a few rows in both grids and a list editor open.
void saveSnmpStates(TFSNMP_Trap_Access *d, const QString &path, const QString &out)
{
    QFile f(path);
    // If the file cannot be opened, no SNMP shots are taken.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write("<SNMP_Trap><SNMP_Trap_Read>"
            "<row Enable=\"Y\" Community_Name=\"Public\" Type=\"Int\" On_Change=\"Y\" On_Timer=\"N\" "
            "Position=\"10\" Bit=\"0\" NumBits=\"16\" Description=\"oilTemp\" IP_Address=\"192.168.1.125\" "
            "Conversion=\"Float / 10\" Mnemonic=\"Oil temperature\"/>"
            "<row Enable=\"N\" Community_Name=\"Public\" Type=\"String\" On_Timer=\"Y\" Time=\"5000\" "
            "Position=\"32\" Bit=\"0\" NumBits=\"8\" Description=\"serialNo\" IP_Address=\"10.0.0.1\"/>"
            "<row Enable=\"Y\" Community_Name=\"Private\" Type=\"Int\" On_Change=\"N\" On_Timer=\"Y\" "
            "Time=\"1000\" Position=\"12\" Bit=\"4\" NumBits=\"4\" Description=\"alarms\" "
            "IP_Address=\"10.0.0.2\" Conversion=\"None\"/>"
            "</SNMP_Trap_Read><SNMP_Trap_Write>"
            "<row Enable=\"Y\" Community_Name=\"Private\" Type=\"Int\" Position=\"0\" Bit=\"0\" NumBits=\"16\" "
            "Description=\"setpoint\" Conversion=\"Int * 10\" Mnemonic=\"Speed set point\"/>"
            "</SNMP_Trap_Write></SNMP_Trap>");
    f.close();
    d->show();
    QApplication::processEvents();
    // A cell of the fourth read row is opened for editing so that the read shot shows the open
    // list editor.
    d->view(0)->selectCell(3, 8);
    d->view(0)->edit(d->view(0)->currentIndex());
    QApplication::processEvents();
    grabTo(d, out, QStringLiteral("TFSNMP_Trap_Access_read"));
    // The open editor is committed before switching to the write tab.
    d->view(0)->commitOpenEditor();
    d->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    grabTo(d, out, QStringLiteral("TFSNMP_Trap_Access_write"));
    d->hide();
}

// The PDO editor with a filled transmit list: check boxes ticked and not.
void saveTableStates(MainWindow &window, TFSet_PDO_Access *d, const QString &out)
{
    QFile f(window.workspace().files.pdo);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write("<EtherNetIP_to_SDO_CANopen><Receive_PDO/><Transmit_PDO>"
            "<row COB-ID=\"0x181\" ADD_ID=\"Y\" Dimension=\"2\" Address_B1=\"0\" Address_B2=\"1\" Send_Time=\"100\" "
            "On_Change=\"Y\" EnableSync=\"N\" NumSync=\"\" Mnemonic=\"Speed\"/>"
            "<row COB-ID=\"0x182\" ADD_ID=\"N\" Dimension=\"1\" Address_B1=\"2\" Send_Time=\"0\" "
            "On_Change=\"N\" EnableSync=\"Y\" NumSync=\"10\" Mnemonic=\"Torque\"/>"
            "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>");
    f.close();
    d->show();
    // List 1 is the second list, the transmit list that holds the two rows.
    d->setCurrentList(1);
    QApplication::processEvents();
    grabTo(d, out, QStringLiteral("TFSet_PDO_Access_filled"));
    d->hide();
    for (TableEditorDialog *e : window.findChildren<TableEditorDialog *>()) {
        // Every other table editor with at least two lists gets a shot of its second list. The PDO
        // editor and the SNMP editor are skipped because they already have filled shots.
        if (!e->tabs() || e->tabs()->count() < 2 || e == d || qobject_cast<TFSNMP_Trap_Access *>(e))
            continue;
        e->show();
        e->setCurrentList(1);
        QApplication::processEvents();
        grabTo(e, out, QString::fromLatin1(e->metaObject()->className()) + QStringLiteral("_tab2"));
        e->hide();
    }
    QFile::remove(window.workspace().files.pdo);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // An open failure is ignored and no file is written.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The Project Overview on a project with every kind of finding: a failing
// row, overlaps, unfed bytes, a doubled COB-ID and SDO object, an SNMP
// description the MIB already uses, an object past the end of its area.
void saveOverview(MainWindow &window, const QString &out)
{
    // All five project files are written with the contents described above before the overview is
    // opened.
    const ProjectFiles &files = window.workspace().files;
    writeFile(files.parGen, "<Par_Gen><PROFINET_NB_IN>600</PROFINET_NB_IN><PROFINET_NB_OUT>1439</PROFINET_NB_OUT>"
                            "<CANopen_IDDev>1</CANopen_IDDev><CANopen_Triggered_SDO_Enable>1</CANopen_Triggered_SDO_Enable>"
                            "<CANopen_Triggered_SDO_Address_Input>200</CANopen_Triggered_SDO_Address_Input>"
                            "<CANopen_Triggered_SDO_Address_Output>300</CANopen_Triggered_SDO_Address_Output></Par_Gen>");
    writeFile(files.sdoServer,
              R"(<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index="0x2000" SubIndex="1" NByte="4" Address_B1="0" Address_B2="1" Address_B3="2" Address_B4="3" Mnemonic="Speed"/>)"
              R"(<row Index="0x2000" SubIndex="2" NByte="2" Address_B1="64" Address_B2="65" Mnemonic="Torque"/></SDO_Read>)"
              R"(<SDO_Write><row Index="0x2000" SubIndex="1" NByte="2" Address_B1="0" Address_B2="1" Mnemonic="Target"/>)"
              R"(<row Index="0x2100" SubIndex="1" NByte="4" Address_B1="8" Address_B2="9" Address_B3="10" Address_B4="11" Mnemonic="Limit"/></SDO_Write></EtherNetIP_to_SDO_CANopen>)");
    writeFile(files.sdoClient,
              R"(<EtherNetIP_to_SDO_CANopen><SDO_Read><row Device_ID="2" Index="0x6000" SubIndex="1" NByte="2" Poll_Time="100" Address_B1="300" Address_B2="301" Mnemonic=""/></SDO_Read>)"
              R"(<SDO_Write><row Device_ID="2" Index="0x6200" SubIndex="1" NByte="1" Poll_Time="0" On_Change="Y" Address_B1="130" Mnemonic=""/></SDO_Write></EtherNetIP_to_SDO_CANopen>)");
    writeFile(files.pdo,
              R"(<EtherNetIP_to_SDO_CANopen><Receive_PDO><row COB-ID="0x201" ADD_ID="N" Dimension="4" Address_B1="10" Address_B2="11" Address_B3="12" Address_B4="13" TimeOut="100" Mnemonic=""/>)"
              R"(<row COB-ID="0x202" ADD_ID="N" Dimension="9" Address_B1="20" TimeOut="100" Mnemonic=""/></Receive_PDO>)"
              R"(<Transmit_PDO><row COB-ID="0x181" ADD_ID="N" Dimension="2" Address_B1="128" Address_B2="129" Send_Time="100" On_Change="N" EnableSync="N" NumSync="" Mnemonic=""/>)"
              R"(<row COB-ID="0x180" ADD_ID="Y" Dimension="2" Address_B1="140" Address_B2="141" Send_Time="100" On_Change="N" EnableSync="N" NumSync="" Mnemonic=""/></Transmit_PDO></EtherNetIP_to_SDO_CANopen>)");
    writeFile(files.snmpTrap,
              R"(<SNMP_Trap><SNMP_Trap_Read><row Enable="Y" Community_Name="Public" Type="Int" On_Change="Y" On_Command="N" On_Timer="N" Time="" Position="8" Bit="0" NumBits="32" Description="limit" IP_Address="10.0.0.1" Conversion="None" Mnemonic=""/>)"
              R"(<row Enable="Y" Community_Name="Public" Type="String" On_Change="N" On_Command="N" On_Timer="N" Time="" Position="300" Bit="0" NumBits="5" Description="countin" IP_Address="10.0.0.1" Conversion="None" Mnemonic=""/></SNMP_Trap_Read>)"
              R"(<SNMP_Trap_Write><row Enable="Y" Community_Name="Private" Type="Int" Position="0" Bit="0" NumBits="32" Description="speed" Conversion="None" Mnemonic=""/>)"
              R"(<row Enable="Y" Community_Name="Private" Type="Int" Position="128" Bit="0" NumBits="12" Description="mode" Conversion="None" Mnemonic=""/>)"
              R"(<row Enable="Y" Community_Name="Private" Type="Int" Position="129" Bit="0" NumBits="8" Description="flags" Conversion="None" Mnemonic=""/>)"
              R"(<row Enable="Y" Community_Name="Private" Type="String" Position="200" Bit="0" NumBits="10" Description="request" Conversion="None" Mnemonic=""/>)"
              R"(<row Enable="Y" Community_Name="Private" Type="String" Position="596" Bit="0" NumBits="8" Description="tail" Conversion="None" Mnemonic=""/></SNMP_Trap_Write></SNMP_Trap>)");
    window.showProjectOverview();
    ProjectOverview *overview = window.projectOverview();
    // Row 1 is the second finding, selected before the grab.
    overview->findingsList()->selectRow(1);
    QApplication::processEvents();
    // This is grabbed directly rather than through grabTo, so the overview gets no text-fit check.
    overview->grab().save(QDir(out).filePath(QStringLiteral("ProjectOverview.png")));
    overview->hide();
    // The files are removed so that later windows and languages start from an empty project again.
    for (const QString &path : {files.parGen, files.sdoServer, files.sdoClient, files.pdo, files.snmpTrap})
        QFile::remove(path);
}

// The Try window running a small project in the simulated gateway built
// beside this program, on free ports of 127.0.0.1 and a virtual CAN bus of
// its own with one simulated device: bytes set in both areas, a manager's
// SET, a notification sent; one picture per page.
void saveTry(MainWindow &window, const QString &out)
{
    // The project has two read objects, one write object and one node-guarding row.
    const ProjectFiles &files = window.workspace().files;
    writeFile(files.parGen, "<Par_Gen><PROFINET_NAME_STA>gw1</PROFINET_NAME_STA><SNMP_VERSION2>1</SNMP_VERSION2>"
                            "<PROFINET_NB_IN>96</PROFINET_NB_IN><PROFINET_NB_OUT>96</PROFINET_NB_OUT>"
                            "<CANopen_IDDev>5</CANopen_IDDev></Par_Gen>");
    writeFile(files.snmpTrap,
              R"(<SNMP_Trap><SNMP_Trap_Read><row Enable="Y" Community_Name="public" Type="Int" On_Change="Y" On_Command="Y" On_Timer="N" Time="" Position="0" Bit="0" NumBits="16" Description="temp" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>)"
              R"(<row Enable="Y" Community_Name="public" Type="String" On_Change="N" On_Command="N" On_Timer="N" Time="" Position="8" Bit="0" NumBits="4" Description="label" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/></SNMP_Trap_Read>)"
              R"(<SNMP_Trap_Write><row Enable="Y" Community_Name="private" Type="Int" Position="4" Bit="0" NumBits="8" Description="setpoint" Conversion="None" Mnemonic=""/></SNMP_Trap_Write></SNMP_Trap>)");
    writeFile(files.nodeGuard, R"(<Node_Guarding><row NodeID="7" GuardTime="500" LifeTimeFactor="3" Mnemonic=""/></Node_Guarding>)");
    auto freePort = [](bool tcp) -> quint16 {
        if (tcp) {
            QTcpServer s;
            return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
        }
        QUdpSocket s;
        return s.bind(QHostAddress::LocalHost, 0) ? s.localPort() : 0;
    };
    TryWindow *t = window.dialog<TryWindow>();
    t->setProgram(QStringLiteral(TESSEL_BINARY_DIR "/tessel-sim"));
    t->setAddresses(QStringLiteral("127.0.0.1:%1").arg(freePort(false)),
                    QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(freePort(true)));
    // One device is simulated from the test EDS, with node ID 6.
    t->addDevice(QStringLiteral(TESSEL_SOURCE_DIR "/tests/data/devfiles/io-device.eds"), 6);
    t->show();
    t->start();
    // If the gateway does not reach Running within 30 s, the pages are still shot in whatever
    // state they are in.
    if (QTest::qWaitFor([t] { return t->state() == TryWindow::State::Running; }, 30000)) {
        t->setBytes(false, 0, QByteArray::fromHex("3412"));
        t->setBytes(false, 8, QByteArray("gw-1"));
        t->setBytes(true, 4, QByteArray::fromHex("07"));
        t->sendTrap(1);
        (void)QTest::qWaitFor([t] { return t->areaBytes(true).at(4) == 7 && t->areaBytes(false).at(0) == 0x34; }, 30000);
        t->setObjectValue(2, QStringLiteral("9"));
        (void)QTest::qWaitFor([t] { return !t->lastSetAnswer().isEmpty(); }, 30000);
        // Two poll intervals pass so that the objects page shows freshly polled values.
        QTest::qWait(2 * TryObjectsPage::kPollInterval);
    }
    const char *pages[] = {"TryWindow_running", "TryWindow_objects", "TryWindow_canopen", "TryWindow_events"};
    // The four names follow the page order, index 0 to 3.
    for (int page = 0; page < 4; ++page) {
        t->pages()->setCurrentIndex(page);
        QApplication::processEvents();
        grabTo(t, out, QString::fromLatin1(pages[page]));
    }
    // The first page is selected again so that the next language starts on it.
    t->pages()->setCurrentIndex(0);
    t->hide();
    for (const QString &path : {files.parGen, files.snmpTrap, files.nodeGuard})
        QFile::remove(path);
}

// The message boxes, as the prompter shows them in the current language.
void saveMessageBoxes(MainWindow &window, const QString &out)
{
    // Each box text is the workspace string at the given index, in the language loaded at the
    // time.
    MessageBoxPrompter prompter;
    prompter.setStrings(&window.workspace().strings);
    const struct
    {
        MessageBoxPrompter::Kind kind;
        int text;
        const char *name;
    } boxes[] = {
        {MessageBoxPrompter::Kind::Error, 84, "message_error"},
        {MessageBoxPrompter::Kind::Warning, 2033, "message_warning"},
        {MessageBoxPrompter::Kind::Information, 66, "message_information"},
        {MessageBoxPrompter::Kind::Question, 1100, "message_question"},
    };
    for (const auto &b : boxes) {
        // The box is owned here and destroyed after its shot.
        const std::unique_ptr<QMessageBox> box = prompter.makeBox(b.kind, window.workspace().strAt(b.text), &window);
        save(box.get(), out, QString::fromLatin1(b.name));
    }
}

// Software Options on both language pages and the Connection tab after
// "Check Available Update". The version check is a stand-in: the
// screenshots contact nothing.
void saveOptionsStates(MainWindow &window, const QString &out)
{
    // The update check is replaced by a lambda that reports no newer version.
    window.setVersionCheck([] { return false; });
    TFOptions *options = window.dialog<TFOptions>();
    options->show();
    QApplication::processEvents();
    grabTo(options, out, QStringLiteral("TFOptions_language"));
    // The second language page exists only because main adds two extra language files.
    options->findChild<QPushButton *>(QStringLiteral("Btn_Next"))->click();
    QApplication::processEvents();
    grabTo(options, out, QStringLiteral("TFOptions_language_page2"));
    // Tab 1 is the Connection tab, where both check boxes are ticked so that the check button
    // acts.
    options->findChild<QTabWidget *>()->setCurrentIndex(1);
    options->findChild<QCheckBox *>(QStringLiteral("CB_Internet"))->setChecked(true);
    options->findChild<QCheckBox *>(QStringLiteral("CB_Update"))->setChecked(true);
    options->findChild<QPushButton *>(QStringLiteral("Btn_Check_Update"))->click();
    QApplication::processEvents();
    grabTo(options, out, QStringLiteral("TFOptions_connection"));
    options->hide();
}

// Every window in the workspace's current language.
void saveAllWindows(MainWindow &window, const QString &out)
{
    // Each language writes into its own folder, created here.
    QDir().mkpath(out);
    Workspace &ws = window.workspace();
    // The active project is cleared for the first shot and then restored, so the main window is
    // shown in both states.
    const QString project = ws.projectName;
    ws.setActiveProject(QString());
    window.showProjectLines();
    save(&window, out, QStringLiteral("main_no_project"));
    ws.setActiveProject(project);
    window.showProjectLines();
    save(&window, out, QStringLiteral("main_with_project"));

    window.makeAllDialogs(); // the window makes them on first use
    // Only direct children are taken, so each dialog of the main window is shot once under its
    // class name.
    const QList<QDialog *> dialogs = window.findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
    for (QDialog *d : dialogs) {
        const QString name = QString::fromLatin1(d->metaObject()->className());
        save(d, out, name);
    }
    // Each extra-state helper runs only when its dialog exists.
    if (auto *parGen = window.findChild<TFParGen *>())
        saveParGenStates(parGen, ws.files.parGen, out);
    if (auto *update = window.findChild<TFBootTCP *>())
        saveUpdateStates(update, out);
    if (auto *snmpEditor = window.findChild<TFSNMP_Trap_Access *>())
        saveSnmpStates(snmpEditor, ws.files.snmpTrap, out);
    if (auto *pdo = window.findChild<TFSet_PDO_Access *>())
        saveTableStates(window, pdo, out);
    // "Add from EDS" with the test device's EDS, for both editors.
    for (CanopenEditor *e : window.findChildren<CanopenEditor *>()) {
        if (!e->edsImport())
            continue;
        // An import dialog is built on the stack for each editor that offers EDS import, using
        // that editor's table schema. The first shot shows the test device with node ID 5.
        EdsImportDialog import(*e->edsImport(), e->table().schema(), ws.projectFolder, ws.strings, window.prompter());
        import.loadFile(QStringLiteral(TESSEL_SOURCE_DIR "/tests/data/devfiles/io-device.eds"));
        import.nodeIdBox()->setValue(5);
        save(&import, out, QStringLiteral("EdsImportDialog_") + QString::fromLatin1(e->metaObject()->className()));
        // A device file with irregularities: the warnings open above the
        // list, or folded to their count when there are many.
        for (const char *file : {"twice", "unusable"}) {
            import.loadFile(QStringLiteral(TESSEL_SOURCE_DIR "/tests/data/devfiles/tolerant/") + QLatin1String(file)
                            + QStringLiteral(".eds"));
            // Each irregular file gets its own shot, named after the editor class and the file.
            save(&import, out, QStringLiteral("EdsImportDialog_") + QString::fromLatin1(e->metaObject()->className())
                                   + QLatin1Char('_') + QLatin1String(file));
        }
    }
    saveOverview(window, out);
    saveTry(window, out);
    saveOptionsStates(window, out);
    saveMessageBoxes(window, out);

    // The main window's update notice (a stand-in check names a newer version).
    window.setVersionCheck([] { return true; });
    // Running the timer handler with a check that reports a newer version shows the update link
    // for the shot.
    window.onUpdateTimer();
    save(&window, out, QStringLiteral("main_update_link"));
    window.setVersionCheck([] { return false; });
    // The check is then run again with no newer version, and the timer is stopped so that it does
    // not fire while the next language is shot.
    window.onUpdateTimer();
    window.updateTimer().stop();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The dialogs' default font is set for the whole application before any window exists, so
    // every shot uses it.
    QApplication::setFont(BaseDialog::defaultFont());
    // The output folder defaults to "screenshots" in the current directory when no argument is
    // given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);

    // The program folder is temporary, so the workspace and its language files are removed when
    // main returns.
    QTemporaryDir programFolder;
    ScriptedPrompter prompter;
    MainWindow window(prompter, programFolder.path());
    Workspace &ws = window.workspace();

    // The languages that ship, English first, plus two stand-ins (copies of
    // English.lng) so that Software Options has a second page.
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/../../share/tessel/LANGUAGE");
    // All shipped files are copied into the workspace's language folder, the same folder strings
    // are loaded from below.
    for (const QString &f : QDir(shipped).entryList(QDir::Files))
        QFile::copy(QDir(shipped).filePath(f), QDir(ws.languageFolder).filePath(f));
    QStringList languages;
    // Only the *.lng names, without their extension, are shot, with English moved to the front.
    for (const QString &f : QDir(shipped).entryList({QStringLiteral("*.lng")}, QDir::Files))
        languages << f.chopped(4);
    languages.removeAll(QStringLiteral("English"));
    languages.prepend(QStringLiteral("English"));
    // These two copies go only into the workspace folder, not into `languages`, so they get no
    // shots but do fill the options' language list.
    for (const char *name : {"Nederlands", "Portugues"})
        QFile::copy(QDir(shipped).filePath(QStringLiteral("English.lng")),
                    QDir(ws.languageFolder).filePath(QString::fromLatin1(name) + QStringLiteral(".lng")));

    // The project is created once and shared by all languages.
    projects::create(ws, QStringLiteral("Demo"));
    for (const QString &language : languages) {
        ws.languageName = language;
        // The strings are loaded first, then the window applies them, and then the project lines
        // are redrawn in the new language.
        ws.strings.loadLanguage(ws.languageFolder, ws.languageName);
        window.Change_Language();
        window.showProjectLines();
        saveAllWindows(window, QDir(out).filePath(language));
    }
    // Every text that does not fit is listed; the exit status tells whether
    // there was one.
    for (const QString &cut : g_cutTexts)
        fprintf(stderr, "cut text: %s\n", qPrintable(cut));
    // The exit status is 2 when any text was cut, and 0 otherwise.
    return g_cutTexts.isEmpty() ? 0 : 2;
}
