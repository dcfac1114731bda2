/*
 * Splits at the last colon. The port must be 1 to 65535 with no plus sign. The host must parse as
 * IPv4 and contain exactly three dots. The address is returned in QHostAddress's own text form.
 */
#include "sim/Endpoint.h"

#include <QHostAddress>

namespace sim {

std::optional<Endpoint> parseEndpoint(QStringView text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // A colon at position 0 would leave an empty host; no colon at all gives -1.
    if (colon <= 0)
        return std::nullopt;
    const QStringView host = text.left(colon);
    const QStringView port = text.mid(colon + 1);
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number < 1 || number > 65535 || port.startsWith(QLatin1Char('+')))
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(host.toString()) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    // Only the four-part dotted form: "127.1" or "2130706433" are refused.
    if (host.count(QLatin1Char('.')) != 3)
        return std::nullopt;
    return Endpoint{address.toString(), quint16(number)};
}

} // namespace sim
