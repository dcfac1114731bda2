#include "sim/Event.h"

namespace sim {

Event makeEvent(const QString &kind, const QString &text, QJsonObject fields)
{
    fields.insert(QStringLiteral("event"), kind);
    return {text, fields};
}

Event makeWarning(const QString &text)
{
    return makeEvent(QStringLiteral("warning"), QStringLiteral("warning: ") + text,
                     {{QStringLiteral("message"), text}});
}

} // namespace sim
