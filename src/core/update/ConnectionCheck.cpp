/*
 * Checks whether an IPv4 host answers ICMP echo requests. checkConnection parses the host with
 * parseIpv4Literal, opens the pinger once, then runs attempts. Each attempt sends one request and
 * polls it in steps through waitStep. SocketPinger shares its socket, sequence number and Reply
 * state across send, poll and drain. send resets that state, so poll only describes the newest
 * request, and the overall result is that of the last attempt alone.
 */
#include "core/update/ConnectionCheck.h"

#include "core/base/Trim.h"
#include "core/base/WholeNumber.h"

#include <QElapsedTimer>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString systemError(const char *what, int code)
{
    // The error code is passed in rather than read from errno, because a later system call (such
    // as the second socket attempt in open) may already have overwritten errno.
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(code)));
}

// Adds the data as big-endian 16-bit words, with an odd last byte taken as the high byte of a
// zero-padded word, then folds the carries and complements. For example, the bytes 08 00 00 00 sum
// to 0x0800 and give 0xF7FF.
quint16 internetChecksum(const unsigned char *data, size_t size)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    if (size % 2)
        sum += quint32(data[size - 1]) << 8;
    // Folding adds the carry back into the low 16 bits; 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

class SocketPinger final : public IcmpPinger
{
public:
    ~SocketPinger() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool open(quint32 address, QString *error) override
    {
        // Reopening closes the earlier socket first, so repeated open calls leave only one
        // descriptor.
        if (m_fd >= 0)
            ::close(m_fd);
        m_address = address;
        // The datagram kind needs no privilege where the system's ping group
        // range admits us; the kernel then picks the identifier and filters
        // replies for us.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        m_raw = false;
        if (m_fd < 0) {
            // Saved now because the raw socket call below replaces errno, and both reasons go into
            // the message.
            const int dgramError = errno;
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_raw = true;
            if (m_fd < 0) {
                if (error) {
                    *error = systemError("ICMP datagram socket", dgramError) + QStringLiteral("; ")
                        + systemError("raw ICMP socket", errno);
                }
                return false;
            }
        }
        // Mixes the process id with the object's address; matches compares it only on a raw
        // socket.
        m_identifier = quint16(::getpid() ^ (quintptr(this) >> 4));
        return true;
    }

    bool send(const QByteArray &payload, QString *error) override
    {
        if (m_fd < 0) {
            if (error)
                *error = QStringLiteral("no ICMP socket");
            return false;
        }
        // Empties the receive queue before the sequence changes, so datagrams already waiting are
        // read under the old request and cannot settle the new one.
        drain();
        ++m_sequence;
        m_state = Reply::Pending;

        // The eight header bytes start at zero, and the checksum field must be zero while the
        // checksum is computed over the whole packet.
        QByteArray packet(8, '\0');
        packet += payload;
        auto *p = reinterpret_cast<unsigned char *>(packet.data());
        p[0] = ICMP_ECHO;
        p[1] = 0;
        p[4] = quint8(m_identifier >> 8);
        p[5] = quint8(m_identifier);
        p[6] = quint8(m_sequence >> 8);
        p[7] = quint8(m_sequence);
        const quint16 sum = internetChecksum(p, size_t(packet.size()));
        p[2] = quint8(sum >> 8);
        p[3] = quint8(sum);

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(m_address);
        const ssize_t sent = ::sendto(m_fd, packet.constData(), size_t(packet.size()), 0,
                                      reinterpret_cast<const sockaddr *>(&to), sizeof to);
        // A partial send counts as a failure; with no errno to report, EMSGSIZE stands in as the
        // reason.
        if (sent != packet.size()) {
            if (error)
                *error = systemError("sending the echo request", sent < 0 ? errno : EMSGSIZE);
            return false;
        }
        return true;
    }

