#include "core/compiler/Decompiler.h"

#include "core/base/InputFile.h"
#include "core/base/Xml.h"
#include "core/canopen/CanopenTables.h"
#include "core/compiler/Compiler.h"
#include "core/params/CommParams.h"
#include "core/base/FileNames.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/TableSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace compiler {

namespace {

// A linear search in which the first match wins. A name that is absent gives an empty text, which
// tableFileBytes writes as an empty attribute.
template<class Name>
QString valueNamed(const QList<DecodedValue> &values, Name name)
{
    for (const DecodedValue &v : values)
        if (v.name == name)
            return v.text;
    return {};
}

} // namespace

QString DecodedRow::value(QStringView name) const
{
    return valueNamed(values, name);
}

QString DecodedRow::value(QLatin1StringView name) const
{
    return valueNamed(values, name);
}

namespace {

using F = params::Field;

QString dec(qint64 v)
{
    return QString::number(v);
}

// A 32-bit field as the text the compiler reads back into it: the whole-number
// rule takes signed 32-bit values, so the upper half is written negative.
QString dec32(quint32 v)
{
    // Example: 0xFFFFFFFF is written "-1", which reads back into the same 32 bits.
    return QString::number(qint32(v));
}

QString hex4(quint16 v)
{
    // Example: 0x1A gives "0x001A"; four digits cover every quint16.
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// COB-IDs in hexadecimal as the EDS import writes them; values that do not
// fit the signed 32-bit reading go decimal.
QString cobIdText(quint32 v)
{
    // Example: 0x181 gives "0x181", while 0x80000000 gives "-2147483648".
    if (v > 0x7FFFFFFFu)
        return dec32(v);
    return QStringLiteral("0x") + QString::number(v, 16).toUpper();
}

QString yn(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A file value v with v x 1000 == x in 32-bit arithmetic, which is what the
// compiler stores for the delay and the SYNC time. x / 1000 when it divides;
// otherwise any solution (one exists when x is a multiple of 8, as 1000 =
// 8 x 125 and 125 is odd).
qint32 per1000(quint32 x)
{
    // The divisible case uses the signed value, so 5000 gives 5 and 0xFFFFFC18 (-1000) gives -1.
    const qint32 sx = qint32(x);
    if (sx % 1000 == 0)
        return sx / 1000;
    // Each Newton step doubles the number of correct low bits. 125 is already its own inverse
    // modulo 8 (125 x 125 = 15625, which is 1 mod 8), so five steps give far more than the 32 bits
    // needed.
    quint32 inverse = 125; // of 125 modulo 2^32, by Newton's iteration
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - 125 * inverse;
    // With x = 1000 x v modulo 2^32, x / 8 = 125 x v modulo 2^29. Multiplying by the inverse and
    // keeping 29 bits therefore gives a v whose v x 1000 is x again.
    return qint32(((x / 8) * inverse) & 0x1FFFFFFFu);
}

// The characters of a text field: one per byte up to the last non-zero one.
// Bytes that an XML text cannot carry (control characters, zero bytes inside
// the text) become the character U+0100 + byte, whose low 8 bits, all the
// compiler keeps, are the byte.
QString textOfField(std::span<const quint8> field, bool *substituted = nullptr)
{
    // Trailing zero bytes are padding and are dropped. Zeros before the last non-zero byte stay,
    // and they become substituted characters.
    qsizetype end = qsizetype(field.size());
    while (end > 0 && field[std::size_t(end - 1)] == 0)
        --end;
    QString text;
    for (qsizetype i = 0; i < end; ++i) {
        const quint8 b = field[std::size_t(i)];
        // Example: a tab byte 0x09 becomes U+0109 and 0x85 becomes U+0185, while 0x41 stays "A"
        // and bytes from 0xA0 up keep their own Latin-1 code point.
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            text += QChar(char16_t(0x100 + b));
            if (substituted)
                *substituted = true;
        } else {
            text += QChar(char16_t(b));
        }
    }
    return text;
}

int baudRateIndex(quint32 rate)
{
    // A rate that no index gives falls back to the default index; the recompile check then catches
    // any byte that differs.
    for (int i = 0; i < params::kBaudRateCount; ++i)
        if (canBitRateForIndex(i) == rate)
            return i;
    return params::kDefaultBaudRate;
}

QString conversionText(quint8 code)
{
    // Code -> the editor's item (the codes do not follow the list's order).
    static const char *const kTexts[] = {"None",         "Float",        "Float * 10",  "Float * 100",
                                         "Float / 10",   "Float / 100",  "Float * 1000", "Float / 1000",
                                         "Int * 1000",   "Int * 100",    "Int * 10"};
    // A code past the end of the table falls back to its first item.
    return QString::fromLatin1(code < std::size(kTexts) ? kTexts[code] : kTexts[0]);
}

// A byte count whose compile takes every address word the entry uses: the
// compiler keeps the low 8 bits of NByte/Dimension but compares the whole
// number, so a count below the words in use comes back 256 higher.
qint32 byteCountFor(quint8 stored, int wordsInUse)
{
    // Example: a stored 4 with four words in use stays 4; a stored 0 with one word in use becomes
    // 256, whose low byte is still 0.
    return stored >= wordsInUse ? stored : stored + 256;
}

// What the images lose or alter, collected while rows are built and handed to lossNotesOf
// afterwards.
struct Notes
{
    bool gatewayOff = false;
    bool portKept = false;
    quint16 port = 0;
    QList<int> syncRows;
    QList<int> cutTexts[2]; // SNMP read, write rows
    // Set as soon as any text field needed a substituted character.
    bool substituted = false;
};

// A row with room for the values its table gives at most.
DecodedRow newRow(int number, qsizetype values)
{
    DecodedRow row{number, {}};
    row.values.reserve(values);
    return row;
}

void addValue(DecodedRow &row, const char *name, const QString &text)
{
    row.values.append({QLatin1StringView(name), text});
}

void sdoAddresses(DecodedRow &row, const AccessEntry &e, qint32 nByte)
{
    // SDO entries keep their data addresses in words 4 to 7 of the eight. Example: an NByte of 2
    // or 3 writes words 4 and 5, and 4 or more writes all four.
    addValue(row, attr::kAddress[0], dec(e.address[4]));
    if (nByte >= 2)
        addValue(row, attr::kAddress[1], dec(e.address[5]));
    if (nByte >= 4) {
        addValue(row, attr::kAddress[2], dec(e.address[6]));
        addValue(row, attr::kAddress[3], dec(e.address[7]));
    }
}

qint32 sdoByteCount(const AccessEntry &e)
{
    // Word 6 or 7 in use means four words, else word 5 means two, else one.
    const int words = (e.address[6] || e.address[7]) ? 4 : e.address[5] ? 2 : 1;
    return byteCountFor(e.byteCount, words);
}

void pdoAddresses(DecodedRow &row, const AccessEntry &e, qint32 dimension)
{
    // Address k is written only once the dimension reaches k, so a dimension of 3 writes addresses
    // 1 to 3.
    for (int k = 1; k <= 8; ++k)
        if (k == 1 || dimension >= k)
            addValue(row, attr::kAddress[k - 1], dec(e.address[std::size_t(k - 1)]));
}

qint32 pdoDimension(const AccessEntry &e)
{
    int words = 1;
    // The highest non-zero word sets the count, so a zero word below it still counts as in use;
    // with every word zero the count is one.
    for (int k = 8; k >= 1; --k)
        if (e.address[std::size_t(k - 1)] != 0) {
            words = k;
            break;
        }
    return byteCountFor(e.byteCount, words);
}

DecodedRow sdoServerRow(int number, const AccessEntry &e)
{
    DecodedRow row = newRow(number, 7);
    addValue(row, attr::kIndex, hex4(e.index));
    addValue(row, attr::kSubIndex, dec(e.subIndex));
    const qint32 nByte = sdoByteCount(e);
    addValue(row, attr::kNByte, dec(nByte));
    sdoAddresses(row, e, nByte);
    return row;
}

DecodedRow sdoClientRow(int number, const AccessEntry &e, bool write)
{
    DecodedRow row = newRow(number, 10);
    addValue(row, attr::kDeviceId, dec(e.nodeId));
    addValue(row, attr::kIndex, hex4(e.index));
    addValue(row, attr::kSubIndex, dec(e.subIndex));
    const qint32 nByte = sdoByteCount(e);
    addValue(row, attr::kNByte, dec(nByte));
    addValue(row, attr::kPollTime, dec32(e.time));
    if (write)
        addValue(row, attr::kOnChange, yn(e.mode & kModeOnChange));
    sdoAddresses(row, e, nByte);
    return row;
}

DecodedRow receivePdoRow(int number, const AccessEntry &e)
{
    DecodedRow row = newRow(number, 12);
    addValue(row, attr::kCobId, cobIdText(e.cobId));
    addValue(row, attr::kAddId, yn(e.mode & kModeAddId));
    const qint32 dimension = pdoDimension(e);
    addValue(row, attr::kDimension, dec(dimension));
    pdoAddresses(row, e, dimension);
    addValue(row, attr::kTimeOut, dec32(e.time));
    return row;
}

DecodedRow transmitPdoRow(int number, const AccessEntry &e, Notes &notes)
{
    DecodedRow row = newRow(number, 15);
    addValue(row, attr::kCobId, cobIdText(e.cobId));
    addValue(row, attr::kAddId, yn(e.mode & kModeAddId));
    const qint32 dimension = pdoDimension(e);
    addValue(row, attr::kDimension, dec(dimension));
    pdoAddresses(row, e, dimension);
    if (e.mode & kModeSync) {
        // The SYNC count replaces the send time, and SYNC sending the
        // on-change mode.
        notes.syncRows.append(number);
        addValue(row, attr::kSendTime, QStringLiteral("0"));
        addValue(row, attr::kOnChange, yn(false));
        addValue(row, attr::kEnableSync, yn(true));
        addValue(row, attr::kNumSync, dec32(e.time));
    } else {
        addValue(row, attr::kSendTime, dec32(e.time));
        addValue(row, attr::kOnChange, yn(e.mode & kModeOnChange));
        addValue(row, attr::kEnableSync, yn(false));
    }
    return row;
}

DecodedRow snmpRow(int number, const SnmpEntry &e, bool read, Notes &notes)
{
    DecodedRow row = newRow(number, 14);
    // The type flag also decides how NumBits is read: bits for Int, bytes for String, so a string
    // length of 32 bits is written as 4.
    const bool isInt = e.flags & kSnmpTypeInt;
    // Only entries that the table holds become rows, so each one is written enabled.
    addValue(row, attr::kEnable, yn(true));
    addValue(row, attr::kCommunityName, textOfField(e.community, &notes.substituted));
    addValue(row, attr::kType, isInt ? QStringLiteral("Int") : QStringLiteral("String"));
    if (read) {
        addValue(row, attr::kOnChange, yn(e.flags & kSnmpTrapOnChange));
        addValue(row, attr::kOnCommand, yn(e.flags & kSnmpTrapOnCommand));
        addValue(row, attr::kOnTimer, yn(e.flags & kSnmpTrapOnTimer));
        addValue(row, attr::kTime, dec32(e.time));
    }
    addValue(row, attr::kPosition, dec(e.position));
    addValue(row, attr::kBit, dec(e.bit));
    addValue(row, attr::kNumBits, dec(isInt ? e.lengthBits : e.lengthBits / 8));
    addValue(row, attr::kDescription, textOfField(e.description, &notes.substituted));
    if (read) {
        const quint32 ip = e.ipAddress;
        addValue(row, attr::kIpAddress,
                 QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF));
    }
    addValue(row, attr::kConversion, conversionText(e.conversion));
    // A full field may hold the start of a longer text.
    if (e.community.back() != 0 || e.description.back() != 0)
        notes.cutTexts[read ? 0 : 1].append(number);
    return row;
}

DecodedList makeList(const char *file, const char *element, int capacity, int editorRows)
{
    DecodedList l;
    l.file = QString::fromLatin1(file);
    l.element = QString::fromLatin1(element);
    l.capacity = capacity;
    l.editorRows = editorRows;
    return l;
}

template<class Make>
DecodedList accessList(const BankContents &c, AccessTableId id, const char *file, const char *element, int editorRows,
                       Make make)
{
    // The capacity is the table's full size, not the count in use. Rows are numbered from 1 in the
    // order used() yields them.
    DecodedList l = makeList(file, element, int(c.canopen.table(id).size()), editorRows);
    l.rows.reserve(qsizetype(c.used(id).size()));
    int n = 0;
    for (const AccessEntry &e : c.used(id))
        l.rows.append(make(++n, e));
    return l;
}

void decodeParameters(const ParGenRecord &r, DecodedProject &p, Notes &notes)
{
    // Each parameter is appended under its element name. parGenBytes later matches them by name,
    // so their order is not relied on.
    auto put = [&p](F field, const QString &text) {
        p.parameters.append({QLatin1StringView(params::elementName(field)), text});
    };
    for (int i = 0; i < 4; ++i)
        put(F(int(F::Ip1) + i), dec(r.ipAddress[std::size_t(i)]));
    for (int i = 0; i < 4; ++i)
        put(F(int(F::Mask1) + i), dec(r.subnetMask[std::size_t(i)]));
    // 255.255.255.255 is what a gateway switched off gives; its address is
    // not kept, so the dialog's default comes back.
    const bool gatewayOff = r.defaultGateway == std::array<quint8, 4>{255, 255, 255, 255};
    // When the gateway is off no gateway values are written, so parGenBytes leaves the dialog's
    // default gateway in place.
    if (!gatewayOff)
        for (int i = 0; i < 4; ++i)
            put(F(int(F::Gateway1) + i), dec(r.defaultGateway[std::size_t(i)]));
    put(F::GatewayEnabled, flag(!gatewayOff));
    notes.gatewayOff = gatewayOff;
    // The dialog always writes 34964, which the compiler turns into 10002;
    // any other port is kept as a number.
    notes.port = r.port;
    notes.portKept = r.port != 10002;
    put(F::ServicePort, notes.portKept ? dec(r.port) : QString::fromLatin1(params::kServicePort));
    put(F::StationName, textOfField(r.stationName, &notes.substituted));
    put(F::InputSize, dec32(r.inputSize));
    put(F::OutputSize, dec32(r.outputSize));
    put(F::DeviceId, dec32(r.nodeId));
    put(F::BaudRate, dec(baudRateIndex(r.canBitRate)));
    put(F::SetOperational, flag(r.canopenFlags & kFlagSetOperational));
    put(F::NetworkStart, flag(r.canopenFlags & kFlagNetworkStart));
    // The delay and the SYNC time go through per1000, since the compiler stores the file value
    // times 1000.
    put(F::StartDelay, dec(per1000(r.canopenDelay)));
    put(F::SdoTimeout, dec32(r.sdoTimeout));
    put(F::SyncEnabled, flag(r.canopenFlags & kFlagSyncEnable));
    put(F::SyncTime, dec(per1000(r.syncTime)));
    put(F::TriggeredSdo, flag(r.canopenFlags & kFlagTriggeredSdo));
    put(F::TriggeredSdoInput, dec32(r.triggeredSdoInput));
    put(F::TriggeredSdoOutput, dec32(r.triggeredSdoOutput));
}

QList<LossNote> lossNotesOf(const DecodedProject &p, const Notes &n)
{
    using K = LossNote::Kind;
    QList<LossNote> out;
    // The reference returned points into out and is valid only until the next append, so each one
    // is used before add is called again.
    const auto add = [&out](K kind) -> LossNote & {
        out.append(LossNote{});
        out.last().kind = kind;
        return out.last();
    };
    // These five notes come on every run; the others follow only when their condition was met, in
    // this fixed order.
    add(K::Mnemonics);
    add(K::Numbers);
    add(K::AgentSettings);
    if (n.gatewayOff)
        add(K::GatewayOff);
    if (n.portKept)
        add(K::PortKept).value = n.port;
    add(K::RestartRows);
    if (!n.syncRows.isEmpty())
        add(K::SyncRows).rows = n.syncRows;
    add(K::DisabledSnmpRows);
    if (!n.cutTexts[0].isEmpty() || !n.cutTexts[1].isEmpty()) {
        LossNote &cut = add(K::CutTexts);
        cut.rows = n.cutTexts[0];
        cut.writeRows = n.cutTexts[1];
    }
    if (n.substituted)
        add(K::Substituted);
    for (const DecodedList &l : p.lists) {
        // Each list with more rows than the editor's grid gets its own note, giving its row count,
        // limit, file and element.
        if (l.rows.size() <= l.editorRows)
            continue;
        LossNote &beyond = add(K::BeyondEditor);
        beyond.value = int(l.rows.size());
        beyond.limit = l.editorRows;
        beyond.file = l.file;
        beyond.element = l.element;
    }
    return out;
}

// A table file as TableFile::serialize writes it, with rows beyond the
// editor's grid: every column an attribute, empty when the row gives none.
QByteArray tableFileBytes(const TableSchema &schema, const QList<const DecodedList *> &lists)
{
    pugi::xml_document doc;
    pugi::xml_node root = xml::startDocument(doc, schema.root);
    // Lists are taken by position, so lists.at(li) must belong to schema list li. This rests on
    // the append order in decodeProject, which listsOf keeps.
    for (int li = 0; li < schema.lists.size(); ++li) {
        const ListSpec &layout = schema.lists.at(li);
        // A schema list with no element puts its rows directly under the root.
        pugi::xml_node parent = layout.element ? root.append_child(layout.element) : root;
        for (const DecodedRow &r : lists.at(li)->rows) {
            pugi::xml_node row = parent.append_child(elem::kRow);
            // Column 0 is not written as an attribute. Every later column becomes one, empty when
            // the row has no value of that name.
            for (int c = 1; c < layout.columns.size(); ++c) {
                const char *name = layout.columns.at(c).attribute;
                xml::appendAttribute(row, name, r.value(QLatin1StringView(name)));
            }
        }
    }
    return xml::serialize(doc);
}

QByteArray parGenBytes(const DecodedProject &p)
{
    // Fields that no parameter names keep these defaults, for example the gateway when it is off.
    params::CommParams values; // the dialog's defaults for what the images lack
    QString port;
    for (const DecodedValue &v : p.parameters) {
        // Each parameter is checked against all twelve address parts on every pass, then against
        // the other fields, where the first matching branch wins.
        auto is = [&v](F f) { return v.name == QLatin1StringView(params::elementName(f)); };
        for (int i = 0; i < 4; ++i) {
            if (is(F(int(F::Ip1) + i)))
                values.ip[std::size_t(i)] = v.text;
            if (is(F(int(F::Mask1) + i)))
                values.mask[std::size_t(i)] = v.text;
            if (is(F(int(F::Gateway1) + i)))
                values.gateway[std::size_t(i)] = v.text;
        }
        if (is(F::GatewayEnabled))
            values.gatewayEnabled = v.text == QLatin1String("1");
        else if (is(F::ServicePort))
            port = v.text;
        else if (is(F::StationName))
            values.stationName = v.text;
        else if (is(F::InputSize))
            values.inputSize = v.text;
        else if (is(F::OutputSize))
            values.outputSize = v.text;
        else if (is(F::DeviceId))
            values.deviceId = v.text;
        else if (is(F::BaudRate))
            values.baudRate = v.text.toInt();
        else if (is(F::SetOperational))
            values.setOperational = v.text == QLatin1String("1");
        else if (is(F::NetworkStart))
            values.networkStart = v.text == QLatin1String("1");
        else if (is(F::StartDelay))
            values.startDelay = v.text;
        else if (is(F::SdoTimeout))
            values.sdoTimeout = v.text;
        else if (is(F::SyncEnabled))
            values.syncEnabled = v.text == QLatin1String("1");
        else if (is(F::SyncTime))
            values.syncTime = v.text;
        else if (is(F::TriggeredSdo))
            values.triggeredSdo = v.text == QLatin1String("1");
        else if (is(F::TriggeredSdoInput))
            values.triggeredSdoInput = v.text;
        else if (is(F::TriggeredSdoOutput))
            values.triggeredSdoOutput = v.text;
    }
    // A port other than the dialog's fixed one is written as it stands.
    return port.isEmpty() ? params::serialize(values) : params::serialize(values, port);
}

} // namespace

