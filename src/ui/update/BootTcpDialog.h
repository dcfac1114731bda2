#pragma once

#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/TextSource.h"
#include "core/update/ConnectionCheck.h"

#include <functional>
#include <memory>

class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class StringTable;

// Where the update dialog finds what it sends and runs.
struct UpdatePlaces
{
    QString programFolder; // the update program and its parameter file
    QString masterFolder;  // the firmware image
    TextSource projectFolder; // the active project (its bank files)
};

// Update dialog: the device address with its connection check, then the
// update options; Execute writes Ethernet_Update.xml and runs the update
// program, waiting for it to end.
class TFBootTCP : public BaseDialog
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 350;
    static constexpr int kClientHeight = 233;

    using PingerFactory = std::function<std::unique_ptr<IcmpPinger>()>;

    // `lastIpAddress` is the address shown first; Next stores the address
    // that was checked there (the settings keep it).
    TFBootTCP(UpdatePlaces places, QString &lastIpAddress, const StringTable &strings, Prompter &prompter,
              QWidget *parent = nullptr);
    ~TFBootTCP() override;

    void Set_Lang() override;

    // Writes the update parameter file from the fields and check boxes; on
    // failure tells the user why and returns false.
    bool Compile_XML_Parameter();

    // The path of the parameter file and of the update program.
    QString parameterFilePath() const;
    QString updateProgramPath() const;

    // Replaces the system pinger (tests use one that never answers).
    void setPingerFactory(PingerFactory factory) { m_pingerFactory = std::move(factory); }
    void setCheckTiming(const ConnectionCheckTiming &timing) { m_timing = timing; }
    // How long Execute waits for the update program (150 s unless told).
    void setUpdateProgramTimeout(int ms) { m_programTimeoutMs = ms; }

    // True once the last connection check found the device.
    bool deviceFound() const { return m_esegui_Ping; }
    bool onOptionsPage() const;
    // True while a connection check or the wait for the update program runs.
    bool isBusy() const { return m_busy; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAddressPage();
    void buildOptionsPage();
    void showAddressPage();
    void setResult(const QString &text, const QColor &color);
    QString fieldAddress() const;
    // The address ParGen.xml of the active project gives the gateway, or
    // empty when the file cannot be read or holds no valid address.
    QString projectAddress() const;
    void offerProjectAddress();

    void Btn_PingClick();
    void Btn_NextClick();
    void Btn_UpdateClick();
    bool confirmMissingFirmware();
    void runUpdateProgram();

    UpdatePlaces m_places;
    QString &m_lastIpAddress;
    const StringTable &m_strings;
    Prompter &m_prompter;
    PingerFactory m_pingerFactory;
    ConnectionCheckTiming m_timing;
    int m_programTimeoutMs;

    bool m_esegui_Ping = false;
    bool m_busy = false;
    bool m_closeRequested = false;

    QWidget *m_addressPage = nullptr;
    QLabel *m_ipAddressLabel = nullptr;
    QLineEdit *m_ip[4] = {};
    QLabel *m_pingLabel = nullptr;
    QPushButton *m_ping = nullptr;
    QToolButton *m_useProject = nullptr;
    QString m_projectAddress;
    QLabel *m_result = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_next = nullptr;

    QWidget *m_optionsPage = nullptr;
    QLabel *m_optionsLabel = nullptr;
    QCheckBox *m_firmware = nullptr;
    QCheckBox *m_readFirmware = nullptr;
    QCheckBox *m_project = nullptr;
    QCheckBox *m_readProject = nullptr;
    QLabel *m_waiting = nullptr;
    QPushButton *m_update = nullptr;
};