    Reply poll() override
    {
        // Once the request is Answered or Failed, poll stops reading, so that state holds until
        // the next send.
        if (m_fd >= 0 && m_state == Reply::Pending)
            drain();
        return m_state;
    }

private:
    // Reads every datagram waiting on the socket and notes the one that
    // answers the current request.
    void drain()
    {
        unsigned char buffer[1500];
        for (;;) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return; // EAGAIN: nothing more; other errors leave the request pending
            }
            inspect(buffer, size_t(n), ntohl(from.sin_addr.s_addr));
        }
    }

    void inspect(const unsigned char *data, size_t size, quint32 source)
    {
        if (m_raw) {
            // A raw socket hands over the IP header too.
            if (size < 20)
                return;
            // The low nibble of the first byte counts 32-bit words; 0x45 gives 5 * 4 = 20 bytes.
            const size_t headerSize = size_t(data[0] & 0x0F) * 4;
            if (headerSize < 20 || size < headerSize)
                return;
            data += headerSize;
            size -= headerSize;
        }
        if (size < 8)
            return;
        const quint8 type = data[0];
        if (type == ICMP_ECHOREPLY) {
            if (source != m_address || !matches(data))
                return;
            // An echo reply with nothing after its 8-byte header counts as Failed, not Answered.
            m_state = size > 8 ? Reply::Answered : Reply::Failed;
        } else if (m_raw && (type == ICMP_DEST_UNREACH || type == ICMP_TIME_EXCEEDED)) {
            // The error quotes the IP header and the first 8 bytes of our request.
            const unsigned char *quoted = data + 8;
            const size_t quotedSize = size - 8;
            if (quotedSize < 20)
                return;
            const size_t headerSize = size_t(quoted[0] & 0x0F) * 4;
            // The quote must hold a full IP header plus the 8-byte ICMP header of our request, and
            // byte 9 (the protocol) must name ICMP.
            if (headerSize < 20 || quotedSize < headerSize + 8 || quoted[9] != IPPROTO_ICMP)
                return;
            const unsigned char *request = quoted + headerSize;
            if (request[0] == ICMP_ECHO && matches(request))
                m_state = Reply::Failed;
        }
    }

    // True when the identifier (raw socket only: the kernel filters the
    // datagram kind) and the sequence number are those of the last request.
    bool matches(const unsigned char *icmp) const
    {
        // Identifier and sequence are read big-endian, the order send wrote them in.
        const quint16 id = quint16(icmp[4] << 8 | icmp[5]);
        const quint16 seq = quint16(icmp[6] << 8 | icmp[7]);
        return seq == m_sequence && (!m_raw || id == m_identifier);
    }

    // -1 means no socket is open; send refuses to run until open succeeds.
    int m_fd = -1;
    bool m_raw = false;
    quint32 m_address = 0;
    quint16 m_identifier = 0;
    // Wraps from 65535 to 0 as a quint16.
    quint16 m_sequence = 0;
    Reply m_state = Reply::Pending;
};

} // namespace

std::unique_ptr<IcmpPinger> makeSystemPinger()
{
    // The pinger is returned unopened; open must succeed before send.
    return std::make_unique<SocketPinger>();
}

std::optional<quint32> parseIpv4Literal(const QString &host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString &part : parts) {
        const std::optional<qint32> value = readWholeNumber(systemTrim(part));
        if (!value || *value < 0 || *value > 255)
            return std::nullopt;
        address = address << 8 | quint32(*value);
    }
    return address;
}

ConnectionCheckResult checkConnection(IcmpPinger &pinger, const QString &host, const ConnectionCheckTiming &timing,
                                      const std::function<bool(int)> &waitStep, QString *error)
{
    // Measures the whole check, against which the budget is compared after each attempt.
    QElapsedTimer sinceStart;
    sinceStart.start();

    const std::optional<quint32> address = parseIpv4Literal(host);
    if (!address) {
        if (error)
            *error = QStringLiteral("\"%1\" is not an IPv4 address").arg(host);
        return ConnectionCheckResult::Error;
    }
    if (!pinger.open(*address, error))
        return ConnectionCheckResult::Error;

    const QByteArray payload(kEchoPayload);
    int status = 0; // 0 no reply yet, 1 answered, 2 answered with an error
    int answered = 0;
    do {
        // Reset for every attempt, so the final result reflects only the last one.
        status = 0;
        if (!pinger.send(payload, error))
            return ConnectionCheckResult::Error;
        QElapsedTimer attempt;
        attempt.start();
        for (;;) {
            // After a Failed reply (status 2) the loop stops polling but keeps stepping until the
            // attempt's wait runs out; only status 1 ends the attempt early.
            if (status == 0) {
                const IcmpPinger::Reply reply = pinger.poll();
                if (reply == IcmpPinger::Reply::Answered)
                    status = 1;
                else if (reply == IcmpPinger::Reply::Failed)
                    status = 2;
            }
            if (status == 1 || attempt.elapsed() >= timing.attemptWaitMs)
                break;
            // Returning here leaves the pinger open; it is closed only when the pinger is
            // destroyed.
            if (!waitStep(timing.stepMs))
                return ConnectionCheckResult::Aborted;
        }
        if (status == 1)
            ++answered;
    } while (answered < timing.answersWanted && sinceStart.elapsed() <= timing.budgetMs);

    // A Failed last attempt (status 2) reports NotFound, the same as silence.
    return status == 1 ? ConnectionCheckResult::Found : ConnectionCheckResult::NotFound;
}