DecodedProject decodeProject(const BankContents &c)
{
    DecodedProject p;
    Notes notes;
    decodeParameters(c.record, p, notes);

    using namespace projectfile;
    // The editor row counts come from the first list of each schema and feed the BeyondEditor
    // notes.
    const int serverRows = canopen::sdoServerSchema().lists.at(0).rows;
    const int clientRows = canopen::sdoClientSchema().lists.at(0).rows;
    const int pdoRows = canopen::pdoSchema().lists.at(0).rows;
    // files() picks the lists of each file in this append order, and tableFileBytes pairs them
    // with the schema's lists by position.
    p.lists.append(accessList(c, SdoServerRead, kSdoServer, elem::kSdoRead, serverRows, sdoServerRow));
    p.lists.append(accessList(c, SdoServerWrite, kSdoServer, elem::kSdoWrite, serverRows, sdoServerRow));
    p.lists.append(accessList(c, SdoClientRead, kSdoClient, elem::kSdoRead, clientRows,
                              [](int n, const AccessEntry &e) { return sdoClientRow(n, e, false); }));
    p.lists.append(accessList(c, SdoClientWrite, kSdoClient, elem::kSdoWrite, clientRows,
                              [](int n, const AccessEntry &e) { return sdoClientRow(n, e, true); }));
    p.lists.append(accessList(c, ReceivePdo, kPdo, elem::kReceivePdo, pdoRows, receivePdoRow));
    p.lists.append(accessList(c, TransmitPdo, kPdo, elem::kTransmitPdo, pdoRows,
                              [&notes](int n, const AccessEntry &e) { return transmitPdoRow(n, e, notes); }));

    DecodedList guard = makeList(kNodeGuard, canopen::nodeGuardSchema().root, layout::kNodeGuardCapacity,
                                 canopen::nodeGuardSchema().lists.at(0).rows);
    int n = 0;
    for (const NodeGuardEntry &e : c.usedNodeGuard()) {
        DecodedRow row = newRow(++n, 3);
        addValue(row, attr::kNodeId, dec(e.nodeId));
        addValue(row, attr::kGuardTime, dec(e.guardTime));
        addValue(row, attr::kLifeTimeFactor, dec(e.lifeTimeFactor));
        guard.rows.append(row);
    }
    p.lists.append(guard);

    // The restart editor always saves all its rows; a row past them only for
    // the last bit of the mask.
    const int editorRestartRows = canopen::restartSchema().lists.at(0).rows;
    DecodedList restart = makeList(kRestart, canopen::restartSchema().root, layout::kRestartBits, editorRestartRows);
    // With the last mask bit set, all kRestartBits rows are written; otherwise only the editor's
    // row count is.
    const int restartRows = c.restartEnabled(layout::kRestartBits - 1) ? layout::kRestartBits : editorRestartRows;
    for (int i = 0; i < restartRows; ++i) {
        DecodedRow row = newRow(i + 1, 1);
        addValue(row, attr::kEnableRestart, yn(c.restartEnabled(i)));
        restart.rows.append(row);
    }
    p.lists.append(restart);

    // Read comes first, so cutTexts[0] collects read rows and the SNMP file gets its read list
    // before its write list.
    for (const bool read : {true, false}) {
        DecodedList l = makeList(kSnmpTrap, snmp::listElement(read ? snmp::Grid::Read : snmp::Grid::Write), layout::kSnmpCapacity,
                                 snmp::kRowCount);
        // Row numbers start again at 1 for each list.
        n = 0;
        for (const SnmpEntry &e : read ? c.usedSnmpRead() : c.usedSnmpWrite())
            l.rows.append(snmpRow(++n, e, read, notes));
        p.lists.append(l);
    }

    // lossNotesOf reads the finished lists, so it runs only after every list has been appended.
    p.lossNotes = lossNotesOf(p, notes);
    p.notes = englishTexts(p.lossNotes);
    return p;
}

