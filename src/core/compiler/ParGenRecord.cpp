/*
 * Fills the general parameter record from ParGen.xml and writes it into bank 1 as a checksummed
 * block. readParGen first sets the fixed fields, then, only if the file loads, reads each element
 * with its own default, so a missing file leaves every other field as the record already held it.
 * recordImage turns the record into its byte image, and buildParGenBlock splits that image into
 * head and tail around a zero gap and appends the byte sum.
 */
#include "core/compiler/ParGenRecord.h"

#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"
#include "core/compiler/ByteWriter.h"
#include "core/params/CommParams.h"

#include <QFileInfo>

namespace compiler {

quint32 canBitRateForIndex(qint32 index)
{
    static constexpr quint32 kRates[] = {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000};
    // An index outside the table, such as -1 or 9, gives 250000, the same rate as index 5, which
    // readParGen uses when BaudRate is missing.
    if (index < 0 || index >= qint32(std::size(kRates)))
        return 250000;
    return kRates[index];
}

namespace {

using F = params::Field;

// Element name of a field of ParGen.xml (the communication parameters own them).
const char *element(F field)
{
    return params::elementName(field);
}


// Element `name` of the root read as a whole number, or `fallback`.
qint32 number(pugi::xml_node root, const char *name, qint32 fallback)
{
    const std::optional<QString> text = xml::childText(root, name);
    if (!text)
        return fallback;
    // A present element whose text is not a whole number also yields `fallback`, so a typo falls
    // back to the default rather than failing the read.
    return readWholeNumberOr(*text, fallback);
}

bool flagOn(pugi::xml_node root, const char *name)
{
    const std::optional<QString> text = xml::childText(root, name);
    // Only the exact text "1" counts: "true", " 1", "01" and a missing element are all off.
    return text && *text == QLatin1String("1");
}

// The product of a file value and 1000 in 32-bit two's-complement arithmetic.
quint32 times1000(qint32 value)
{
    // Widened to 64 bits so the product cannot overflow before truncation, e.g. 5 gives 5000 and
    // -1 gives 0xFFFFFC18.
    return quint32(qint64(value) * 1000);
}

void readOctets(pugi::xml_node root, const char *const names[4], const quint8 defaults[4], std::array<quint8, 4> &out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = quint8(number(root, names[i], defaults[i]));
}

} // namespace

void readParGen(ParGenRecord &record, const QString &path)
{
    // Set before the file check so they hold even when ParGen.xml is absent.
    record.fixed96 = 2;
    record.fixed97 = 0;
    record.fixed98 = 0;
    record.fixed99 = 2;
    record.nodeGuardAddress = layout::kNodeGuardAddress;

    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, path))
        return;
    const pugi::xml_node root = xml::root(doc);

    const char *const kIp[4] = {element(F::Ip1), element(F::Ip2), element(F::Ip3), element(F::Ip4)};
    const char *const kSm[4] = {element(F::Mask1), element(F::Mask2), element(F::Mask3), element(F::Mask4)};
    const char *const kGat[4] = {element(F::Gateway1), element(F::Gateway2), element(F::Gateway3), element(F::Gateway4)};
    static const quint8 kIpDefault[4] = {192, 168, 0, 5};
    static const quint8 kSmDefault[4] = {255, 255, 255, 0};
    static const quint8 kGatDefault[4] = {192, 168, 0, 1};
    readOctets(root, kIp, kIpDefault, record.ipAddress);
    readOctets(root, kSm, kSmDefault, record.subnetMask);
    readOctets(root, kGat, kGatDefault, record.defaultGateway);
    // With GatewayEnabled missing or not "1", all four octets become 255 whatever the file holds.
    if (!flagOn(root, element(F::GatewayEnabled)))
        record.defaultGateway.fill(255);

    record.port = quint16(number(root, element(F::ServicePort), 10002));
    // A file port of 34962, 34963, 34964 or 10000 becomes the default 10002; 10005 is kept.
    if (record.port == 34962 || record.port == 34963 || record.port == 34964 || record.port == 10000)
        record.port = 10002;

    const std::optional<QString> name = xml::childText(root, element(F::StationName));
    setTextField(record.stationName, name ? QStringView(*name) : QStringView(u"devicename1"));

    record.inputSize = quint32(number(root, element(F::InputSize), 1440));
    record.outputSize = quint32(number(root, element(F::OutputSize), 1440));
    record.nodeId = quint32(number(root, element(F::DeviceId), 1));
    record.canBitRate = canBitRateForIndex(number(root, element(F::BaudRate), 5));

    // Cleared first so only flags set by this file remain; the bits are set in between the other
    // reads, in element order.
    record.canopenFlags = 0;
    if (flagOn(root, element(F::SetOperational)))
        record.canopenFlags |= kFlagSetOperational;
    if (flagOn(root, element(F::NetworkStart)))
        record.canopenFlags |= kFlagNetworkStart;
    // StartDelay is held in the file as seconds and stored times 1000, e.g. 3 becomes 3000.
    record.canopenDelay = times1000(number(root, element(F::StartDelay), 0));
    record.sdoTimeout = quint32(number(root, element(F::SdoTimeout), 10000));
    if (flagOn(root, element(F::SyncEnabled)))
        record.canopenFlags |= kFlagSyncEnable;
    record.syncTime = times1000(number(root, element(F::SyncTime), 1000));
    if (flagOn(root, element(F::TriggeredSdo)))
        record.canopenFlags |= kFlagTriggeredSdo;
    record.triggeredSdoInput = quint32(number(root, element(F::TriggeredSdoInput), 0));
    record.triggeredSdoOutput = quint32(number(root, element(F::TriggeredSdoOutput), 0));
}

std::array<quint8, layout::kRecordSize> recordImage(const ParGenRecord &r)
{
    // Zero-filled first, so any byte that encode does not write stays zero.
    std::array<quint8, layout::kRecordSize> image{};
    entry::encode(r, entry::RecordHeadBytes(image.data(), entry::kRecordHeadSize));
    return image;
}

qsizetype buildParGenBlock(const ParGenRecord &record, QByteArray &bank1, qsizetype position)
{
    const std::array<quint8, layout::kRecordSize> image = recordImage(record);
    ByteWriter w(bank1, position);
    // The sum covers only the record's bytes; the zero gap would add nothing anyway.
    quint32 sum = 0;
    auto put = [&](quint8 b) {
        w.u8(b);
        sum += b;
    };
    for (qsizetype i = 0; i < layout::kRecordHeadSize; ++i)
        put(image[std::size_t(i)]);
    // With the 852-byte record and the 2048-byte block, this gap is 1192 bytes, leaving 4 for the
    // sum.
    w.zeros(layout::kBlockGapSize);
    for (qsizetype i = layout::kRecordHeadSize; i < layout::kRecordSize; ++i)
        put(image[std::size_t(i)]);
    w.u32(sum);
    return w.position();
}

} // namespace compiler
