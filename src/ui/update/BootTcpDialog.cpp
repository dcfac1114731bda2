/*
 * Runs a two-page dialog that prepares a gateway update over TCP/IP and hands it to a separate
 * update program. On the address page, four fields take the address, a button offers the address
 * in the active project's communication parameters, and Ping checks the typed address. Only a
 * found device opens Next, and any edit of the fields closes it again. Next stores the address in
 * the caller's string and shows the options page; Update writes the chosen options to a parameter
 * file in the program folder, then runs the program on a helper thread while a local event loop
 * keeps the window painting. m_busy guards both the ping and the program run.
 */
#include "ui/update/BootTcpDialog.h"

#include "ProductIdentity.h"
#include "core/project/ProgramRunner.h"
#include "core/lang/StringTable.h"
#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"
#include "core/base/Prompter.h"
#include "core/update/UpdateParameters.h"
#include "core/params/CommParams.h"
#include "core/base/Xml.h"
#include "core/base/StringIds.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QToolButton>

namespace {

// String-table entries of the update program's launch.

const QColor kFoundColor(0, 128, 0);
// Red marks both a missing device and an address error.
const QColor kNotFoundColor(255, 0, 0);

constexpr int kPageTop = BaseDialog::kHeaderHeight;
// Both pages fill the client area between the dialog's header and footer bands.
constexpr int kPageHeight = TFBootTCP::kClientHeight - BaseDialog::kHeaderHeight - BaseDialog::kFooterHeight;
constexpr int kUpdateButtonWidth = 170;

QLabel *makeLabel(QWidget *parent, const char *name, int left, int top)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    return label;
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, int left, int top)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Each box reaches the right edge less an 8-pixel margin and starts checked, so every option
    // is on when the dialog is built.
    box->setGeometry(left, top, TFBootTCP::kClientWidth - left - 8, 20);
    box->setChecked(true);
    return box;
}

} // namespace

TFBootTCP::TFBootTCP(UpdatePlaces places, QString &lastIpAddress, const StringTable &strings, Prompter &prompter,
                     QWidget *parent)
    : BaseDialog(parent)
    , m_places(std::move(places))
    , m_lastIpAddress(lastIpAddress)
    , m_strings(strings)
    , m_prompter(prompter)
    , m_pingerFactory(&makeSystemPinger)
    , m_programTimeoutMs(kStartProgramTimeoutMs)
{
    setObjectName(QStringLiteral("FBootTCP"));
    setFixedClientSize(kClientWidth, kClientHeight);
    buildAddressPage();
    buildOptionsPage();
    // Set_Lang comes last because it writes texts into widgets on both pages.
    showAddressPage();
    Set_Lang();
}

TFBootTCP::~TFBootTCP() = default;

