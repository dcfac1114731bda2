#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace sim {

// One line the simulator prints: as text, and as a JSON object for --json.
// Every JSON line has "event" (what happened: "ready", "set", "trap",
// "warning", ...) or "answer"/"error" (the reply to a control line).
struct Event
{
    QString text;
    QJsonObject json;
};

// An event line: `kind` goes into "event", `fields` are added as they are.
Event makeEvent(const QString &kind, const QString &text, QJsonObject fields = {});
Event makeWarning(const QString &text);

} // namespace sim

Q_DECLARE_METATYPE(sim::Event)
