/*
 * Builds SnmpCredentials from a project's communication parameters and converts versions, security
 * levels and protocols to and from the exact names the simulator's lines use. Each FromName and
 * FromText function tries every enum value through its matching name function, so the names and
 * the parsing stay consistent. Matching is exact and case-sensitive, unlike the case-blind reading
 * of the parameter file.
 */
#include "core/params/SnmpCredentials.h"

namespace params {

SnmpCredentials SnmpCredentials::fromParams(const CommParams &comm, const QByteArray &community)
{
    SnmpCredentials c;
    c.version = comm.snmpVersion == 1 || comm.snmpVersion == 2 ? comm.snmpVersion : 3;
    c.community = community;
    c.user = comm.user.toUtf8();
    c.level = comm.securityLevel;
    c.auth = comm.authMode;
    c.privacy = comm.privacyMode;
    c.authPhrase = comm.authPassPhrase.toLatin1();
    // Decoded whenever the hex flag is on, whatever the privacy mode; the text is trimmed first.
    c.privPhrase = comm.privacyHex ? QByteArray::fromHex(comm.privacyPassPhrase.trimmed().toLatin1())
                                   : comm.privacyPassPhrase.toLatin1();
    return c;
}

QString SnmpCredentials::v3Problem() const
{
    // Sizes are counted in UTF-8 bytes. The checks run in this order, and only the first problem
    // found is returned.
    if (user.isEmpty() || user.size() > kLongestUser)
        return QStringLiteral("the SNMPv3 user name must have 1 to %1 characters").arg(kLongestUser);
    if (authenticates() && authPhrase.size() < kShortestPassPhrase)
        return QStringLiteral("the SNMPv3 authentication pass phrase has fewer than %1 characters")
            .arg(kShortestPassPhrase);
    // Counts bytes after any hex decoding: 16 hex digits give 8 bytes and pass, while 14 digits
    // give 7 bytes and fail.
    if (encrypts() && privPhrase.size() < kShortestPassPhrase)
        return QStringLiteral("the SNMPv3 privacy pass phrase has fewer than %1 bytes").arg(kShortestPassPhrase);
    return {};
}

QString snmpVersionName(int version)
{
    // Any number other than 1 or 2 is named "v3".
    return version == 1 ? QStringLiteral("v1") : version == 2 ? QStringLiteral("v2c") : QStringLiteral("v3");
}

std::optional<int> snmpVersionFromName(QStringView name)
{
    for (int v : {1, 2, 3})
        if (name == snmpVersionName(v))
            return v;
    return std::nullopt;
}

QString securityLevelName(SecurityLevel level)
{
    switch (level) {
    case SecurityLevel::NoAuthNoPriv: return QStringLiteral("noAuthNoPriv");
    case SecurityLevel::AuthNoPriv: return QStringLiteral("authNoPriv");
    case SecurityLevel::AuthPriv: return QStringLiteral("authPriv");
    }
    // Reached only for a value outside the enum. The empty name it gives is matched by no FromName
    // call.
    return {};
}

std::optional<SecurityLevel> securityLevelFromName(QStringView name)
{
    for (SecurityLevel l : {SecurityLevel::NoAuthNoPriv, SecurityLevel::AuthNoPriv, SecurityLevel::AuthPriv})
        if (name == securityLevelName(l))
            return l;
    return std::nullopt;
}

std::optional<AuthMode> authModeFromText(QStringView text)
{
    for (AuthMode m : {AuthMode::MD5, AuthMode::SHA})
        if (text == authModeText(m))
            return m;
    return std::nullopt;
}

std::optional<PrivacyMode> privacyModeFromText(QStringView text)
{
    for (PrivacyMode m : {PrivacyMode::DES, PrivacyMode::AES})
        if (text == privacyModeText(m))
            return m;
    return std::nullopt;
}

} // namespace params