void TFBootTCP::buildAddressPage()
{
    m_addressPage = new QWidget(this);
    m_addressPage->setObjectName(QStringLiteral("Pnl_Address"));
    m_addressPage->setGeometry(0, kPageTop, kClientWidth, kPageHeight);

    m_ipAddressLabel = makeLabel(m_addressPage, "L_IP_Address", 16, 10);
    for (int i = 0; i < 4; ++i) {
        auto *field = new QLineEdit(QStringLiteral("0"), m_addressPage);
        field->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        field->setGeometry(16 + 54 * i, 28, 44, 22);
        field->setAlignment(Qt::AlignCenter);
        // Only the first three fields get the filter, because a full stop jumps to the next field
        // and the fourth field has no next one.
        if (i < 3)
            field->installEventFilter(this);
        m_ip[i] = field;
        // A found device is found at the address checked: any other address
        // needs its own check before Next.
        connect(field, &QLineEdit::textChanged, this, [this] {
            // While typing, the project button hides once the fields equal the project address and
            // shows again when they differ.
            offerProjectAddress();
            if (!m_esegui_Ping)
                return;
            m_esegui_Ping = false;
            m_result->clear();
            m_result->setToolTip(QString());
        });
        if (i > 0) {
            // The full stop between two neighbouring fields.
            auto *dot = new QLabel(QStringLiteral("."), m_addressPage);
            dot->setObjectName(QStringLiteral("L_Dot%1").arg(i));
            dot->move(16 + 54 * i - 8, 32);
        }
    }

    // Beside the fields: the address of the device this project configures,
    // offered while the fields hold another one.
    m_useProject = new QToolButton(m_addressPage);
    m_useProject->setObjectName(QStringLiteral("Btn_Project_IP"));
    // The button starts just right of the fourth field and stays hidden until offerProjectAddress
    // decides to show it.
    m_useProject->setGeometry(16 + 54 * 4 - 6, 22, kClientWidth - (16 + 54 * 4 - 6) - 8, 36);
    m_useProject->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_useProject->hide();
    connect(m_useProject, &QToolButton::clicked, this, [this] {
        QString parts[4];
        // An invalid stored address leaves the fields untouched. Setting the texts fires
        // textChanged, which hides the button once the fields match.
        if (!Valid_IP(m_projectAddress, parts[0], parts[1], parts[2], parts[3]))
            return;
        for (int i = 0; i < 4; ++i)
            m_ip[i]->setText(parts[i]);
        // Focus moves to Ping, which is the default button here, so Enter checks the new address.
        m_ping->setFocus(Qt::OtherFocusReason);
    });

    m_pingLabel = makeLabel(m_addressPage, "L_Ping", 16, 62);
    m_ping = new QPushButton(m_addressPage);
    m_ping->setObjectName(QStringLiteral("Btn_Ping"));
    m_ping->setGeometry(16, 80, kButtonWidth, kButtonHeight);
    m_result = makeLabel(m_addressPage, "LPing", 16 + kButtonWidth + 12, 80);
    m_result->resize(kClientWidth - m_result->x() - 8, kButtonHeight);
    QFont bold = m_result->font();
    bold.setBold(true);
    m_result->setFont(bold);

    m_cancel = addFooterButton(QStringLiteral("Btn_Cancel"), kClientWidth - 2 * kButtonWidth - 20);
    m_next = addFooterButton(QStringLiteral("Btn_Next"), kClientWidth - kButtonWidth - 12);

    connect(m_ping, &QPushButton::clicked, this, &TFBootTCP::Btn_PingClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFBootTCP::reject);
    connect(m_next, &QPushButton::clicked, this, &TFBootTCP::Btn_NextClick);

    // Tab runs through the four fields, the project button, Ping, Next and Cancel in reading
    // order, whatever order they were created in.
    setTabOrder(m_ip[0], m_ip[1]);
    setTabOrder(m_ip[1], m_ip[2]);
    setTabOrder(m_ip[2], m_ip[3]);
    setTabOrder(m_ip[3], m_useProject);
    setTabOrder(m_useProject, m_ping);
    setTabOrder(m_ping, m_next);
    setTabOrder(m_next, m_cancel);
}

void TFBootTCP::buildOptionsPage()
{
    m_optionsPage = new QWidget(this);
    m_optionsPage->setObjectName(QStringLiteral("Pnl_Options"));
    m_optionsPage->setGeometry(0, kPageTop, kClientWidth, kPageHeight);

    m_optionsLabel = makeLabel(m_optionsPage, "L_Options", 16, 8);
    QFont bold = m_optionsLabel->font();
    bold.setBold(true);
    m_optionsLabel->setFont(bold);
    m_firmware = makeCheckBox(m_optionsPage, "CB_Firmware", 24, 28);
    m_readFirmware = makeCheckBox(m_optionsPage, "CB_Read_Firm", 44, 48);
    m_project = makeCheckBox(m_optionsPage, "CB_Conf", 24, 74);
    m_readProject = makeCheckBox(m_optionsPage, "CB_Read_Conf", 44, 94);

    // Update takes the left of the footer while Cancel and Next take the right, and it stays
    // hidden until the options page shows.
    m_update = addFooterButton(QStringLiteral("Btn_Update"), 12);
    m_update->resize(kUpdateButtonWidth, kButtonHeight);
    // With autoDefault off, the button does not become the dialog's default when it takes focus.
    m_update->setAutoDefault(false);
    connect(m_update, &QPushButton::clicked, this, &TFBootTCP::Btn_UpdateClick);

    // The waiting text sits in the footer beside Update and wraps when it is long.
    m_waiting = new QLabel(footer());
    m_waiting->setObjectName(QStringLiteral("L_Waiting"));
    m_waiting->setGeometry(12 + kUpdateButtonWidth + 8, 2, kClientWidth - kUpdateButtonWidth - 28, kFooterHeight - 4);
    m_waiting->setWordWrap(true);
    m_waiting->hide();
}

