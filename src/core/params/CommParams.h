#pragma once

#include "core/base/FileNames.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace pugi {
class xml_document;
}

// The communication parameters of a project: the gateway's Ethernet identity,
// its SNMP agent and its CANopen node settings, kept in ParGen.xml. Values are
// kept as the texts the user typed; only flags and list choices are decoded.
namespace params {

inline constexpr const char *kFileName = projectfile::kParGen;
inline constexpr const char *kRootName = "Par_Gen";
// The device's service port: fixed for this product, never shown or edited.
inline constexpr const char *kServicePort = "34964";
// Number of bit rates the gateway knows (index 0 to 8).
inline constexpr int kBaudRateCount = 9;
inline constexpr int kDefaultBaudRate = 5; // 250K

enum class SecurityLevel { NoAuthNoPriv, AuthNoPriv, AuthPriv };
enum class AuthMode { MD5, SHA };
enum class PrivacyMode { DES, AES };

// One value per element of ParGen.xml, in file order. Used to name the field
// a check refused.
enum class Field {
    None = -1,
    Ip1, Ip2, Ip3, Ip4,
    Mask1, Mask2, Mask3, Mask4,
    Gateway1, Gateway2, Gateway3, Gateway4,
    GatewayEnabled,
    ServicePort,
    StationName,
    SnmpVersion1, SnmpVersion2, SnmpVersion3,
    User,
    SecurityLevel,
    AuthPassPhrase,
    AuthMode,
    PrivacyPassPhrase,
    PrivacyMode,
    PrivacyHex,
    SnmpPort,
    TrapPort,
    Contact,
    Location,
    InputSize,
    OutputSize,
    DeviceId,
    BaudRate,
    SetOperational,
    NetworkStart,
    StartDelay,
    SdoTimeout,
    SyncEnabled,
    SyncTime,
    EnableRestart,
    EnableResetData,
    TriggeredSdo,
    TriggeredSdoInput,
    TriggeredSdoOutput,
    HeartbeatTime,
};

inline constexpr int kElementCount = 45;

// Element name of a field in ParGen.xml.
const char *elementName(Field field);

struct CommParams
{
    std::array<QString, 4> ip{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"), QStringLiteral("5")};
    std::array<QString, 4> mask{QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("0")};
    std::array<QString, 4> gateway{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"), QStringLiteral("1")};
    bool gatewayEnabled = false;

    QString stationName = QStringLiteral("devicename1");
    int snmpVersion = 3; // 1, 2 or 3
    QString user;
    SecurityLevel securityLevel = SecurityLevel::NoAuthNoPriv;
    QString authPassPhrase;
    AuthMode authMode = AuthMode::MD5;
    QString privacyPassPhrase;
    PrivacyMode privacyMode = PrivacyMode::DES;
    bool privacyHex = false;
    QString snmpPort = QStringLiteral("161");
    QString trapPort = QStringLiteral("162");
    QString contact;
    QString location;

    // Sizes of the input and output data areas; never edited by the user.
    QString inputSize = QStringLiteral("1439");
    QString outputSize = QStringLiteral("1439");

    QString deviceId = QStringLiteral("1");
    // Index into 10K ... 1000K. A file may hold an index outside the list; it
    // is kept as it is until the user picks a rate.
    int baudRate = kDefaultBaudRate;
    bool setOperational = false;
    bool networkStart = false;
    QString startDelay = QStringLiteral("0");
    QString sdoTimeout = QStringLiteral("10000");
    bool syncEnabled = false;
    QString syncTime = QStringLiteral("1000");
    bool enableRestart = false;
    bool enableResetData = false;
    bool triggeredSdo = false;
    QString triggeredSdoInput = QStringLiteral("0");
    QString triggeredSdoOutput = QStringLiteral("0");
    QString heartbeatTime = QStringLiteral("1000");

    bool operator==(const CommParams &) const = default;
};

// The fixed texts of the lists, as they are written to the file.
QString securityLevelText(SecurityLevel level);
QString authModeText(AuthMode mode);
QString privacyModeText(PrivacyMode mode);
// "10K" ... "1000K"; empty for an index outside the list.
QString baudRateText(int index);

// Reads a parsed ParGen.xml by the read rules: the document's first node is
// the root, each element is the first child with exactly its name, a missing
// or non-text element takes its default, flags are on only for "1".
CommParams fromDocument(const pugi::xml_document &doc);

// Loads ParGen.xml. A file that does not exist gives the defaults; a file
// that cannot be read or is not well-formed throws XmlError (file and place).
CommParams load(const QString &path);

// The bytes of ParGen.xml for `values`: the root Par_Gen with the 45
// elements in file order, the service port always 34964, then the version
// comment. Nothing else is written.
QByteArray serialize(const CommParams &values);
// The same file with `servicePort` as the PROFINET_PORT text in place of the
// dialog's fixed kServicePort (a decompiled project keeps the port its
// images hold).
QByteArray serialize(const CommParams &values, const QString &servicePort);

// Writes ParGen.xml whole, replacing any earlier file. On failure the earlier
// file is left as it was and `error` says why.
bool save(const QString &path, const CommParams &values, QString *error = nullptr);

} // namespace params
