#pragma once

#include "ProductIdentity.h"

#include <QList>
#include <QString>

// The object tree of the gateway's MIB module as numbers: the one place that
// says where each object lives. The MIB writer names these arcs in the module
// text; whatever serves or queries the objects builds its identifiers here.
namespace miboid {

using Arc = quint32;
using Oid = QList<Arc>;

// enterprises (1.3.6.1.4.1) . maker's enterprise number = "varnholt"
inline constexpr Arc kEnterprisesPrefix[] = {1, 3, 6, 1, 4, 1};
inline constexpr Arc kEnterprise = product::kMibEnterpriseNumber;

// Under varnholt.
inline constexpr Arc kGateway = 1;  // gateway
inline constexpr Arc kIdentity = 2; // the module identity
// Under gateway.
inline constexpr Arc kApplication = 1;
// Under application.
inline constexpr Arc kData = 1;
inline constexpr Arc kTraps = 2;
// Under data.
inline constexpr Arc kHelloString = 1;
inline constexpr Arc kCountIn = 2;
inline constexpr Arc kCountOut = 3;
inline constexpr Arc kBufferIn = 4;  // read objects and the blocks managers read
inline constexpr Arc kBufferOut = 5; // write objects and the blocks managers write
// Under bufferin and bufferout: the blocks 1 ... kBlockCount, then the objects.
inline constexpr Arc kBlockCount = 8;
inline constexpr Arc kValues = 9; // bufferinval, bufferoutval
// Under traps.
inline constexpr Arc kTrapsVal = 1;

// 1.3.6.1.4.1.<enterprise>
Oid varnholt();
// varnholt.gateway.application.data
Oid data();
// data.hellostring, data.countin, data.countout
Oid helloString();
Oid countIn();
Oid countOut();
// data.bufferin.<n> (write false) or data.bufferout.<n> (write true), n = 1 ... 8
Oid block(bool write, int n);
// bufferinval.<k> (read object k) or bufferoutval.<k> (write object k), k from 1
Oid object(bool write, int k);
// varnholt.gateway.application.traps.trapsval: the notifications' parent
Oid trapsVal();
// trapsval.<k>: notification trapval<k>
Oid notification(int k);

// ".1.3.6.1..." for messages and listings.
QString dotted(const Oid &oid);

} // namespace miboid