void TFBootTCP::Set_Lang()
{
    setWindowTitle(m_strings.text(Str::UpdateTitle));
    setDescription(m_strings.text(Str::UpdateTitle));
    // The prompt ends with the gateway model name from the product identity.
    m_ipAddressLabel->setText(m_strings.text(Str::UpdateAddressPrompt) + QString::fromLatin1(product::kGatewayModel));
    m_ipAddressLabel->adjustSize();
    m_pingLabel->setText(m_strings.text(Str::UpdateCheckConnection));
    m_pingLabel->adjustSize();
    m_ping->setText(m_strings.text(Str::UpdatePing));
    m_waiting->setText(m_strings.text(Str::WaitingForUpdateProgram));
    m_cancel->setText(m_strings.text(Str::UpdateCancel));
    m_next->setText(m_strings.text(Str::UpdateNext));
    m_optionsLabel->setText(m_strings.text(Str::UpdateOptions));
    m_optionsLabel->adjustSize();
    m_firmware->setText(m_strings.text(Str::UpdateFirmware));
    m_readFirmware->setText(m_strings.text(Str::UpdateReadFirmware));
    m_project->setText(m_strings.text(Str::UpdateProject));
    m_readProject->setText(m_strings.text(Str::UpdateReadProject));
    m_update->setText(m_strings.text(Str::UpdateExecute));
    // The project button's text is translated too, so it is rebuilt with the rest.
    offerProjectAddress();
}

void TFBootTCP::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar, not opened
    // Each real opening starts on the address page with no result, refills the fields from the
    // last used address if it is valid, and reads the project address again.
    showAddressPage();
    m_result->clear();
    m_result->setToolTip(QString());
    QString parts[4];
    if (!m_lastIpAddress.isEmpty() && Valid_IP(m_lastIpAddress, parts[0], parts[1], parts[2], parts[3])) {
        for (int i = 0; i < 4; ++i)
            m_ip[i]->setText(parts[i]);
    }
    m_ipAddressLabel->setText(m_strings.text(Str::UpdateAddressPrompt) + QString::fromLatin1(product::kGatewayModel));
    m_ipAddressLabel->adjustSize();
    // Filling the fields clears a found result only when one was set; resetting the flag here
    // ensures a reopened dialog never starts out found.
    m_esegui_Ping = false;
    m_closeRequested = false;
    m_projectAddress = projectAddress();
    offerProjectAddress();
    m_ip[0]->setFocus(Qt::TabFocusReason);
}

void TFBootTCP::showAddressPage()
{
    m_optionsPage->hide();
    m_update->hide();
    m_waiting->hide();
    m_addressPage->show();
    m_cancel->show();
    m_next->show();
    // On the address page, Enter presses Ping.
    m_ping->setDefault(true);
}

bool TFBootTCP::onOptionsPage() const
{
    // isVisibleTo(this) answers whether the page would be shown with the dialog, so the result is
    // right even while the dialog is hidden.
    return m_optionsPage->isVisibleTo(this);
}

bool TFBootTCP::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        for (int i = 0; i < 3; ++i) {
            if (watched == m_ip[i] && key->text() == QLatin1String(".")) {
                QLineEdit *next = m_ip[i + 1];
                if (next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus))
                    next->setFocus(Qt::TabFocusReason);
                return true; // the full stop is never typed into these fields
            }
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

QString TFBootTCP::projectAddress() const
{
    // With no project folder (no callable, or it returns empty), nothing is offered.
    const QString folder = m_places.projectFolder ? m_places.projectFolder() : QString();
    if (folder.isEmpty())
        return {};
    try {
        // The address is rebuilt from the parts Valid_IP returns, the same form
        // offerProjectAddress builds from the fields, so the two compare alike.
        const params::CommParams values = params::load(QDir(folder).filePath(QString::fromLatin1(params::kFileName)));
        const QString address = values.ip[0] + QLatin1Char('.') + values.ip[1] + QLatin1Char('.') + values.ip[2]
            + QLatin1Char('.') + values.ip[3];
        QString parts[4];
        if (!Valid_IP(address, parts[0], parts[1], parts[2], parts[3]))
            return {};
        return parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2] + QLatin1Char('.') + parts[3];
    } catch (const XmlError &) {
        return {}; // the parameters window tells what is wrong with the file
    }
}

void TFBootTCP::offerProjectAddress()
{
    if (!m_useProject)
        return;
    QString parts[4];
    const bool same = Valid_IP(fieldAddress(), parts[0], parts[1], parts[2], parts[3])
        && parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2] + QLatin1Char('.') + parts[3]
            == m_projectAddress;
    m_useProject->setText(m_strings.text(Str::UpdateProject) + QLatin1Char('\n') + m_projectAddress);
    m_useProject->setToolTip(m_strings.text(Str::UpdateUseProjectAddress).arg(m_projectAddress));
    m_useProject->setAccessibleName(m_useProject->toolTip());
    m_useProject->setVisible(!m_projectAddress.isEmpty() && !same);
}

