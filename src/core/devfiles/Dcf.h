#pragma once

#include <QByteArray>
#include <QString>

// The device configuration file (DCF) of one gateway: its EDS as the
// configuration of one node.
namespace devfiles {

// `eds` (the EDS writer's text) with every $NODEID value resolved for
// `nodeId` and the commissioning section filled in: node ID, `nodeName` and
// the bit rate in kbit/s. Lines and line ends stay as the EDS has them.
QByteArray dcfText(const QByteArray &eds, const QString &nodeName, int nodeId, int baudKbit);

} // namespace devfiles
