#pragma once

#include "sim/DataAreas.h"
#include "sim/GatewayConfig.h"
#include "sim/canopen/ObjectDictionary.h"

#include <QHash>

namespace sim {

// The gateway's objects as its SDO server serves them: the objects of the SDO
// server tables, whose bytes lie in the data areas (a read entry's in the input
// area, a write entry's in the output area; an index in both tables is one
// object, read from the one and written to the other), and the communication
// objects the node holds itself (dictionary()): 1000 device type, 1001 error
// register, 1008 device name (the station name), 1017 producer heartbeat time.
// An index of the dictionary hides table entries of the same index.
class GatewayObjects : public ObjectAccess
{
public:
    GatewayObjects(const GatewayConfig &config, DataAreas &areas);

    ObjectDictionary &dictionary() { return m_dictionary; }

    quint32 check(quint16 index, quint8 sub, Want want) const override;
    quint32 read(quint16 index, quint8 sub, QByteArray *value) const override;
    quint32 write(quint16 index, quint8 sub, const QByteArray &value) override;

private:
    struct TableObject
    {
        const compiler::AccessEntry *read = nullptr;  // its bytes in the input area
        const compiler::AccessEntry *write = nullptr; // its bytes in the output area
    };
    static quint32 key(quint16 index, quint8 sub) { return quint32(index) << 8 | sub; }
    quint32 checkTables(quint16 index, quint8 sub, Want want) const;

    DataAreas &m_areas;
    ObjectDictionary m_dictionary;
    QHash<quint32, TableObject> m_tables; // index << 8 | sub
};

} // namespace sim