QString TFBootTCP::fieldAddress() const
{
    // The fields are joined as typed, without any check; the ping, the parameter file and the
    // remembered address all get this form.
    return m_ip[0]->text() + QLatin1Char('.') + m_ip[1]->text() + QLatin1Char('.') + m_ip[2]->text()
        + QLatin1Char('.') + m_ip[3]->text();
}

void TFBootTCP::setResult(const QString &text, const QColor &color)
{
    // The result label's text colour comes from the WindowText role of its own palette.
    QPalette p = m_result->palette();
    p.setColor(QPalette::WindowText, color);
    m_result->setPalette(p);
    m_result->setText(text);
}

void TFBootTCP::reject()
{
    // While the device is pinged, closing ends the check first; while the
    // update program runs, the window stays open.
    if (m_busy) {
        // The flag is read by the ping's wait callback and afterwards by Btn_PingClick, which then
        // closes the window. runUpdateProgram clears it when the program ends, so a close during
        // the update is dropped.
        m_closeRequested = true;
        return;
    }
    BaseDialog::reject();
}

void TFBootTCP::Btn_PingClick()
{
    if (m_busy)
        return;
    m_esegui_Ping = false;
    m_closeRequested = false;
    m_busy = true;
    // The fields and buttons are disabled because the wait callback's processEvents keeps handling
    // input during the check.
    for (QLineEdit *field : m_ip)
        field->setEnabled(false);
    m_ping->setEnabled(false);
    m_next->setEnabled(false);
    m_result->clear();
    m_result->setToolTip(QString());
    setCursor(Qt::BusyCursor);

    QString error;
    std::unique_ptr<IcmpPinger> pinger = m_pingerFactory();
    // Each wait handles pending events, sleeps the given milliseconds, and returns false once a
    // close has been asked for.
    const ConnectionCheckResult result = checkConnection(*pinger, fieldAddress(), m_timing,
                                                         [this](int ms) {
                                                             QCoreApplication::processEvents();
                                                             QThread::msleep(ulong(ms));
                                                             return !m_closeRequested;
                                                         },
                                                         &error);
    pinger.reset();

    unsetCursor();
    for (QLineEdit *field : m_ip)
        field->setEnabled(true);
    m_ping->setEnabled(true);
    m_next->setEnabled(true);
    m_busy = false;

    switch (result) {
    // Only Found sets m_esegui_Ping. Error puts the detailed message in the tooltip, and Aborted
    // leaves the result empty.
    case ConnectionCheckResult::Found:
        m_esegui_Ping = true;
        setResult(m_strings.text(Str::DeviceFound), kFoundColor);
        break;
    case ConnectionCheckResult::NotFound:
        setResult(m_strings.text(Str::DeviceNotFound), kNotFoundColor);
        break;
    case ConnectionCheckResult::Error:
        setResult(m_strings.text(Str::CheckTheIpAddress), kNotFoundColor);
        m_result->setToolTip(error);
        break;
    case ConnectionCheckResult::Aborted:
        break;
    }
    // A close asked for during the check happens now, through the base class, since m_busy is
    // already false.
    if (m_closeRequested) {
        m_closeRequested = false;
        BaseDialog::reject();
        return;
    }
    // Found: Enter goes on with Next; otherwise it checks again.
    if (m_esegui_Ping)
        m_next->setFocus(Qt::OtherFocusReason);
    else
        m_ping->setFocus(Qt::OtherFocusReason);
}

void TFBootTCP::Btn_NextClick()
{
    if (m_busy)
        return;
    // Next needs a found device at the current field contents.
    if (!m_esegui_Ping) {
        m_prompter.error(m_strings.text(Str::DeviceNotInNetwork));
        return;
    }
    m_addressPage->hide();
    m_cancel->hide();
    m_next->hide();
    m_ping->setDefault(false);
    m_optionsPage->show();
    m_update->show();
    m_firmware->setFocus(Qt::TabFocusReason);
    // The address is remembered only after it has passed the check, in the form it was typed.
    m_lastIpAddress = fieldAddress();
}

QString TFBootTCP::parameterFilePath() const
{
    // The parameter file and the update program both lie in the program folder.
    return joinPath(m_places.programFolder, QString::fromLatin1(kUpdateParameterFileName));
}

