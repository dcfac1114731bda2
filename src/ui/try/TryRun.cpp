/*
 * Builds a TryRun from the simulator's ready line. A missing key gives an empty string, a zero
 * number or an empty list; negative area sizes become zero, and of each device object only its
 * node is kept.
 */
#include "ui/try/TryRun.h"

#include "core/simlink/Defaults.h"
#include "core/simlink/Events.h"

#include <QJsonArray>

namespace key = simlink::key;

namespace {

QList<int> numbers(const QJsonArray &array)
{
    QList<int> out;
    // A value that is not a whole number is taken as 0.
    for (const QJsonValue &v : array)
        out.append(v.toInt());
    return out;
}

} // namespace

bool TryRun::onBus() const
{
    // An empty bus or kNoCanBus both mean the gateway is on no bus.
    return !can.isEmpty() && can != simlink::kNoCanBus;
}

TryRun TryRun::fromReady(const QJsonObject &ready)
{
    TryRun run;
    run.snmp = ready.value(key::kSnmp).toString();
    run.traps = ready.value(key::kTraps).toString();
    run.can = ready.value(key::kCan).toString();
    run.node = ready.value(key::kNode).toInt();
    run.inputSize = qMax(0, ready.value(key::kInputSize).toInt());
    run.outputSize = qMax(0, ready.value(key::kOutputSize).toInt());
    run.guarded = numbers(ready.value(key::kGuarded).toArray());
    run.polled = numbers(ready.value(key::kPolled).toArray());
    for (const QJsonValue &d : ready.value(key::kDevices).toArray())
        run.devices.append(d.toObject().value(key::kNode).toInt());
    return run;
}
