/*
 * Builds the five CANopen table schemas (SDO server, SDO client, PDO, node guarding, restart) as
 * TableSchema values. Each schema gives its grid columns (header id, XML attribute, width, hint,
 * kind), its per-row checks, its file and root element, row limits and window texts. Small helpers
 * build columns and rules. The list builders index runs of header and message string ids by the
 * column enum values from the header, so column order, enum values and string runs must stay in
 * step. The public accessors build each schema once into a function-local static and return a
 * reference to it.
 */
#include "core/canopen/CanopenTables.h"
#include "core/base/FileNames.h"

#include "core/base/StringIds.h"

#include <cstring>

namespace canopen {
namespace {

using namespace rules;

// The row-number column: it has a header and a width but no attribute and no hint.
ColumnSpec numberColumn(Str header, int width)
{
    ColumnSpec c;
    c.header = header;
    c.width = width;
    return c;
}

// The header hint of a column, by what its attribute holds; the same
// attribute has the same hint in every grid.
StrRef hintOf(const char *attribute)
{
    // Matching is by prefix and the first entry wins; the literal "Address_B" covers every
    // attribute starting with it.
    struct Hint
    {
        const char *prefix;
        Str hint;
    };
    static const Hint kHints[] = {
        {attr::kIndex, Str::HintObjectIndex},      {attr::kSubIndex, Str::HintSubIndex},  {attr::kNByte, Str::HintObjectBytes},
        {"Address_B", Str::HintByteAddress},  {attr::kDeviceId, Str::HintNodeId},
        {attr::kNodeId, Str::HintNodeId},          {attr::kPollTime, Str::HintTime},     {attr::kTimeOut, Str::HintTime},
        {attr::kSendTime, Str::HintTime},         {attr::kOnChange, Str::HintOnChange}, {attr::kCobId, Str::HintCobId},
        {attr::kAddId, Str::HintCobId},           {attr::kDimension, Str::HintPdoLength}, {attr::kEnableSync, Str::HintSync},
        {attr::kNumSync, Str::HintSync},           {attr::kGuardTime, Str::HintNodeGuarding},
        {attr::kLifeTimeFactor, Str::HintNodeGuarding}, {attr::kEnableRestart, Str::HintRestart},
    };
    for (const Hint &h : kHints)
        if (std::strncmp(attribute, h.prefix, std::strlen(h.prefix)) == 0)
            return h.hint;
    // An empty StrRef means the column shows no header hint.
    return {};
}

ColumnSpec text(Str header, const char *attribute, int width)
{
    ColumnSpec c;
    c.header = header;
    c.attribute = attribute;
    c.width = width;
    c.hint = hintOf(attribute);
    return c;
}

ColumnSpec check(Str header, const char *attribute, int width)
{
    ColumnSpec c = text(header, attribute, width);
    c.kind = ColumnKind::CheckBox;
    return c;
}

// Holds a value predicate for a column, an optional row condition, and the message id shown when
// the check fails.
RowRule rule(int column, Str message, std::function<bool(qint32)> accepts,
             std::function<bool(const GridModel &, int)> applies = {})
{
    RowRule r;
    r.column = column;
    r.message = message;
    r.accepts = std::move(accepts);
    r.applies = std::move(applies);
    return r;
}

// Names an AddressArea and leaves accepts unset, so it checks an address column against an area
// rather than a value predicate.
RowRule address(int column, Str message, AddressArea area, std::function<bool(const GridModel &, int)> applies = {})
{
    RowRule r;
    r.column = column;
    r.message = message;
    r.area = area;
    r.applies = std::move(applies);
    return r;
}

constexpr int kAddressWidth = 74;

// SDO server grids: Index, SubIndex, NByte, Address_B1..B4, Mnemonic.
// Their headers and check messages are runs of entries in the same order.
ListSpec sdoServerList(const char *element, const char *cliName, Str caption, Str headers, Str messages,
                       AddressArea area)
{
    using namespace sdoserver;
    ListSpec l;
    l.element = element;
    l.cliName = cliName;
    l.caption = caption;
    l.rows = 500;
    l.keyColumn = Index;
    const Str h = headers;
    // Column positions match the sdoserver enum (Number 0 to Mnemonic 8), so h + Index is the
    // second header of the run.
    l.columns = {numberColumn(h, 40),
                 text(h + Index, attr::kIndex, 80),
                 text(h + SubIndex, attr::kSubIndex, 70),
                 text(h + NByte, attr::kNByte, 60),
                 text(h + AddressB1, attr::kAddress[0], kAddressWidth),
                 text(h + AddressB2, attr::kAddress[1], kAddressWidth),
                 text(h + AddressB3, attr::kAddress[2], kAddressWidth),
                 text(h + AddressB4, attr::kAddress[3], kAddressWidth),
                 text(h + Mnemonic, attr::kMnemonic, 200)};
    const Str m = messages;
    // The Index range and the two excluded bands are separate rules with separate messages. For
    // example, 0x7010 passes the first rule and fails the second, reporting m + 1.
    l.rules = {rule(Index, m, range(0x2000, 0x7FFF)),
               rule(Index, m + 1, [](qint32 v) { return outside(0x7000, 0x701D)(v) && outside(0x7050, 0x706D)(v); }),
               rule(SubIndex, m + 2, range(0, 255)),
               rule(NByte, m + 3, oneOf({1, 2, 4})),
               address(AddressB1, m + 4, area),
               address(AddressB2, m + 5, area, whenOneOf(NByte, {2, 4})),
               address(AddressB3, m + 6, area, whenOneOf(NByte, {4})),
               address(AddressB4, m + 7, area, whenOneOf(NByte, {4}))};
    return l;
}

// SDO client grids. The write grid has On_Change before the addresses; the
// columns before it are the same in both. Headers and check messages are
// runs of entries in column order.
ListSpec sdoClientList(bool write)
{
    using namespace sdoclient;
    ListSpec l;
    l.element = write ? elem::kSdoWrite : elem::kSdoRead;
    l.cliName = write ? "sdo-client-write" : "sdo-client-read";
    l.caption = write ? Str::SdoClientWriteTab : Str::SdoClientReadTab;
    l.rows = 256;
    l.keyColumn = DeviceId;
    const Str h = write ? Str::SdoClientWriteHeaders : Str::SdoClientReadHeaders;
    const Str m = write ? Str::SdoClientWriteChecks : Str::SdoClientReadChecks;
    const AddressArea area = write ? AddressArea::Input : AddressArea::Output;
    const int aw = 62;
    // Columns 0 to 5 are shared by both lists.
    l.columns = {numberColumn(h, 36),
                 text(h + DeviceId, attr::kDeviceId, 66),
                 text(h + Index, attr::kIndex, 60),
                 text(h + SubIndex, attr::kSubIndex, 62),
                 text(h + NByte, attr::kNByte, 52),
                 text(h + PollTime, attr::kPollTime, 66)};
    if (write)
        l.columns.append(check(h + wr::OnChange, attr::kOnChange, 70));
    // On_Change pushes the addresses one column later in the write list: a is 7 there
    // (wr::AddressB1) and 6 in the read list (rd::AddressB1). Headers use the same offsets, so the
    // header run must include On_Change.
    const int a = write ? int(wr::AddressB1) : int(rd::AddressB1);
    l.columns.append(text(h + a, attr::kAddress[0], aw));
    l.columns.append(text(h + a + 1, attr::kAddress[1], aw));
    l.columns.append(text(h + a + 2, attr::kAddress[2], aw));
    l.columns.append(text(h + a + 3, attr::kAddress[3], aw));
    l.columns.append(text(h + (write ? int(wr::Mnemonic) : int(rd::Mnemonic)), attr::kMnemonic, 90));
    // Message offsets stay fixed in both lists because On_Change has no rule: the addresses always
    // take m + 5 to m + 8.
    l.rules = {rule(DeviceId, m, range(1, 127)),
               rule(Index, m + 1, range(0x1000, 0xFFFF)),
               rule(SubIndex, m + 2, range(0, 255)),
               rule(NByte, m + 3, oneOf({1, 2, 4})),
               rule(PollTime, m + 4, range(write ? 0 : 1, 100000000)),
               address(a, m + 5, area),
               address(a + 1, m + 6, area, whenOneOf(NByte, {2, 4})),
               address(a + 2, m + 7, area, whenOneOf(NByte, {4})),
               address(a + 3, m + 8, area, whenOneOf(NByte, {4}))};
    return l;
}

// PDO grids: COB-ID, ADD_ID, Dimension, Address_B1..B8, then the timing.
// The header run holds N°, COB-ID, Dimension and the addresses (Add ID has
// entries of its own); the check messages are a run in rule order.
ListSpec pdoList(bool transmit)
{
    using namespace pdo;
    ListSpec l;
    l.element = transmit ? elem::kTransmitPdo : elem::kReceivePdo;
    l.cliName = transmit ? "pdo-transmit" : "pdo-receive";
    l.caption = transmit ? Str::PdoTransmitTab : Str::PdoReceiveTab;
    l.rows = 30;
    l.keyColumn = CobId;
    const Str h = transmit ? Str::PdoTransmitHeaders : Str::PdoReceiveHeaders;
    const Str m = transmit ? Str::PdoTransmitChecks : Str::PdoReceiveChecks;
    const AddressArea area = transmit ? AddressArea::Input : AddressArea::Output;
    const int aw = 48;
    // The header run skips Add ID, so Dimension uses h + 2 at column 3, and address k uses h + 3 +
    // k at column 4 + k.
    l.columns = {numberColumn(h, 32), text(h + 1, attr::kCobId, 56),
                 check(transmit ? Str::PdoTransmitAddIdHeader : Str::PdoReceiveAddIdHeader, attr::kAddId, 50),
                 text(h + 2, attr::kDimension, 66)};
    for (int k = 0; k < 8; ++k)
        l.columns.append(text(h + 3 + k, attr::kAddress[k], aw));
    // The columns added here continue the numbering at 12, matching tx::SendTime to tx::Mnemonic
    // for transmit and rx::TimeOut and rx::Mnemonic for receive.
    if (transmit) {
        l.columns.append(text(Str::PdoTransmitSendTimeHeader, attr::kSendTime, 66));
        l.columns.append(check(Str::PdoTransmitOnChangeHeader, attr::kOnChange, 66));
        l.columns.append(check(Str::Sync, attr::kEnableSync, 44));
        l.columns.append(text(Str::NumSync, attr::kNumSync, 62));
        l.columns.append(text(Str::PdoTransmitMnemonicHeader, attr::kMnemonic, 100));
    } else {
        l.columns.append(text(Str::PdoReceiveTimeOutHeader, attr::kTimeOut, 66));
        l.columns.append(text(Str::PdoReceiveMnemonicHeader, attr::kMnemonic, 200));
    }
    l.rules = {rule(CobId, m, range(0, 2047)), rule(Dimension, m + 1, range(1, 8)), address(AddressB1, m + 2, area)};
    // Byte k is column AddressB1 + k - 1 with message m + k + 1, checked when Dimension is at
    // least k. For example, Dimension 3 checks B1, B2 and B3 with messages m + 2 to m + 4.
    for (int k = 2; k <= 8; ++k)
        l.rules.append(address(AddressB1 + k - 1, m + (k + 1), area, whenAtLeast(Dimension, k)));
    if (transmit) {
        l.rules.append(rule(tx::SendTime, m + 10, range(0, 100000000)));
        // The sync count is range-checked only on rows whose sync column holds "Y".
        l.rules.append(rule(tx::NumSync, Str::NumSyncRange, range(0, 127), whenText(tx::EnableSync, QStringLiteral("Y"))));
    } else {
        l.rules.append(rule(rx::TimeOut, m + 10, range(0, 100000000)));
    }
    return l;
}

TableSchema makeSdoServer()
{
    TableSchema s;
    s.id = TableId::SdoServer;
    s.fileName = QLatin1StringView(projectfile::kSdoServer);
    s.shortName = Str::SdoServerShortName;
    s.root = elem::kCanopenRoot;
    // The read grid checks addresses against the Input area and the write grid against the Output
    // area.
    s.lists = {sdoServerList(elem::kSdoRead, "sdo-server-read", Str::SdoServerReadTab, Str::SdoServerReadHeaders,
                             Str::SdoServerReadChecks, AddressArea::Input),
               sdoServerList(elem::kSdoWrite, "sdo-server-write", Str::SdoServerWriteTab, Str::SdoServerWriteHeaders,
                             Str::SdoServerWriteChecks, AddressArea::Output)};
    s.errorRow = Str::SdoServerErrorRow;
    s.readsDataSizes = true;
    s.caption = Str::SdoServerCaption;
    s.description = Str::SdoServerDescription;
    s.ok = Str::SdoServerOk;
    s.cancel = Str::SdoServerCancel;
    s.deleteRow = Str::SdoServerDeleteRow;
    s.insertRow = Str::SdoServerInsertRow;
    s.deleteQuestion = Str::SdoServerDeleteRowQuestion;
    s.clientWidth = 798;
    s.clientHeight = 520;
    return s;
}

TableSchema makeSdoClient()
{
    TableSchema s;
    s.id = TableId::SdoClient;
    s.fileName = QLatin1StringView(projectfile::kSdoClient);
    s.shortName = Str::SdoClientShortName;
    s.root = elem::kCanopenRoot;
    s.lists = {sdoClientList(false), sdoClientList(true)};
    s.errorRow = Str::SdoClientErrorRow;
    s.readsDataSizes = true;
    s.caption = Str::SdoClientCaption;
    s.description = Str::SdoClientDescription;
    s.ok = Str::SdoClientOk;
    s.cancel = Str::SdoClientCancel;
    s.deleteRow = Str::SdoClientDeleteRow;
    s.insertRow = Str::SdoClientInsertRow;
    s.deleteQuestion = Str::SdoClientDeleteRowQuestion;
    s.clientWidth = 798;
    s.clientHeight = 520;
    return s;
}

TableSchema makePdo()
{
    TableSchema s;
    s.id = TableId::Pdo;
    s.fileName = QLatin1StringView(projectfile::kPdo);
    s.shortName = Str::PdoShortName;
    s.root = elem::kCanopenRoot;
    // The receive list comes before the transmit list, and the receive grid uses the Output area.
    s.lists = {pdoList(false), pdoList(true)};
    s.errorRow = Str::PdoErrorRow;
    s.readsDataSizes = true;
    s.caption = Str::PdoCaption;
    s.description = Str::PdoDescription;
    s.ok = Str::PdoOk;
    s.cancel = Str::PdoCancel;
    s.deleteRow = Str::PdoDeleteRow;
    s.insertRow = Str::PdoInsertRow;
    s.deleteQuestion = Str::PdoDeleteRowQuestion;
    s.clientWidth = 1000;
    s.clientHeight = 520;
    return s;
}

TableSchema makeNodeGuard()
{
    TableSchema s;
    s.id = TableId::NodeGuard;
    s.fileName = QLatin1StringView(projectfile::kNodeGuard);
    s.root = elem::kNodeGuardRoot;
    using namespace nodeguard;
    // A single list; unlike the SDO and PDO lists, it sets no element or caption of its own.
    ListSpec l;
    l.cliName = "node-guarding";
    l.rows = 32;
    l.keyColumn = NodeId;
    l.columns = {numberColumn(Str::NodeGuardNumberHeader, 36), text(Str::NodeGuardDeviceIdHeader, attr::kNodeId, 90),
                 text(Str::NodeGuardGuardTimeHeader, attr::kGuardTime, 100),
                 text(Str::NodeGuardLifeTimeFactorHeader, attr::kLifeTimeFactor, 120),
                 text(Str::NodeGuardMnemonicHeader, attr::kMnemonic, 200)};
    // Node IDs run from 1 to 127, guard times from 1 to 65535 and life-time factors from 1 to 255.
    l.rules = {rule(NodeId, Str::NodeGuardDeviceIdRange, range(1, 127)),
               rule(GuardTime, Str::NodeGuardGuardTimeRange, range(1, 65535)),
               rule(LifeTimeFactor, Str::NodeGuardLifeTimeFactorRange, range(1, 255))};
    s.lists = {l};
    s.errorRow = Str::NodeGuardErrorRow;
    s.caption = Str::NodeGuardCaption;
    s.description = Str::NodeGuardDescription;
    s.ok = Str::NodeGuardOk;
    s.cancel = Str::NodeGuardCancel;
    s.deleteRow = Str::NodeGuardDeleteRow;
    s.insertRow = Str::NodeGuardInsertRow;
    s.deleteQuestion = Str::NodeGuardDeleteRowQuestion;
    s.clientWidth = 700;
    s.clientHeight = 337;
    return s;
}

TableSchema makeRestart()
{
    TableSchema s;
    s.id = TableId::Restart;
    s.fileName = QLatin1StringView(projectfile::kRestart);
    s.root = elem::kRestartRoot;
    ListSpec l;
    l.cliName = "restart";
    // 127 rows, one per node ID, with the row number serving as the node ID column.
    l.rows = 127;
    l.keyColumn = 0; // none: every row is saved
    // Unlike the other tables, this one has no row rules and sets checked to false; it offers
    // select-all and clear-all texts instead of row insert and delete texts.
    ColumnSpec enable = check(Str::RestartEnableHeader, attr::kEnableRestart, 110);
    enable.initial = QStringLiteral("N");
    enable.missing = QStringLiteral("N");
    l.columns = {numberColumn(Str::RestartNodeIdHeader, 90), enable, text(Str::RestartMnemonicHeader, attr::kMnemonic, 300)};
    s.lists = {l};
    s.checked = false;
    s.caption = Str::RestartCaption;
    s.description = Str::RestartDescription;
    s.ok = Str::RestartOk;
    s.cancel = Str::RestartCancel;
    s.selectAll = Str::RestartSelectAll;
    s.clearAll = Str::RestartClearAll;
    s.clientWidth = 798;
    s.clientHeight = 480;
    return s;
}

} // namespace

// Built on first call; C++ makes this static initialisation thread-safe, and the reference stays
// valid for the rest of the run.
const TableSchema &sdoServerSchema()
{
    static const TableSchema s = makeSdoServer();
    return s;
}

const TableSchema &sdoClientSchema()
{
    static const TableSchema s = makeSdoClient();
    return s;
}

const TableSchema &pdoSchema()
{
    static const TableSchema s = makePdo();
    return s;
}

const TableSchema &nodeGuardSchema()
{
    static const TableSchema s = makeNodeGuard();
    return s;
}

const TableSchema &restartSchema()
{
    static const TableSchema s = makeRestart();
    return s;
}

} // namespace canopen
