#pragma once

#include <QString>
#include <optional>

namespace sim {

// An IPv4 address and a UDP or TCP port, written ADDR:PORT.
struct Endpoint
{
    QString address; // dotted IPv4
    quint16 port = 0;

    QString text() const { return address + QLatin1Char(':') + QString::number(port); }
    bool operator==(const Endpoint &) const = default;
};

// "127.0.0.1:1161" -> the endpoint; nothing unless the address is a dotted
// IPv4 address and the port a number from 1 to 65535. Names are not looked
// up: the simulator never resolves anything.
std::optional<Endpoint> parseEndpoint(QStringView text);

} // namespace sim
