/*
 * A Qt dialog that edits one set of communication parameters: PROFINET addresses, SNMP settings
 * and CANopen settings, held in two collapsible groups inside a scrolling body. The constructor
 * builds every control, and each later showing reloads the parameter file through FormShow and
 * setValues into the controls. While m_loading is set, programmatic fills do not mark the dialog
 * as changed. Any choice that adds or removes rows calls Move_GroupBoxs, which uses
 * GB_PROFINET_Pos_Obj to place the optional SNMP rows, sizes both groups and fits the window and
 * its buttons to the screen. OK checks and saves what values() reads back, while Cancel and Escape
 * ask first when something changed.
 */
#include "ui/params/ParGenDialog.h"
#include "core/lang/ErrorText.h"

#include "core/lang/StringTable.h"
#include "core/base/Prompter.h"
#include "core/base/Xml.h"
#include "core/params/CommParamsCheck.h"
#include "ui/widgets/FieldFilter.h"
#include "ui/widgets/LengthCounter.h"
#include "ui/widgets/ScrollBody.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

using params::CommParams;

namespace {

// Vertical distance between the label tops of two consecutive rows; the optional SNMP rows and the
// two port rows are stacked by this step.
constexpr int kRowStep = 34;
constexpr int kFirstOptionalRow = 347; // label top of the first row below the version
constexpr int kEditHeight = 21;
constexpr int kCheckHeight = 17;
constexpr int kOkCancelWidth = 112;

// Left edges of the four octet fields of an address row: each field is 60 px wide, leaving 6 px
// between fields for the dot label.
constexpr int kOctetLefts[4] = {16, 82, 148, 214};
constexpr int kOctetWidth = 60;

// Draws the 11x11 box icon for the collapse (minus) and expand (plus) buttons; the vertical stroke
// is what turns minus into plus.
QIcon boxIcon(bool plus)
{
    QPixmap pm(11, 11);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, 10, 10);
    p.setPen(Qt::black);
    p.drawLine(3, 5, 7, 5);
    if (plus)
        p.drawLine(5, 3, 5, 7);
    return QIcon(pm);
}

// Draws the 16x16 eye icon for the reveal action of the pass-phrase fields: two quadratic curves
// form the outline and a filled circle forms the pupil.
QIcon eyeIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    QPainterPath eye;
    eye.moveTo(1.5, 8);
    eye.quadTo(8, 1.5, 14.5, 8);
    eye.quadTo(8, 14.5, 1.5, 8);
    p.drawPath(eye);
    p.setBrush(QColor(90, 90, 90));
    p.drawEllipse(QPointF(8, 8), 2.3, 2.3);
    return QIcon(pm);
}

// Shows or hides a label and its control together, and moves them only vertically, keeping the x
// each got when built. The control's top is the label top plus an offset (-3 for edits, -1 for
// lists), so their texts line up.
void placeRow(QWidget *label, QWidget *control, bool shown, int labelTop, int controlOffset)
{
    label->setVisible(shown);
    control->setVisible(shown);
    if (shown) {
        label->move(label->x(), labelTop);
        control->move(control->x(), labelTop + controlOffset);
    }
}

} // namespace

// The construction order matters: the groups come first, then the buttons, and only then the first
// setValues. Move_GroupBoxs treats a null Btn_OK as "still building" and does nothing until then.
TFParGen::TFParGen(TextSource parGenPath, const StringTable &strings, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_parGenPath(std::move(parGenPath))
    , m_strings(strings)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("TFParGen"));
    // Filling the lists during building fires their change signals. With the flag set, markChanged
    // ignores them; setValues clears the flag at its end.
    m_loading = true; // building is not an edit
    // The groups scroll between the header and the OK / Cancel row when the
    // screen is too low for them.
    m_scroll = new ScrollBody(this, QStringLiteral("SB_Body"), kHeaderHeight, kClientWidth);
    buildSnmpGroup();
    buildCanopenGroup();
    // The groups are created with the dialog as parent and only then moved into the scroll body,
    // so they scroll while the OK and Cancel buttons stay fixed.
    m_snmp.box->setParent(m_scroll->body());
    m_canopen.box->setParent(m_scroll->body());

    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OK_Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_Cancel_Click);

    setValues(CommParams{});
    Set_Lang();
}

// ---------------------------------------------------------------- building

QLineEdit *TFParGen::addEdit(QWidget *parent, const QString &name, int left, int top, int width, int maxChars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(left, top, width, kEditHeight);
    // The filter gets the address of m_loading, not a copy, so it always sees the flag's current
    // value.
    auto *filter = new FieldFilter(e, FieldFilter::Kind::Any, &m_loading);
    filter->setLimit(maxChars);
    e->setValidator(filter);
    // The files fix these lengths: the field shows them, and a cut is said.
    if (maxChars > 0)
        new LengthCounter(e, m_strings);
    // Every edit, list and check reports to markChanged; that is the only way Is_Change becomes
    // true.
    connect(e, &QLineEdit::textChanged, this, &TFParGen::markChanged);
    return e;
}