QList<NamedBytes> DecodedProject::files() const
{
    // The pointers point into lists and are used at once within this call, while the object is
    // unchanged.
    auto listsOf = [this](const char *file) {
        QList<const DecodedList *> out;
        for (const DecodedList &l : lists)
            if (l.file == QLatin1StringView(file))
                out.append(&l);
        return out;
    };
    using namespace projectfile;
    return {
        {QString::fromLatin1(kParGen), parGenBytes(*this)},
        {QString::fromLatin1(kSdoServer), tableFileBytes(canopen::sdoServerSchema(), listsOf(kSdoServer))},
        {QString::fromLatin1(kSdoClient), tableFileBytes(canopen::sdoClientSchema(), listsOf(kSdoClient))},
        {QString::fromLatin1(kPdo), tableFileBytes(canopen::pdoSchema(), listsOf(kPdo))},
        {QString::fromLatin1(kNodeGuard), tableFileBytes(canopen::nodeGuardSchema(), listsOf(kNodeGuard))},
        {QString::fromLatin1(kRestart), tableFileBytes(canopen::restartSchema(), listsOf(kRestart))},
        {QString::fromLatin1(kSnmpTrap), tableFileBytes(snmp::schema(), listsOf(kSnmpTrap))},
    };
}

QString compareRecompiled(const DecodedProject &project, const QByteArray &bank1, const QByteArray &bank2,
                          const QString &bank1Name, const QString &bank2Name)
{
    // QTemporaryDir removes the folder and its files when dir goes out of scope, on every return
    // path.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("no temporary folder for the check compile: %1").arg(dir.errorString());
    for (const NamedBytes &f : project.files()) {
        QFile out(dir.filePath(f.first));
        // A short write fails the check just as a failed open does.
        if (!out.open(QIODevice::WriteOnly) || out.write(f.second) != f.second.size())
            return QStringLiteral("%1: cannot be written for the check compile: %2").arg(out.fileName(), out.errorString());
    }
    Compilation again;
    try {
        // Any exception from the compile, XmlError and ConversionError included, is turned into a
        // text.
        again = compileProject(ProjectPaths::inFolder(dir.path()));
    } catch (const std::exception &e) {
        return QStringLiteral("the decompiled files do not compile: %1").arg(QString::fromStdString(e.what()));
    }
    const struct
    {
        const QByteArray &wanted;
        const QByteArray &got;
        const QString &name;
        int bank;
    } banks[] = {{bank1, again.bank1, bank1Name, 1}, {bank2, again.bank2, bank2Name, 2}};
    for (const auto &b : banks) {
        // Bytes are compared over the shorter length first. A differing byte is therefore reported
        // at its first offset before any size difference is.
        const qsizetype n = std::min(b.wanted.size(), b.got.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (b.wanted[i] != b.got[i])
                return BankImageError(b.name, i,
                                      QStringLiteral("%1: no project compiles to the byte 0x%2 here (a project gives "
                                                     "0x%3), so the images cannot come back as a project")
                                          .arg(describeImageOffset(b.bank, i))
                                          .arg(quint8(b.wanted[i]), 2, 16, QLatin1Char('0'))
                                          .arg(quint8(b.got[i]), 2, 16, QLatin1Char('0')))
                    .message();
        }
        if (b.wanted.size() != b.got.size())
            return BankImageError(b.name, n, QStringLiteral("the compile gives another size")).message();
    }
    // An empty text means both banks came back byte for byte.
    return {};
}

