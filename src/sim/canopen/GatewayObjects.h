#pragma once

#include "sim/DataAreas.h"
#include "sim/GatewayConfig.h"
#include "sim/canopen/ObjectDictionary.h"

#include <QHash>
#include <QStringList>

namespace sim {

// The gateway's objects as its SDO server serves them: every object of the
// EDS the configurator writes for these tables (devfiles::gatewayEdsObjects,
// the one list the EDS writer writes from), with the EDS's data types, access
// and defaults ($NODEID resolved). Where the value lives:
// - the SDO server table's objects in the data areas: a read entry's bytes
//   come from the input area; a write entry's go to the output area and, when
//   the index is no read entry too, are read back from there (the EDS makes
//   it rw); a value shorter than the EDS's type is padded with zero bytes;
// - the PDO data objects (7000 + n, 7050 + n) in the areas too: sub j is
//   byte j of receive PDO n in the output area, of transmit PDO n in the
//   input area;
// - 1008 device name holds the station name, 1017 the heartbeat time of the
//   communication parameters; every other object its EDS default, which a
//   download (where the EDS allows it) replaces without changing what the
//   node does.
// SDO server rows the EDS cannot describe (an index outside 0x2000-0x7FFF or
// in the PDO data objects) are not served; leftOut() says which.
class GatewayObjects : public ObjectAccess
{
public:
    GatewayObjects(const GatewayConfig &config, DataAreas &areas);

    ObjectDictionary &dictionary() { return m_dictionary; }
    // One line per SDO server row that is not served, and why.
    const QStringList &leftOut() const { return m_leftOut; }

    quint32 check(quint16 index, quint8 sub, Want want) const override;
    quint32 read(quint16 index, quint8 sub, QByteArray *value) const override;
    quint32 write(quint16 index, quint8 sub, const QByteArray &value) override;

private:
    // An object whose bytes lie in the data areas: byte k of its value is
    // read from readAt[k] and written to writeAt[k].
    struct InAreas
    {
        Area readArea = Area::Input;
        QList<int> readAt;
        Area writeArea = Area::Output;
        QList<int> writeAt;
    };
    static quint32 key(quint16 index, quint8 sub) { return quint32(index) << 8 | sub; }
    void addTableObjects(const GatewayConfig &config);
    void addPdoDataObjects(const GatewayConfig &config);

    DataAreas &m_areas;
    ObjectDictionary m_dictionary;
    QHash<quint32, InAreas> m_inAreas; // index << 8 | sub
    QStringList m_leftOut;
};

} // namespace sim
