/*
 * Converts CommParams to and from the Par_Gen XML document. Every element is reached through
 * elementName, which looks a Field up in one name table kept in enum order, so reading, writing
 * and check results all name elements the same way. fromDocument keeps typed texts as they are and
 * decodes only "1" flags and list words; load applies it to a file, and serialize writes every
 * element in enum order. save goes through serialize with the fixed service port. Missing elements
 * and unknown list words leave the struct's defaults in place.
 */
#include "core/params/CommParams.h"

#include "core/base/AtomicFile.h"
#include "core/base/Trim.h"
#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"

#include <QFileInfo>

namespace params {

namespace {

// Indexed by static_cast<int>(Field), so the entries must keep the enum's order and number: Ip1 is
// entry 0 and HeartbeatTime entry 44. A name added without its matching enumerator shifts every
// later element on both read and write.
constexpr const char *kElementNames[kElementCount] = {
    "PROFINET_IP1",
    "PROFINET_IP2",
    "PROFINET_IP3",
    "PROFINET_IP4",
    "PROFINET_SM1",
    "PROFINET_SM2",
    "PROFINET_SM3",
    "PROFINET_SM4",
    "PROFINET_GAT1",
    "PROFINET_GAT2",
    "PROFINET_GAT3",
    "PROFINET_GAT4",
    "PROFINET_EN_GAT",
    "PROFINET_PORT",
    "PROFINET_NAME_STA",
    "SNMP_VERSION1",
    "SNMP_VERSION2",
    "SNMP_VERSION3",
    "SNMP_VER3_USER",
    "SNMP_VER3_SECURITY_LEVEL",
    "SNMP_VER3_AUTHORITY",
    "SNMP_VER3_AUTHORITY_MODE",
    "SNMP_VER3_PRIVACY",
    "SNMP_VER3_PRIVACY_MODE",
    "SNMP_VER3_PRIVACY_HEX",
    "SNMP_Port",
    "SNMP_Port_Trap",
    "SNMP_Contact",
    "SNMP_Location",
    elem::kInputAreaSize,
    elem::kOutputAreaSize,
    "CANopen_IDDev",
    "CANopen_BAUDRATE",
    "CANopen_Set_Operational",
    "CANopen_Network_Start",
    "CANopen_Delay",
    "CANopen_SDO_TimeOut",
    "CANopen_Sync_Enable",
    "CANopen_Sync_Time",
    "CANopen_Enable_Restart",
    "CANopen_Enable_Reset_Data",
    "CANopen_Triggered_SDO_Enable",
    "CANopen_Triggered_SDO_Address_Input",
    "CANopen_Triggered_SDO_Address_Output",
    "CANopen_HeartBeat_Time",
};

// No range check here: callers only add 0 to 3 to Ip1, Mask1 or Gateway1, which relies on each
// group of four enumerators being consecutive.
Field fieldAt(int index)
{
    return static_cast<Field>(index);
}

// Index 5 is "250K", the entry kDefaultBaudRate selects.
const char *const kBaudRates[kBaudRateCount] = {"10K", "20K", "50K", "100K", "125K", "250K", "500K", "800K", "1000K"};

// Case-blind comparison of a trimmed list text with an upper-case word. Only
// ASCII letters are folded, so no locale can make two words equal.
bool sameWord(const QString &text, const char *upperWord)
{
    const QString t = systemTrim(text);
    const QLatin1StringView word(upperWord);
    // A length mismatch ends the comparison early. For example, " auth priv " trims to nine
    // characters, matches "AUTH PRIV" letter by letter after folding, and gives true.
    if (t.size() != word.size())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        char16_t c = t[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}

// Writes flags as the one text the reader's flag rule turns on, so a saved true reads back as
// true.
QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// None (-1) and any value outside 0..44 give an empty name rather than reading past the table.
const char *elementName(Field field)
{
    const int i = static_cast<int>(field);
    return i >= 0 && i < kElementCount ? kElementNames[i] : "";
}

// Only the two Auth levels have texts of their own. NoAuthNoPriv, and any value outside the enum,
// write "NoAuth NoPriv", which the reader does not match and so reads back as the default
// NoAuthNoPriv.
QString securityLevelText(SecurityLevel level)
{
    switch (level) {
    case SecurityLevel::AuthNoPriv:
        return QStringLiteral("Auth NoPriv");
    case SecurityLevel::AuthPriv:
        return QStringLiteral("Auth Priv");
    case SecurityLevel::NoAuthNoPriv:
        break;
    }
    return QStringLiteral("NoAuth NoPriv");
}

QString authModeText(AuthMode mode)
{
    // Anything but SHA is written as MD5.
    return mode == AuthMode::SHA ? QStringLiteral("SHA") : QStringLiteral("MD5");
}

QString privacyModeText(PrivacyMode mode)
{
    // Anything but AES is written as DES.
    return mode == PrivacyMode::AES ? QStringLiteral("AES") : QStringLiteral("DES");
}

QString baudRateText(int index)
{
    return index >= 0 && index < kBaudRateCount ? QString::fromLatin1(kBaudRates[index]) : QString();
}

CommParams fromDocument(const pugi::xml_document &doc)
{
    const pugi::xml_node root = xml::root(doc);
    CommParams p;

    // Leaves the target at its default when childText gives nothing, so a missing element never
    // blanks a field.
    auto text = [&](Field f, QString &target) {
        if (const auto t = xml::childText(root, elementName(f)))
            target = *t;
    };
    // A missing flag keeps its default, which is off for every flag.
    auto flag = [&](Field f) { return xml::childText(root, elementName(f)) == QStringLiteral("1"); };

    for (int i = 0; i < 4; ++i) {
        text(fieldAt(int(Field::Ip1) + i), p.ip[size_t(i)]);
        text(fieldAt(int(Field::Mask1) + i), p.mask[size_t(i)]);
        text(fieldAt(int(Field::Gateway1) + i), p.gateway[size_t(i)]);
    }
    p.gatewayEnabled = flag(Field::GatewayEnabled);
    // The service port is fixed: whatever the file holds, it is not used.
    text(Field::StationName, p.stationName);

    // Version 3 unless a flag says otherwise; a later flag wins.
    p.snmpVersion = 3;
    // Example: a file with SNMP_VERSION1 and SNMP_VERSION3 both "1" ends at 3; a file with none of
    // them "1" keeps the preset 3.
    if (flag(Field::SnmpVersion1))
        p.snmpVersion = 1;
    if (flag(Field::SnmpVersion2))
        p.snmpVersion = 2;
    if (flag(Field::SnmpVersion3))
        p.snmpVersion = 3;

    text(Field::User, p.user);
    // A level text that matches neither "AUTH NOPRIV" nor "AUTH PRIV" after folding, including the
    // written "NoAuth NoPriv", keeps NoAuthNoPriv.
    if (const auto t = xml::childText(root, elementName(Field::SecurityLevel))) {
        if (sameWord(*t, "AUTH NOPRIV"))
            p.securityLevel = SecurityLevel::AuthNoPriv;
        else if (sameWord(*t, "AUTH PRIV"))
            p.securityLevel = SecurityLevel::AuthPriv;
    }
    text(Field::AuthPassPhrase, p.authPassPhrase);
    // Only SHA is decoded, so any other text, "MD5" included, leaves the MD5 default. The privacy
    // mode below works the same way, with AES against DES.
    if (const auto t = xml::childText(root, elementName(Field::AuthMode)); t && sameWord(*t, "SHA"))
        p.authMode = AuthMode::SHA;
    text(Field::PrivacyPassPhrase, p.privacyPassPhrase);
    if (const auto t = xml::childText(root, elementName(Field::PrivacyMode)); t && sameWord(*t, "AES"))
        p.privacyMode = PrivacyMode::AES;
    p.privacyHex = flag(Field::PrivacyHex);
    text(Field::SnmpPort, p.snmpPort);
    text(Field::TrapPort, p.trapPort);
    text(Field::Contact, p.contact);
    text(Field::Location, p.location);
    text(Field::InputSize, p.inputSize);
    text(Field::OutputSize, p.outputSize);
    text(Field::DeviceId, p.deviceId);
    // The number is not checked against the list here, so an index such as 12 is kept as read, and
    // baudRateText then gives an empty text for it.
    if (const auto t = xml::childText(root, elementName(Field::BaudRate)))
        p.baudRate = readWholeNumberOr(*t, kDefaultBaudRate);
    p.setOperational = flag(Field::SetOperational);
    p.networkStart = flag(Field::NetworkStart);
    text(Field::StartDelay, p.startDelay);
    text(Field::SdoTimeout, p.sdoTimeout);
    p.syncEnabled = flag(Field::SyncEnabled);
    text(Field::SyncTime, p.syncTime);
    p.enableRestart = flag(Field::EnableRestart);
    p.enableResetData = flag(Field::EnableResetData);
    p.triggeredSdo = flag(Field::TriggeredSdo);
    text(Field::TriggeredSdoInput, p.triggeredSdoInput);
    text(Field::TriggeredSdoOutput, p.triggeredSdoOutput);
    text(Field::HeartbeatTime, p.heartbeatTime);
    return p;
}

CommParams load(const QString &path)
{
    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, path))
        return CommParams{};
    return fromDocument(doc);
}

QByteArray serialize(const CommParams &p)
{
    // Always writes kServicePort, so a save through this overload replaces any other PROFINET_PORT
    // value the file held.
    return serialize(p, QString::fromLatin1(kServicePort));
}

QByteArray serialize(const CommParams &p, const QString &servicePort)
{
    pugi::xml_document doc;
    const pugi::xml_node root = xml::startDocument(doc, kRootName);
    auto put = [&](Field f, const QString &value) { xml::appendTextElement(root, elementName(f), value); };

    // The put calls follow the enum order, so the file's element order matches the name table.
    // ServicePort is written between GatewayEnabled and StationName even though reading ignores
    // it.
    for (int i = 0; i < 4; ++i)
        put(fieldAt(int(Field::Ip1) + i), p.ip[size_t(i)]);
    for (int i = 0; i < 4; ++i)
        put(fieldAt(int(Field::Mask1) + i), p.mask[size_t(i)]);
    for (int i = 0; i < 4; ++i)
        put(fieldAt(int(Field::Gateway1) + i), p.gateway[size_t(i)]);
    put(Field::GatewayEnabled, flagText(p.gatewayEnabled));
    put(Field::ServicePort, servicePort);
    put(Field::StationName, p.stationName);
    put(Field::SnmpVersion1, flagText(p.snmpVersion == 1));
    put(Field::SnmpVersion2, flagText(p.snmpVersion == 2));
    // Exactly one of the three version flags is "1". Any snmpVersion other than 1 or 2 writes
    // version 3, so an out-of-range value reads back as 3.
    put(Field::SnmpVersion3, flagText(p.snmpVersion != 1 && p.snmpVersion != 2));
    put(Field::User, p.user);
    put(Field::SecurityLevel, securityLevelText(p.securityLevel));
    put(Field::AuthPassPhrase, p.authPassPhrase);
    put(Field::AuthMode, authModeText(p.authMode));
    put(Field::PrivacyPassPhrase, p.privacyPassPhrase);
    put(Field::PrivacyMode, privacyModeText(p.privacyMode));
    put(Field::PrivacyHex, flagText(p.privacyHex));
    put(Field::SnmpPort, p.snmpPort);
    put(Field::TrapPort, p.trapPort);
    put(Field::Contact, p.contact);
    put(Field::Location, p.location);
    put(Field::InputSize, p.inputSize);
    put(Field::OutputSize, p.outputSize);
    put(Field::DeviceId, p.deviceId);
    // Written as a number rather than through baudRateText, so an index outside the list survives
    // a save and a load.
    put(Field::BaudRate, QString::number(p.baudRate));
    put(Field::SetOperational, flagText(p.setOperational));
    put(Field::NetworkStart, flagText(p.networkStart));
    put(Field::StartDelay, p.startDelay);
    put(Field::SdoTimeout, p.sdoTimeout);
    put(Field::SyncEnabled, flagText(p.syncEnabled));
    put(Field::SyncTime, p.syncTime);
    put(Field::EnableRestart, flagText(p.enableRestart));
    put(Field::EnableResetData, flagText(p.enableResetData));
    put(Field::TriggeredSdo, flagText(p.triggeredSdo));
    put(Field::TriggeredSdoInput, p.triggeredSdoInput);
    put(Field::TriggeredSdoOutput, p.triggeredSdoOutput);
    put(Field::HeartbeatTime, p.heartbeatTime);
    return xml::serialize(doc);
}

bool save(const QString &path, const CommParams &values, QString *error)
{
    return writeFileAtomically(path, serialize(values), error);
}

} // namespace params