bool decompileBankFiles(const QString &bank1Path, const QString &bank2Path, const QString &outDir,
                        QStringList *notes, QString *error)
{
    Decompiled out;
    if (!decompileIntoProject(bank1Path, bank2Path, outDir, &out, error))
        return false;
    if (notes)
        *notes = englishTexts(out.notes);
    return true;
}

bool decompileIntoProject(const QString &bank1Path, const QString &bank2Path, const QString &outDir, Decompiled *out,
                          QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // The target is made absolute and cleaned, so that its parent and last name can be checked and
    // then handed to replaceFolderAtomically.
    const QString target = QDir::cleanPath(QFileInfo(outDir).absoluteFilePath());
    const QFileInfo targetInfo(target);
    const QString parent = targetInfo.path();
    const QString name = targetInfo.fileName();
    // Example: "/" has an empty file name and is refused here.
    if (name.isEmpty() || !QFileInfo(parent).isDir())
        return fail(QStringLiteral("%1: its parent folder does not exist").arg(outDir));
    // isSymLink is tested even when exists is false, so a link whose target is missing is refused
    // too.
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        if (targetInfo.isSymLink())
            return fail(QStringLiteral("%1: a symbolic link; a project is decompiled only into a real folder").arg(outDir));
        if (!targetInfo.isDir())
            return fail(QStringLiteral("%1: not a folder").arg(outDir));
        // Hidden and system entries count, so a folder holding only a hidden file is not empty.
        if (!QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return fail(QStringLiteral("%1: not empty; a project is decompiled only into a new or empty folder")
                            .arg(outDir));
    }

    QByteArray bank1, bank2;
    std::unique_ptr<BankContents> contents;
    // Only BankImageError is caught here; any other exception leaves this function.
    try {
        bank1 = readBankFile(bank1Path);
        bank2 = readBankFile(bank2Path);
        contents = readBankImages(bank1, bank2, bank1Path, bank2Path);
    } catch (const BankImageError &e) {
        return fail(e.message());
    }
    const DecodedProject project = decodeProject(*contents);
    // Files are written only if compiling them gives the same bytes, so a set that does not come
    // back exactly never reaches the target.
    const QString mismatch = compareRecompiled(project, bank1, bank2, bank1Path, bank2Path);
    if (!mismatch.isEmpty())
        return fail(mismatch);

    QString writeError;
    // The folder is replaced as a whole, so the target never holds part of the file set.
    if (!replaceFolderAtomically(parent, name, project.files(), &writeError))
        return fail(writeError);
    // out is filled only on success, after the files are in place.
    if (out) {
        out->notes = project.lossNotes;
        out->bank1 = bank1;
        out->bank2 = bank2;
    }
    return true;
}

} // namespace compiler