QString TFBootTCP::updateProgramPath() const
{
    return joinPath(m_places.programFolder, QString::fromLatin1(kUpdateProgramName));
}

bool TFBootTCP::Compile_XML_Parameter()
{
    UpdateRequest request;
    request.ipAddress = fieldAddress();
    request.masterFolder = m_places.masterFolder;
    request.projectFolder = m_places.projectFolder();
    request.firmware = m_firmware->isChecked();
    request.readFirmware = m_readFirmware->isChecked();
    request.project = m_project->isChecked();
    request.readProject = m_readProject->isChecked();

    QString error;
    // The request is composed from the check boxes; if the write fails, its error text is shown
    // and nothing runs.
    if (!writeFileAtomically(parameterFilePath(), composeUpdateParameters(request), &error)) {
        m_prompter.error(error);
        return false;
    }
    return true;
}

void TFBootTCP::Btn_UpdateClick()
{
    if (m_busy)
        return;
    // The order is: accept a missing firmware image, then write the parameter file, then run the
    // program. A refusal or a failed write starts nothing.
    if (!confirmMissingFirmware())
        return;
    if (!Compile_XML_Parameter())
        return;
    runUpdateProgram();
}

// The parameter file would name a firmware image that is not there.
bool TFBootTCP::confirmMissingFirmware()
{
    // The image only matters when the firmware is to be sent.
    if (!m_firmware->isChecked())
        return true;
    const QString image = joinPath(m_places.masterFolder, QString::fromLatin1(kFirmwareImageName));
    if (QFileInfo(image).isFile())
        return true;
    // Yes goes on without the image, and No stops the update.
    return m_prompter.askYesNo(m_strings.text(Str::FirmwareFileMissing) + QLatin1Char('\n') + image + QStringLiteral("\n\n") +
                               m_strings.text(Str::GoOnWithoutFirmware));
}

void TFBootTCP::runUpdateProgram()
{
    const QString program = updateProgramPath();
    // A missing program is reported with its path, and nothing is sent to the device.
    if (!QFileInfo(program).isFile()) {
        m_prompter.error(m_strings.text(Str::UpdateProgramNotFound) + QLatin1Char('\n') + program + QStringLiteral("\n\n") + m_strings.text(Str::NothingSentToDevice));
        return;
    }

    // The program runs on a helper thread so that this window keeps painting
    // and shows that it waits; its controls take no input meanwhile.
    m_busy = true;
    m_optionsPage->setEnabled(false);
    m_update->setEnabled(false);
    m_waiting->show();
    setCursor(Qt::WaitCursor);

    ProgramResult outcome;
    // The timeout and folder are copied into the thread's lambda, while outcome is captured by
    // reference; that holds because wait() below returns only after the thread has ended.
    const int timeoutMs = m_programTimeoutMs;
    QEventLoop loop;
    // The update program starts in the program folder, where its parameter
    // file Ethernet_Update.xml lies, wherever the configurator was started.
    const QString folder = m_places.programFolder;
    std::unique_ptr<QThread> worker(QThread::create([&outcome, program, timeoutMs, folder] {
        outcome = runProgram(program, QStringList(), timeoutMs, folder);
    }));
    // finished is emitted on the worker thread, so quit is queued to this thread. If the worker
    // ends before exec starts, the queued quit still waits in the event queue, so exec returns.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    // wait() ensures the thread is fully done before outcome is read and the QThread is destroyed.
    worker->wait();

    unsetCursor();
    m_waiting->hide();
    m_optionsPage->setEnabled(true);
    m_update->setEnabled(true);
    m_busy = false;
    // A close asked for while the program ran is dropped here.
    m_closeRequested = false;

    // A start failure says nothing was sent. A finished program that crashed or exited non-zero
    // shows its exit code and path. Any other outcome shows nothing.
    if (outcome.outcome == ProgramOutcome::StartFailed)
        m_prompter.error(m_strings.text(Str::UpdateProgramNotStarted) + QLatin1Char('\n') + program + QStringLiteral("\n\n") + m_strings.text(Str::NothingSentToDevice));
    else if (outcome.outcome == ProgramOutcome::Finished && (outcome.crashed || outcome.exitCode != 0))
        m_prompter.error(m_strings.text(outcome.crashed ? Str::UpdateProgramCrashed : Str::UpdateProgramExitCode) +
                         QLatin1Char(' ') + QString::number(outcome.exitCode) + QLatin1Char('\n') + program);
}