QLabel *TFParGen::addLabel(QWidget *parent, const QString &name, int left, int top)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->move(left, top);
    return l;
}

QComboBox *TFParGen::addList(QWidget *parent, const QString &name, int left, int top, int width)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(left, top, width, kEditHeight);
    connect(c, &QComboBox::currentIndexChanged, this, &TFParGen::markChanged);
    return c;
}

QCheckBox *TFParGen::addCheck(QWidget *parent, const QString &name, int left, int top)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(name);
    c->move(left, top);
    connect(c, &QCheckBox::toggled, this, &TFParGen::markChanged);
    return c;
}

void TFParGen::setLimit(QLineEdit *edit, int maxChars)
{
    FieldFilter::of(edit)->setLimit(maxChars);
}

void TFParGen::addRevealAction(QLineEdit *edit)
{
    // Pass phrases start hidden. The checkable action switches the echo mode both ways, and the
    // list of actions lets Set_Lang retranslate their tool tips and FormShow uncheck them on each
    // showing.
    edit->setEchoMode(QLineEdit::Password);
    QAction *reveal = edit->addAction(eyeIcon(), QLineEdit::TrailingPosition);
    reveal->setObjectName(edit->objectName() + QStringLiteral("_Reveal"));
    reveal->setCheckable(true);
    reveal->setToolTip(m_strings.text(Str::RevealPassPhraseHint));
    connect(reveal, &QAction::toggled, edit,
            [edit](bool shown) { edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    m_revealActions.append(reveal);
}

void TFParGen::buildSnmpGroup()
{
    m_snmp.box = new QGroupBox(this);
    m_snmp.box->setObjectName(QStringLiteral("GB_PROFINET"));
    QWidget *c = m_snmp.content = new QWidget(m_snmp.box);
    c->setObjectName(QStringLiteral("GB_PROFINET_Rows"));

    L_IP = addLabel(c, QStringLiteral("L_IP"), 16, 24);
    L_SM = addLabel(c, QStringLiteral("L_SM"), 16, 79);
    // Builds the three address rows of four octets each, named from these prefixes. For example, r
    // = 1 and i = 2 gives "E_PROFINET_SM3".
    const char *ipNames[3] = {"PROFINET_IP", "PROFINET_SM", "PROFINET_GAT"};
    const int fieldTops[3] = {43, 98, 154};
    std::array<QLineEdit *, 4> *rows[3] = {&E_IP, &E_SM, &E_GAT};
    for (int r = 0; r < 3; ++r) {
        // The gateway check box sits just above the third address row, at 134, between the mask
        // row (98) and the gateway fields (154).
        if (r == 2)
            CB_EN_GAT = addCheck(c, QStringLiteral("CB_PROFINET_EN_GAT"), 16, 134);
        for (int i = 0; i < 4; ++i) {
            QLineEdit *e = addEdit(c, QStringLiteral("E_%1%2").arg(QLatin1String(ipNames[r])).arg(i + 1),
                                   kOctetLefts[i], fieldTops[r], kOctetWidth);
            // The dialog filters the keys of every octet, so a typed full stop jumps to the next
            // octet; see eventFilter.
            e->installEventFilter(this);
            (*rows[r])[size_t(i)] = e;
            // A dot label fills each of the three gaps between octets, for example x 76 to 82 in
            // the first gap.
            if (i < 3) {
                auto *dot = new QLabel(QStringLiteral("."), c);
                dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
                dot->setGeometry(kOctetLefts[i] + kOctetWidth, fieldTops[r], kOctetLefts[i + 1] - kOctetLefts[i] - kOctetWidth,
                                 kEditHeight - 4);
            }
        }
    }

    L_NameSta = addLabel(c, QStringLiteral("L_PROFINET_NAME_STA"), 16, 191);
    E_NameSta = addEdit(c, QStringLiteral("E_PROFINET_NAME_STA"), 16, 208, 258, 15);
    // The station name field is set to the lower-case kind and limited to 15 characters.
    FieldFilter::of(E_NameSta)->setKind(FieldFilter::Kind::LowerCase);
    L_Contact = addLabel(c, QStringLiteral("L_SNMP_Contact"), 16, 245);
    E_Contact = addEdit(c, QStringLiteral("E_SNMP_Contact"), 82, 242, 192, 16);
    L_Location = addLabel(c, QStringLiteral("L_SNMP_Location"), 16, 279);
    E_Location = addEdit(c, QStringLiteral("E_SNMP_Location"), 82, 276, 192, 16);
    L_Version = addLabel(c, QStringLiteral("L_SNMP_Version"), 16, 313);
    CB_Version = addList(c, QStringLiteral("CB_SNMP_Version"), 82, 312, 192);
    // The three version entries are empty here; Set_Lang gives them their texts. Index 0, 1 and 2
    // stand for SNMP versions 1, 2 and 3.
    CB_Version->addItems({QString(), QString(), QString()});

    // Rows whose place depends on the version and the security choices; the
    // layout routine sets their tops.
    L_User = addLabel(c, QStringLiteral("L_SNMP_VER3_USER"), 16, kFirstOptionalRow);
    // The optional rows get a top of 0 here; GB_PROFINET_Pos_Obj sets their real tops and their
    // visibility.
    E_User = addEdit(c, QStringLiteral("E_SNMP_VER3_USER"), 82, 0, 192, 19);
    L_Level = addLabel(c, QStringLiteral("L_SNMP_VER3_SECURITY_LEVEL"), 16, 0);
    CB_Level = addList(c, QStringLiteral("CB_SNMP_VER3_SECURITY_LEVEL"), 148, 0, 126);
    // List index and enum value are used as the same number, here, in values() and in
    // GB_PROFINET_Pos_Obj, so the items must stay in enum order.
    for (auto level : {params::SecurityLevel::NoAuthNoPriv, params::SecurityLevel::AuthNoPriv, params::SecurityLevel::AuthPriv})
        CB_Level->addItem(params::securityLevelText(level));
    L_Authority = addLabel(c, QStringLiteral("L_SNMP_VER3_AUTHORITY"), 16, 0);
    E_Authority = addEdit(c, QStringLiteral("E_SNMP_VER3_AUTHORITY"), 82, 0, 192, 15);
    addRevealAction(E_Authority);
    L_AuthMode = addLabel(c, QStringLiteral("L_SNMP_VER3_AUTHORITY_MODE"), 16, 0);
    CB_AuthMode = addList(c, QStringLiteral("CB_SNMP_VER3_AUTHORITY_MODE"), 148, 0, 126);
    CB_AuthMode->addItems({params::authModeText(params::AuthMode::MD5), params::authModeText(params::AuthMode::SHA)});
    L_Privacy = addLabel(c, QStringLiteral("L_SNMP_VER3_PRIVACY"), 16, 0);
    CB_Hex = addCheck(c, QStringLiteral("CB_SNMP_VER3_PRIVACY_HEX"), 64, 0);
    E_Privacy = addEdit(c, QStringLiteral("E_SNMP_VER3_PRIVACY"), 82, 0, 192, 16);
    addRevealAction(E_Privacy);
    L_PrivMode = addLabel(c, QStringLiteral("L_SNMP_VER3_PRIVACY_MODE"), 16, 0);
    CB_PrivMode = addList(c, QStringLiteral("CB_SNMP_VER3_PRIVACY_MODE"), 148, 0, 126);
    CB_PrivMode->addItems({params::privacyModeText(params::PrivacyMode::DES), params::privacyModeText(params::PrivacyMode::AES)});
    L_Port = addLabel(c, QStringLiteral("L_SNMP_Port"), 16, 0);
    E_Port = addEdit(c, QStringLiteral("E_SNMP_Port"), 184, 0, 90);
    L_PortTrap = addLabel(c, QStringLiteral("L_SNMP_Port_Trap"), 16, 0);
    E_PortTrap = addEdit(c, QStringLiteral("E_SNMP_Port_Trap"), 184, 0, 90);
    // Both port fields accept only digits and have no length limit.
    FieldFilter::of(E_Port)->setKind(FieldFilter::Kind::Digits);
    FieldFilter::of(E_PortTrap)->setKind(FieldFilter::Kind::Digits);

    // Only these choices change which rows show, or the privacy field's width and limit, so only
    // they trigger a relayout. The authority mode changes none of these.
    for (QComboBox *list : {CB_Version, CB_Level, CB_PrivMode})
        connect(list, &QComboBox::currentIndexChanged, this, &TFParGen::Move_GroupBoxs);
    connect(CB_Hex, &QCheckBox::toggled, this, &TFParGen::Move_GroupBoxs);

    m_snmp.collapse = new QToolButton(m_snmp.box);
    m_snmp.collapse->setObjectName(QStringLiteral("Btn_GB_PROFINET_Collapse"));
    m_snmp.expand = new QToolButton(m_snmp.box);
    m_snmp.expand->setObjectName(QStringLiteral("Btn_GB_PROFINET_Expande"));
}

void TFParGen::buildCanopenGroup()
{
    m_canopen.box = new QGroupBox(this);
    m_canopen.box->setObjectName(QStringLiteral("GB_CANopen"));
    QWidget *c = m_canopen.content = new QWidget(m_canopen.box);
    c->setObjectName(QStringLiteral("GB_CANopen_Rows"));
    // The CANopen rows have a fixed layout, so their content size is set once here, unlike the
    // SNMP content, which Move_GroupBoxs resizes.
    c->setGeometry(0, 0, kGroupWidth, kCanopenExpandedHeight);

    L_DevId = addLabel(c, QStringLiteral("L_CANopen_IDDev"), 16, 24);
    E_DevId = addEdit(c, QStringLiteral("E_CANopen_IDDev"), 82, 21, 192);
    L_Baud = addLabel(c, QStringLiteral("L_CANopen_BAUDRATE"), 16, 58);
    CB_Baud = addList(c, QStringLiteral("CB_CANopen_BAUDRATE"), 82, 55, 192);
    for (int i = 0; i < params::kBaudRateCount; ++i)
        CB_Baud->addItem(params::baudRateText(i), i);
    CB_SetOperational = addCheck(c, QStringLiteral("CB_CANopen_Set_Operational"), 16, 92);
    CB_NetworkStart = addCheck(c, QStringLiteral("CB_CANopen_Network_Start"), 16, 126);
    E_Delay = addEdit(c, QStringLiteral("E_CANopen_Delay"), 239, 124, 35);
    L_SdoTimeOut = addLabel(c, QStringLiteral("L_CANopen_SDO_TimeOut"), 16, 160);
    E_SdoTimeOut = addEdit(c, QStringLiteral("E_CANopen_SDO_TimeOut"), 197, 157, 77);
    CB_Sync = addCheck(c, QStringLiteral("CB_CANopen_Sync_Enable"), 16, 194);
    E_SyncTime = addEdit(c, QStringLiteral("E_CANopen_Sync_Time"), 148, 192, 126);
    CB_Restart = addCheck(c, QStringLiteral("CB_CANopen_Enable_Restart"), 16, 228);
    CB_ResetData = addCheck(c, QStringLiteral("CB_CANopen_Enable_Reset_Data"), 16, 262);
    CB_TSDO = addCheck(c, QStringLiteral("CB_CANopen_Triggered_SDO_Enable"), 16, 296);
    L_TSDO_In = addLabel(c, QStringLiteral("L_CANopen_Triggered_SDO_Address_Input"), 16, 330);
    E_TSDO_In = addEdit(c, QStringLiteral("E_CANopen_Triggered_SDO_Address_Input"), 214, 327, 60);
    L_TSDO_Out = addLabel(c, QStringLiteral("L_CANopen_Triggered_SDO_Address_Output"), 16, 364);
    E_TSDO_Out = addEdit(c, QStringLiteral("E_CANopen_Triggered_SDO_Address_Output"), 214, 361, 60);
    L_HeartBeat = addLabel(c, QStringLiteral("L_CANopen_HeartBeat_Time"), 16, 398);
    E_HeartBeat = addEdit(c, QStringLiteral("E_CANopen_HeartBeat_Time"), 148, 395, 126);
    // These two fields get the filter only so that a full stop is swallowed in them.
    E_TSDO_In->installEventFilter(this);
    E_TSDO_Out->installEventFilter(this);

    m_canopen.collapse = new QToolButton(m_canopen.box);
    m_canopen.collapse->setObjectName(QStringLiteral("Btn_GB_CANopen_Collapse"));
    m_canopen.expand = new QToolButton(m_canopen.box);
    m_canopen.expand->setObjectName(QStringLiteral("Btn_GB_CANopen_Expande"));

    for (Group *g : {&m_snmp, &m_canopen}) {
        g->collapse->setIcon(boxIcon(false));
        g->expand->setIcon(boxIcon(true));
        for (QToolButton *b : {g->collapse, g->expand}) {
            // Both buttons share one place at the top right of the group; only one of them is
            // visible at a time.
            b->setGeometry(280, 10, 11, 11);
            b->setIconSize(QSize(11, 11));
            b->setAutoRaise(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->raise();
        }
        // Both groups start expanded, matching the two visibility flags' initial true, so only the
        // collapse button shows.
        g->expand->hide();
        // Each lambda captures a pointer to its member Group, which lives as long as the dialog.
        connect(g->collapse, &QToolButton::clicked, this, [this, g] { setCollapsed(*g, true); });
        connect(g->expand, &QToolButton::clicked, this, [this, g] { setCollapsed(*g, false); });
    }
}

// ---------------------------------------------------------------- texts

void TFParGen::Set_Lang()
{
    for (QAction *reveal : m_revealActions)
        reveal->setToolTip(m_strings.text(Str::RevealPassPhraseHint));
    // The counters are found as children of the dialog, because addEdit creates them without
    // keeping a pointer.
    for (LengthCounter *counter : findChildren<LengthCounter *>())
        counter->refresh();
    setWindowTitle(m_strings.text(Str::ParGenTitle));
    setDescription(m_strings.text(Str::ParGenHeader));
    m_snmp.box->setTitle(m_strings.text(Str::ParGenSnmpGroup));
    m_canopen.box->setTitle(m_strings.text(Str::ParGenCanopenGroup));

    const std::pair<QLabel *, Str> labels[] = {
        {L_IP, Str::ParGenIpAddress},           {L_SM, Str::ParGenSubnetMask},
        {L_NameSta, Str::ParGenStationName},    {L_Contact, Str::ParGenContact},
        {L_Location, Str::ParGenLocation},      {L_Version, Str::ParGenSnmpVersion},
        {L_User, Str::ParGenUser},              {L_Level, Str::ParGenSecurityLevel},
        {L_Authority, Str::ParGenAuthority},    {L_AuthMode, Str::ParGenAuthorityMode},
        {L_Privacy, Str::ParGenPrivacy},        {L_PrivMode, Str::ParGenPrivacyMode},
        {L_Port, Str::ParGenSnmpPort},          {L_PortTrap, Str::ParGenTrapPort},
        {L_DevId, Str::ParGenDeviceId},         {L_Baud, Str::ParGenBaudRate},
        {L_SdoTimeOut, Str::ParGenSdoTimeout},  {L_TSDO_In, Str::ParGenTsdoInput},
        {L_TSDO_Out, Str::ParGenTsdoOutput},    {L_HeartBeat, Str::ParGenHeartbeat},
    };
    for (const auto &[label, text] : labels) {
        label->setText(m_strings.text(text));
        // Texts differ in length between languages, so each label is resized to its new text.
        label->adjustSize();
    }
    const std::pair<QCheckBox *, Str> checks[] = {
        {CB_EN_GAT, Str::ParGenGateway},
        {CB_Hex, Str::ParGenPrivacyHex},
        {CB_SetOperational, Str::ParGenSetOperational},
        {CB_NetworkStart, Str::ParGenNetworkStart},
        {CB_Sync, Str::ParGenSyncEnable},
        {CB_Restart, Str::ParGenEnableRestart},
        {CB_ResetData, Str::ParGenEnableResetData},
        {CB_TSDO, Str::ParGenTriggeredSdo},
    };
    for (const auto &[check, text] : checks) {
        check->setText(m_strings.text(text));
        // Check boxes take the width of their new text but keep a fixed height of 17.
        check->resize(check->sizeHint().width(), kCheckHeight);
    }

    // Renaming and selecting the version items fires currentIndexChanged. Raising the flag keeps
    // markChanged from treating that as an edit, and the old value is restored rather than
    // cleared, because Set_Lang can run in the middle of a load.
    const bool wasLoading = m_loading;
    m_loading = true;
    for (int i = 0; i < 3; ++i)
        CB_Version->setItemText(i, m_strings.text(int(Str::ParGenSnmpVersionItems) + i));
    CB_Version->setCurrentIndex(2);
    m_loading = wasLoading;

    for (Group *g : {&m_snmp, &m_canopen}) {
        g->collapse->setToolTip(m_strings.text(Str::Collapse));
        g->expand->setToolTip(m_strings.text(Str::Expand));
    }
    Btn_OK->setText(m_strings.text(Str::ParGenOk));
    Btn_Cancel->setText(m_strings.text(Str::ParGenCancel));
    // New texts change label and check sizes, so the layout is redone.
    Move_GroupBoxs();
}

// ---------------------------------------------------------------- values

CommParams TFParGen::values() const
{
    CommParams p;
    for (size_t i = 0; i < 4; ++i) {
        p.ip[i] = E_IP[i]->text();
        p.mask[i] = E_SM[i]->text();
        p.gateway[i] = E_GAT[i]->text();
    }
    p.gatewayEnabled = CB_EN_GAT->isChecked();
    p.stationName = E_NameSta->text();
    p.contact = E_Contact->text();
    p.location = E_Location->text();
    // The version list index 0 to 2 is saved as the SNMP version number 1 to 3.
    p.snmpVersion = CB_Version->currentIndex() + 1;
    p.user = E_User->text();
    p.securityLevel = static_cast<params::SecurityLevel>(CB_Level->currentIndex());
    p.authPassPhrase = E_Authority->text();
    p.authMode = static_cast<params::AuthMode>(CB_AuthMode->currentIndex());
    p.privacyPassPhrase = E_Privacy->text();
    p.privacyMode = static_cast<params::PrivacyMode>(CB_PrivMode->currentIndex());
    p.privacyHex = CB_Hex->isChecked();
    p.snmpPort = E_Port->text();
    p.trapPort = E_PortTrap->text();
    // The data-area sizes have no control; they pass from the last setValues to the saved values
    // unchanged.
    p.inputSize = m_inputSize;
    p.outputSize = m_outputSize;

    p.deviceId = E_DevId->text();
    // The item data, not the index, is used, so an out-of-range rate loaded from the file is saved
    // back as it was unless the user picks a listed rate.
    p.baudRate = CB_Baud->currentData().toInt();
    p.setOperational = CB_SetOperational->isChecked();
    p.networkStart = CB_NetworkStart->isChecked();
    p.startDelay = E_Delay->text();
    p.sdoTimeout = E_SdoTimeOut->text();
    p.syncEnabled = CB_Sync->isChecked();
    p.syncTime = E_SyncTime->text();
    p.enableRestart = CB_Restart->isChecked();
    p.enableResetData = CB_ResetData->isChecked();
    p.triggeredSdo = CB_TSDO->isChecked();
    p.triggeredSdoInput = E_TSDO_In->text();
    p.triggeredSdoOutput = E_TSDO_Out->text();
    p.heartbeatTime = E_HeartBeat->text();
    return p;
}

void TFParGen::setValues(const CommParams &p)
{
    // Set for the whole fill so none of the setText, setChecked and setCurrentIndex calls marks
    // the dialog as changed.
    m_loading = true;
    for (size_t i = 0; i < 4; ++i) {
        E_IP[i]->setText(p.ip[i]);
        E_SM[i]->setText(p.mask[i]);
        E_GAT[i]->setText(p.gateway[i]);
    }
    CB_EN_GAT->setChecked(p.gatewayEnabled);
    E_NameSta->setText(p.stationName);
    E_Contact->setText(p.contact);
    E_Location->setText(p.location);
    // 1 maps to index 0 and 2 to index 1; every other number, for example 0 or 5, shows as version
    // 3.
    CB_Version->setCurrentIndex(p.snmpVersion == 1 ? 0 : p.snmpVersion == 2 ? 1 : 2);
    E_User->setText(p.user);
    CB_Level->setCurrentIndex(int(p.securityLevel));
    E_Authority->setText(p.authPassPhrase);
    CB_AuthMode->setCurrentIndex(int(p.authMode));
    E_Privacy->setText(p.privacyPassPhrase);
    CB_PrivMode->setCurrentIndex(int(p.privacyMode));
    CB_Hex->setChecked(p.privacyHex);
    E_Port->setText(p.snmpPort);
    E_PortTrap->setText(p.trapPort);
    m_inputSize = p.inputSize;
    m_outputSize = p.outputSize;

    E_DevId->setText(p.deviceId);
    // An index outside the list gets an entry of its own, so the user sees
    // that the file holds no valid rate and the value is kept unless a rate
    // is picked.
    while (CB_Baud->count() > params::kBaudRateCount)
        CB_Baud->removeItem(CB_Baud->count() - 1);
    // For example, a rate index of -1 adds an item made of "-1" and the suffix text, with data -1,
    // placed right after the valid rates and selected.
    if (p.baudRate >= 0 && p.baudRate < params::kBaudRateCount) {
        CB_Baud->setCurrentIndex(p.baudRate);
    } else {
        CB_Baud->addItem(QString::number(p.baudRate) + m_strings.text(Str::InvalidBitRateSuffix), p.baudRate);
        CB_Baud->setCurrentIndex(params::kBaudRateCount);
    }
    CB_SetOperational->setChecked(p.setOperational);
    CB_NetworkStart->setChecked(p.networkStart);
    E_Delay->setText(p.startDelay);
    E_SdoTimeOut->setText(p.sdoTimeout);
    CB_Sync->setChecked(p.syncEnabled);
    E_SyncTime->setText(p.syncTime);
    CB_Restart->setChecked(p.enableRestart);
    CB_ResetData->setChecked(p.enableResetData);
    CB_TSDO->setChecked(p.triggeredSdo);
    E_TSDO_In->setText(p.triggeredSdoInput);
    E_TSDO_Out->setText(p.triggeredSdoOutput);
    E_HeartBeat->setText(p.heartbeatTime);
    // Cleared before the relayout, and only after every control is filled.
    m_loading = false;
    Move_GroupBoxs();
}

void TFParGen::markChanged()
{
    if (!m_loading)
        Is_Change = true;
}

// ---------------------------------------------------------------- layout

int TFParGen::GB_PROFINET_Pos_Obj()
{
    // Version 3 shows the user and level rows. A level of at least AuthNoPriv adds the authority
    // rows, and AuthPriv adds the privacy rows too.
    const bool v3 = CB_Version->currentIndex() == 2;
    const int level = CB_Level->currentIndex();
    const bool auth = v3 && level >= int(params::SecurityLevel::AuthNoPriv);
    const bool privacy = v3 && level == int(params::SecurityLevel::AuthPriv);

    // Worked case, version 3 with AuthPriv: the rows start at 347, 381, 415 and 449, the privacy
    // rows at 483 and 517, and the ports at 551 and 585. With version 1 or 2 the ports take 347
    // and 381.
    int top = kFirstOptionalRow;
    auto row = [&](QWidget *label, QWidget *control, bool shown, int controlOffset) {
        placeRow(label, control, shown, top, controlOffset);
        if (shown)
            top += kRowStep;
    };
    row(L_User, E_User, v3, -3);
    row(L_Level, CB_Level, v3, -1);
    row(L_Authority, E_Authority, auth, -3);
    row(L_AuthMode, CB_AuthMode, auth, -1);
    // Kept so the Hex check box can sit on the privacy row wherever that row lands.
    const int privacyTop = top;
    row(L_Privacy, E_Privacy, privacy, -3);
    row(L_PrivMode, CB_PrivMode, privacy, -1);

    // The Hex form is offered only for AES; it doubles the field's limit.
    const bool hexShown = privacy && CB_PrivMode->currentIndex() == int(params::PrivacyMode::AES);
    CB_Hex->setVisible(hexShown);
    if (hexShown) {
        CB_Hex->move(64, privacyTop - 1);
        // With the check box shown, the field starts at 110 and is 164 wide, so it still ends at
        // 274 like the other fields.
        E_Privacy->setGeometry(110, E_Privacy->y(), 164, kEditHeight);
        setLimit(E_Privacy, CB_Hex->isChecked() ? 32 : 16);
    } else if (privacy) {
        E_Privacy->setGeometry(82, E_Privacy->y(), 192, kEditHeight);
        setLimit(E_Privacy, 16);
    }

    placeRow(L_Port, E_Port, true, top, -3);
    placeRow(L_PortTrap, E_PortTrap, true, top + kRowStep, -3);
    // The returned value is the top of the SNMP port row; Move_GroupBoxs derives the group's full
    // height from it.
    return top;
}

void TFParGen::Move_GroupBoxs()
{
    // Combo and check signals fire during building, before the buttons exist.
    if (!Btn_OK)
        return; // still building
    const int portTop = GB_PROFINET_Pos_Obj();
    // The trap port edit sits 31 px below the port row's label top (34 - 3). Adding 21 px for its
    // height and a 15 px margin gives 67; in the AuthPriv case, 551 + 67 = 618.
    const int snmpFull = E_PortTrap->y() + kEditHeight + 15; // port row + 67
    Q_ASSERT(snmpFull == portTop + 67);
    m_snmp.content->setGeometry(0, 0, kGroupWidth, snmpFull);
    m_snmp.box->setGeometry(kGroupLeft, kSnmpGroupTop, kGroupWidth, GB_PROFINET_Visible ? snmpFull : kCollapsedHeight);

    // The CANopen group follows the SNMP group's current height, expanded or collapsed, with a 6
    // px gap.
    const int canopenTop = m_snmp.box->y() + m_snmp.box->height() + 6;
    m_canopen.box->setGeometry(kGroupLeft, canopenTop, kGroupWidth,
                               GB_CANopen_Visible ? kCanopenExpandedHeight : kCollapsedHeight);

    const int bottom = m_canopen.box->y() + m_canopen.box->height();
    // Taller than the screen allows: the groups scroll, the buttons stay.
    const int maxClient = fitArea().height() - screenfit::frameExtraHeight(this);
    // The client height is the content bottom plus 54 for the button row, capped by what fits on
    // the screen. It never falls below the header, one collapsed group and the button row.
    const int client = qMax(kHeaderHeight + kCollapsedHeight + 54, qMin(bottom + 54, maxClient));
    // The groups show from the header down to 6 px above the buttons.
    m_scroll->place(bottom + 6, client - 54 + 6 - kHeaderHeight, kRowStep);
    const int width = kClientWidth + m_scroll->barWidth();
    // A scroll bar widens the window by its own width, and the buttons shift by half of it so they
    // stay centred. For example, a 16 px bar moves OK to x 76 and Cancel to x 200.
    const int buttonsLeft = (width - kClientWidth) / 2;
    Btn_OK->setGeometry(buttonsLeft + 68, client - 41, kOkCancelWidth, kButtonHeight);
    Btn_Cancel->setGeometry(buttonsLeft + 192, client - 41, kOkCancelWidth, kButtonHeight);
    Btn_OK->raise();
    Btn_Cancel->raise();
    setFixedClientSize(width, client);
    // Only a visible window is moved; showEvent positions it at its first showing.
    if (isVisible())
        moveIntoScreen();
}

bool TFParGen::isScrolling() const
{
    return m_scroll->isScrolling();
}

void TFParGen::setFitArea(const QRect &area)
{
    m_fitArea = area;
    Move_GroupBoxs();
}

QRect TFParGen::fitArea() const
{
    return screenfit::area(this, m_fitArea);
}

void TFParGen::setCollapsed(Group &group, bool collapsed)
{
    // The rows go with the group's content: what is out of sight cannot take
    // the focus either. The values stay loaded, checked and saved.
    group.content->setVisible(!collapsed);
    group.collapse->setVisible(!collapsed);
    group.expand->setVisible(collapsed);
    (&group == &m_snmp ? GB_PROFINET_Visible : GB_CANopen_Visible) = !collapsed;
    Move_GroupBoxs();
}

// ---------------------------------------------------------------- show, OK, Cancel

void TFParGen::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    // Show events from the window system, such as restoring a minimized window, skip the reload,
    // so edits in progress survive.
    if (event->spontaneous())
        return;
    FormShow();
    Move_GroupBoxs(); // the screen is known now
    // Centred at the first opening; later where the user left it.
    if (!keptPosition()) {
        const QRect area = fitArea();
        // Centres the window in the fit area.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    moveIntoScreen();
}

void TFParGen::FormShow()
{
    CommParams p;
    // Cleared first, so a file that was broken at an earlier showing but now loads no longer
    // triggers the question on OK.
    m_unreadableFile.clear();
    const QString path = m_parGenPath();
    try {
        p = params::load(path);
    } catch (const XmlError &e) {
        // Nothing is lost: the broken file stays until the user agrees to
        // replace it on OK.
        m_unreadableFile = path;
        // The parameters keep their defaults, and the error message says that defaults are shown.
        m_prompter.error(errorText(e, m_strings) + QStringLiteral("\n") + m_strings.text(Str::DefaultsShownNote));
    }
    // Unchecking each action fires its toggled handler, which puts the field back into password
    // mode, so pass phrases are hidden again at every showing.
    for (QAction *reveal : std::as_const(m_revealActions))
        reveal->setChecked(false);
    setValues(p);
    // setValues does not set the flag, and this also clears any change left over from an earlier
    // showing.
    Is_Change = false;
    E_IP[0]->setFocus();
}

bool TFParGen::Controllo_Dati()
{
    // The check runs on values(), the same set that OK saves.
    const params::CheckResult result = params::check(values(), m_strings);
    if (result.passed())
        return true;
    m_prompter.error(result.message);
    return false;
}

void TFParGen::Btn_OK_Click()
{
    if (!Controllo_Dati())
        return;
    // The path is read again, because the source can give another path than at showing. The
    // question about replacing is asked only when it still names the file that failed to load.
    const QString path = m_parGenPath();
    if (!m_unreadableFile.isEmpty() && m_unreadableFile == path
        && !m_prompter.askYesNo(path + QLatin1Char('\n') + m_strings.text(Str::ReplaceUnreadableParGen)))
        return;
    QString error;
    // On a failed save, the message from save is shown and the dialog stays open with its edits.
    if (!params::save(path, values(), &error)) {
        m_prompter.error(error);
        return;
    }
    // The file was written, so a later OK on the same showing does not ask again.
    m_unreadableFile.clear();
    emit saved();
    accept();
}

void TFParGen::Btn_Cancel_Click()
{
    // Without changes, Cancel closes at once. Saying no keeps the dialog open.
    if (Is_Change && !m_prompter.askYesNo(m_strings.text(Str::ExitWithoutSaving)))
        return;
    // The base reject is called directly, because the overridden reject would run this method
    // again.
    QDialog::reject();
}

void TFParGen::reject()
{
    // Escape goes through the Cancel path, so it asks the same question about unsaved changes.
    Btn_Cancel_Click();
}

void TFParGen::closeEvent(QCloseEvent *event)
{
    // The close box leaves without a question and writes nothing.
    QDialog::reject();
    event->accept();
}

// ---------------------------------------------------------------- window and keys

// The whole window on its screen; where it cannot fit, its top-left corner.
void TFParGen::moveIntoScreen()
{
    // The fit area is the screen's available area unless setFitArea gave another rectangle.
    screenfit::moveInto(this, fitArea());
}

bool TFParGen::event(QEvent *event)
{
    // The window system's frame is known once the window is shown: the
    // height that fits, and the place, follow it.
    if (event->type() == QEvent::WindowActivate)
        Move_GroupBoxs();
    return BaseDialog::event(event);
}

bool TFParGen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return BaseDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only a typed full stop is handled here; every other key and event goes to the base filter.
    if (key->text() != QLatin1String("."))
        return BaseDialog::eventFilter(watched, event);

    // A full stop never enters these fields; in an address octet it moves
    // on to the next octet.
    const std::array<QLineEdit *, 12> octets = {E_IP[0], E_IP[1], E_IP[2], E_IP[3], E_SM[0], E_SM[1],
                                                 E_SM[2], E_SM[3], E_GAT[0], E_GAT[1], E_GAT[2], E_GAT[3]};
    // The octets form one chain of twelve, so a stop in the last IP octet goes to the first mask
    // octet, and one in the last mask octet goes to the first gateway octet.
    for (size_t i = 0; i + 1 < octets.size(); ++i) {
        if (watched == octets[i]) {
            QLineEdit *next = octets[i + 1];
            // The key is swallowed even when the next octet is hidden or disabled, for example
            // while the SNMP group is collapsed; the focus then stays put.
            if (next->isEnabled() && next->isVisible())
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // No octet follows the last gateway octet, and the two triggered SDO fields take no full stop
    // at all.
    if (watched == octets.back() || watched == E_TSDO_In || watched == E_TSDO_Out)
        return true;
    return BaseDialog::eventFilter(watched, event);
}
