#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What the simulator says, in its ready line, of the run it started: where
// it listens and sends, the gateway's node, the sizes of the data areas, the
// nodes the gateway guards and polls and the simulated devices. The Try
// window takes these from the simulator rather than reading the project.
struct TryRun
{
    QString snmp;  // ADDR:PORT
    QString traps; // ADDR:PORT
    QString can;   // PLUGIN:INTERFACE, or simlink::kNoCanBus
    int node = 0;
    int inputSize = 0;
    int outputSize = 0;
    QList<int> guarded;
    QList<int> polled;
    QList<int> devices;

    bool onBus() const;
    static TryRun fromReady(const QJsonObject &ready);
};
