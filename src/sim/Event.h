#pragma once

#include "core/simlink/Events.h"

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

// An event line: the kind's name goes into "event", `fields` (named with
// simlink::key) are added as they are.
Event makeEvent(simlink::EventKind kind, const QString &text, QJsonObject fields = {});
Event makeWarning(const QString &text);

} // namespace sim

Q_DECLARE_METATYPE(sim::Event)
