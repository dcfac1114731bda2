/*
 * makeEvent writes the kind's name into the JSON event field, replacing any event field in
 * `fields`. makeWarning puts "warning: " before the text and stores the bare text as message.
 */
#include "sim/Event.h"

namespace sim {

Event makeEvent(simlink::EventKind kind, const QString &text, QJsonObject fields)
{
    fields.insert(simlink::key::kEvent, QString(simlink::eventName(kind)));
    return {text, fields};
}

Event makeWarning(const QString &text)
{
    return makeEvent(simlink::EventKind::Warning, QStringLiteral("warning: ") + text,
                     {{simlink::key::kMessage, text}});
}

} // namespace sim
