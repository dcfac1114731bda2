#pragma once

#include <QByteArray>
#include <QtEndian>

// SDO frames: eight bytes, the command byte first. In an initiate frame and an
// abort the object's index (little-endian) and sub-index follow, then up to
// four data bytes; a segment carries up to seven data bytes after the command
// byte. The command byte's top three bits are the command specifier; below
// them an initiate frame has the count of unused data bytes (bits 3-2), the
// expedited flag (bit 1) and the size-indicated flag (bit 0), a segment the
// toggle bit (bit 4), the count of unused bytes (bits 3-1) and the last-segment
// flag (bit 0).
namespace sim::sdo {

// What a client asks (the command specifier of a request) ...
enum class Request : quint8 { DownloadSegment = 0, InitiateDownload = 1, InitiateUpload = 2, UploadSegment = 3, Abort = 4 };
// ... and what a server answers.
enum class Answer : quint8 { UploadSegment = 0, DownloadSegment = 1, InitiateUpload = 2, InitiateDownload = 3, Abort = 4 };

inline constexpr int kFrameSize = 8;
inline constexpr int kExpeditedMax = 4;
inline constexpr int kSegmentMax = 7;
inline constexpr quint8 kToggle = 0x10;
inline constexpr quint8 kExpedited = 0x02;
inline constexpr quint8 kSizeIndicated = 0x01;
inline constexpr quint8 kLastSegment = 0x01;

inline constexpr quint8 specifier(quint8 command) { return command >> 5; }
inline constexpr quint8 command(quint8 specifier, quint8 bits = 0) { return quint8(specifier << 5 | bits); }
inline constexpr quint8 command(Request r, quint8 bits = 0) { return command(quint8(r), bits); }
inline constexpr quint8 command(Answer a, quint8 bits = 0) { return command(quint8(a), bits); }

// The data bytes of an expedited initiate frame (4 when the size is not given)
// and of a segment.
inline constexpr int expeditedSize(quint8 command)
{
    return (command & kSizeIndicated) ? kExpeditedMax - ((command >> 2) & 3) : kExpeditedMax;
}
inline constexpr int segmentSize(quint8 command) { return kSegmentMax - ((command >> 1) & 7); }

inline quint16 indexOf(const QByteArray &frame) { return qFromLittleEndian<quint16>(frame.constData() + 1); }
inline quint8 subOf(const QByteArray &frame) { return quint8(frame[3]); }
inline quint32 abortCodeOf(const QByteArray &frame) { return qFromLittleEndian<quint32>(frame.constData() + 4); }

// An initiate or abort frame: command byte, index, sub-index, up to four data
// bytes (the rest zero).
inline QByteArray frame(quint8 command, quint16 index, quint8 sub, const QByteArray &data = {})
{
    QByteArray f(kFrameSize, '\0');
    f[0] = char(command);
    qToLittleEndian<quint16>(index, f.data() + 1);
    f[3] = char(sub);
    for (int i = 0; i < qMin<int>(kExpeditedMax, int(data.size())); ++i)
        f[4 + i] = data[i];
    return f;
}

inline QByteArray number32(quint32 value)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(value, b.data());
    return b;
}

inline QByteArray abort(quint16 index, quint8 sub, quint32 code)
{
    return frame(command(Answer::Abort), index, sub, number32(code));
}

// The client's abort (the same layout, sent the other way).
inline QByteArray clientAbort(quint16 index, quint8 sub, quint32 code)
{
    return frame(command(Request::Abort), index, sub, number32(code));
}

// 1 ... 4 bytes, size indicated.
inline QByteArray expedited(quint8 specifier, quint16 index, quint8 sub, const QByteArray &data)
{
    const quint8 unused = quint8((kExpeditedMax - data.size()) << 2);
    return frame(command(specifier, unused | kExpedited | kSizeIndicated), index, sub, data);
}

// A segment: the toggle, up to seven bytes, whether it is the last.
inline QByteArray segment(quint8 specifier, bool toggle, const QByteArray &part, bool last)
{
    QByteArray f(kFrameSize, '\0');
    f[0] = char(command(specifier, (toggle ? kToggle : 0) | quint8((kSegmentMax - part.size()) << 1) | (last ? kLastSegment : 0)));
    for (int i = 0; i < qMin<int>(kSegmentMax, int(part.size())); ++i)
        f[1 + i] = part[i];
    return f;
}

// The server's answer to a download segment: its toggle, no data.
inline QByteArray downloadSegmentAnswer(bool toggle)
{
    QByteArray f(kFrameSize, '\0');
    f[0] = char(command(Answer::DownloadSegment, toggle ? kToggle : 0));
    return f;
}

} // namespace sim::sdo
