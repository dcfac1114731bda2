/*
 * Translates between event kinds and their wire names through one table, turns one JSON text line
 * of the simulator into a Line, and writes or reads an agent's SNMP credentials in an event
 * object. eventName and eventKind both scan kNames, so a kind added to the enum needs one new
 * entry there. parseLine relies on eventKind to fill a Line's kind.
 */
#include "core/simlink/Events.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <array>
#include <utility>

namespace simlink {

namespace {

// EventKind::Unknown has no entry, so eventName(Unknown) falls through to "unknown" and
// eventKind("unknown") also gives Unknown.
constexpr std::array<std::pair<EventKind, QLatin1StringView>, 17> kNames{{
    {EventKind::Ready, QLatin1StringView("ready")},
    {EventKind::Snmp, QLatin1StringView("snmp")},
    {EventKind::Object, QLatin1StringView("object")},
    {EventKind::Warning, QLatin1StringView("warning")},
    {EventKind::Set, QLatin1StringView("set")},
    {EventKind::SetRefused, QLatin1StringView("set-refused")},
    {EventKind::Trap, QLatin1StringView("trap")},
    {EventKind::Nmt, QLatin1StringView("nmt")},
    {EventKind::Frame, QLatin1StringView("frame")},
    {EventKind::SdoAbort, QLatin1StringView("sdo-abort")},
    {EventKind::Tsdo, QLatin1StringView("tsdo")},
    {EventKind::NodeLost, QLatin1StringView("node-lost")},
    {EventKind::NodeBack, QLatin1StringView("node-back")},
    {EventKind::Restart, QLatin1StringView("restart")},
    {EventKind::PdoLength, QLatin1StringView("pdo-length")},
    {EventKind::PdoBack, QLatin1StringView("pdo-back")},
    {EventKind::PdoTimeout, QLatin1StringView("pdo-timeout")},
}};

} // namespace

QLatin1StringView eventName(EventKind kind)
{
    for (const auto &[k, name] : kNames)
        if (k == kind)
            return name;
    return QLatin1StringView("unknown");
}

EventKind eventKind(QAnyStringView name)
{
    // Names compare exactly, case counting, so "Ready" gives Unknown.
    for (const auto &[k, n] : kNames)
        if (QAnyStringView::equal(name, n))
            return k;
    return EventKind::Unknown;
}

std::optional<Line> parseLine(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
    // A syntax error and valid JSON that is not an object, such as an array or a number, both give
    // nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    Line line;
    line.json = doc.object();
    // The members are tested in this order, so a line carrying both "event" and "answer" is an
    // Event.
    if (line.json.contains(key::kEvent)) {
        line.type = Line::Type::Event;
        // A non-string or unrecognised name gives EventKind::Unknown, and the line is still
        // returned.
        line.kind = eventKind(line.json.value(key::kEvent).toString());
    } else if (line.json.contains(key::kAnswer)) {
        line.type = Line::Type::Answer;
    } else if (line.json.contains(key::kError)) {
        line.type = Line::Type::Error;
    } else {
        return std::nullopt;
    }
    return line;
}

void putCredentials(QJsonObject &event, const params::SnmpCredentials &c)
{
    event.insert(key::kVersion, params::snmpVersionName(c.version));
    // Only SNMPv3 carries user, level and modes; any other version stops after its name.
    if (c.version != 3)
        return;
    event.insert(key::kUser, QString::fromUtf8(c.user));
    event.insert(key::kLevel, params::securityLevelName(c.level));
    if (c.authenticates())
        event.insert(key::kAuth, params::authModeText(c.auth));
    if (c.encrypts())
        event.insert(key::kPriv, params::privacyModeText(c.privacy));
}

params::SnmpCredentials credentialsOf(const QJsonObject &event)
{
    params::SnmpCredentials c;
    const auto text = [&event](QLatin1StringView name) { return event.value(name).toString(); };
    // Each field keeps its default when its member is missing or its name is not recognised; when
    // the resulting version is not 3, the v3 members are not read at all.
    c.version = params::snmpVersionFromName(text(key::kVersion)).value_or(c.version);
    if (c.version != 3)
        return c;
    c.user = text(key::kUser).toUtf8();
    c.level = params::securityLevelFromName(text(key::kLevel)).value_or(c.level);
    c.auth = params::authModeFromText(text(key::kAuth)).value_or(c.auth);
    c.privacy = params::privacyModeFromText(text(key::kPriv)).value_or(c.privacy);
    return c;
}

} // namespace simlink
