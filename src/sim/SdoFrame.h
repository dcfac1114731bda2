#pragma once

#include <QByteArray>
#include <QtEndian>

namespace sim {

// An SDO frame's eight bytes: the command byte, the object's index and
// sub-index, then up to four data bytes (the rest zero).
inline QByteArray sdoFrame(quint8 command, quint16 index, quint8 sub, const QByteArray &data = {})
{
    QByteArray f(8, '\0');
    f[0] = char(command);
    qToLittleEndian<quint16>(index, f.data() + 1);
    f[3] = char(sub);
    for (int i = 0; i < qMin<int>(4, int(data.size())); ++i)
        f[4 + i] = data[i];
    return f;
}

} // namespace sim
