/*
 * Makes a DCF from EDS text. Every key line whose value mentions $NODEID gets the value
 * resolveEdsValue computes for the node ID, written as upper-case hex, and a commissioning section
 * is appended.
 */
#include "core/devfiles/Dcf.h"

#include "core/devfiles/EdsReader.h"

#include <QList>
#include <optional>

namespace devfiles {

QByteArray dcfText(const QByteArray &eds, const QString &nodeName, int nodeId, int baudKbit)
{
    QList<QByteArray> lines = eds.split('\n');
    for (QByteArray &line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || !line.toUpper().contains("$NODEID"))
            continue;
        const bool cr = line.endsWith('\r');
        const QString value = QString::fromUtf8(line.mid(eq + 1, line.size() - eq - 1 - (cr ? 1 : 0))).trimmed();
        if (const std::optional<quint32> n = resolveEdsValue(value, nodeId))
            line = line.left(eq + 1) + "0x" + QByteArray::number(*n, 16).toUpper() + (cr ? "\r" : "");
    }
    QByteArray out = lines.join('\n');
    // Trailing blank lines shrink to one CR LF, so exactly one empty line separates the EDS text
    // from the appended section.
    while (out.endsWith("\r\n\r\n"))
        out.chop(2);
    out += "\r\n[DeviceComissioning]\r\n";
    out += "NodeID=" + QByteArray::number(nodeId) + "\r\n";
    out += "NodeName=" + nodeName.toUtf8() + "\r\n";
    out += "Baudrate=" + QByteArray::number(baudKbit) + "\r\n";
    out += "\r\n";
    return out;
}

} // namespace devfiles
