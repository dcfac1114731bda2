/*
 * Builds SNMP object identifiers by appending arcs to the enterprise root, and renders them as
 * dotted text. Each function extends the OID of its parent node, so the layout of the tree lives
 * in the constants and in this chain of calls.
 */
#include "core/devfiles/MibOids.h"

#include <QStringList>

namespace miboid {

Oid varnholt()
{
    Oid oid(std::begin(kEnterprisesPrefix), std::end(kEnterprisesPrefix));
    oid.append(kEnterprise);
    return oid;
}

Oid data()
{
    return varnholt() << kGateway << kApplication << kData;
}

Oid helloString()
{
    return data() << kHelloString;
}

Oid countIn()
{
    return data() << kCountIn;
}

Oid countOut()
{
    return data() << kCountOut;
}

Oid block(bool write, int n)
{
    return data() << (write ? kBufferOut : kBufferIn) << Arc(n);
}

Oid object(bool write, int k)
{
    return data() << (write ? kBufferOut : kBufferIn) << kValues << Arc(k);
}

Oid trapsVal()
{
    return varnholt() << kGateway << kApplication << kTraps << kTrapsVal;
}

Oid notification(int k)
{
    return trapsVal() << Arc(k);
}

// Each arc is written with a dot before it, so {1,3,6} becomes ".1.3.6" and an empty OID becomes
// an empty string.
QString dotted(const Oid &oid)
{
    QString out;
    for (Arc arc : oid)
        out += QLatin1Char('.') + QString::number(arc);
    return out;
}

} // namespace miboid
