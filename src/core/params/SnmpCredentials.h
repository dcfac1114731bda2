#pragma once

#include "core/params/CommParams.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace params {

// Who a manager is to the gateway's SNMP agent, by the one set of rules that
// the simulated agent and the configurator's manager share: a community for
// SNMPv1 and v2c (each object has its own), or the one SNMPv3 user with its
// security level, protocols and pass phrases.
struct SnmpCredentials
{
    // USM's bounds: a user name of 1 to 32 bytes, pass phrases of at least
    // 8 bytes (shorter ones give no key).
    static constexpr int kLongestUser = 32;
    static constexpr int kShortestPassPhrase = 8;

    int version = 3; // 1, 2 (v2c) or 3
    QByteArray community;
    QByteArray user; // UTF-8
    SecurityLevel level = SecurityLevel::NoAuthNoPriv;
    AuthMode auth = AuthMode::MD5;
    PrivacyMode privacy = PrivacyMode::DES;
    // The pass phrases as bytes: the text's Latin-1 bytes, or, for a privacy
    // pass phrase in hex form, the bytes its digits stand for.
    QByteArray authPhrase;
    QByteArray privPhrase;

    // The agent settings of a project's communication parameters: version 1
    // or 2 as chosen, any other choice v3; `community` for v1/v2c.
    static SnmpCredentials fromParams(const CommParams &comm, const QByteArray &community = {});

    bool authenticates() const { return level != SecurityLevel::NoAuthNoPriv; }
    bool encrypts() const { return level == SecurityLevel::AuthPriv; }

    // Why these settings cannot make an SNMPv3 user (a user name of no or
    // too many bytes, a pass phrase its level needs that is too short);
    // empty when they can.
    QString v3Problem() const;

    bool operator==(const SnmpCredentials &) const = default;
};

// The names of the agent's settings in the simulator's lines: "v1", "v2c",
// "v3"; "noAuthNoPriv", "authNoPriv", "authPriv"; the protocols as the
// communication parameters write them ("MD5", "SHA", "DES", "AES").
QString snmpVersionName(int version);
std::optional<int> snmpVersionFromName(QStringView name);
QString securityLevelName(SecurityLevel level);
std::optional<SecurityLevel> securityLevelFromName(QStringView name);
std::optional<AuthMode> authModeFromText(QStringView text);
std::optional<PrivacyMode> privacyModeFromText(QStringView text);

} // namespace params
