#include "core/canopen/CanopenTables.h"
#include "core/base/FileNames.h"

#include "core/lang/StringIds.h"

#include <cstring>

namespace canopen {
namespace {

using namespace rules;

ColumnSpec numberColumn(int header, int width)
{
    ColumnSpec c;
    c.header = header;
    c.width = width;
    return c;
}

// The header hint of a column, by what its attribute holds; the same
// attribute has the same hint in every grid.
int hintOf(const char *attribute)
{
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
            return int(h.hint);
    return 0;
}

ColumnSpec text(int header, const char *attribute, int width)
{
    ColumnSpec c;
    c.header = header;
    c.attribute = attribute;
    c.width = width;
    c.hint = hintOf(attribute);
    return c;
}

ColumnSpec check(int header, const char *attribute, int width)
{
    ColumnSpec c = text(header, attribute, width);
    c.kind = ColumnKind::CheckBox;
    return c;
}

RowRule rule(int column, int message, std::function<bool(qint32)> accepts,
             std::function<bool(const GridModel &, int)> applies = {})
{
    RowRule r;
    r.column = column;
    r.message = message;
    r.accepts = std::move(accepts);
    r.applies = std::move(applies);
    return r;
}

RowRule address(int column, int message, AddressArea area, std::function<bool(const GridModel &, int)> applies = {})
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
ListSpec sdoServerList(const char *element, const char *cliName, int caption, int firstHeader, int firstMessage,
                       AddressArea area)
{
    ListSpec l;
    l.element = element;
    l.cliName = cliName;
    l.caption = caption;
    l.rows = 500;
    l.keyColumn = 1;
    int h = firstHeader;
    l.columns = {numberColumn(h, 40),
                 text(h + 1, attr::kIndex, 80),
                 text(h + 2, attr::kSubIndex, 70),
                 text(h + 3, attr::kNByte, 60),
                 text(h + 4, attr::kAddress[0], kAddressWidth),
                 text(h + 5, attr::kAddress[1], kAddressWidth),
                 text(h + 6, attr::kAddress[2], kAddressWidth),
                 text(h + 7, attr::kAddress[3], kAddressWidth),
                 text(h + 8, attr::kMnemonic, 200)};
    const int m = firstMessage;
    l.rules = {rule(1, m, range(0x2000, 0x7FFF)),
               rule(1, m + 1, [](qint32 v) { return outside(0x7000, 0x701D)(v) && outside(0x7050, 0x706D)(v); }),
               rule(2, m + 2, range(0, 255)),
               rule(3, m + 3, oneOf({1, 2, 4})),
               address(4, m + 4, area),
               address(5, m + 5, area, whenOneOf(3, {2, 4})),
               address(6, m + 6, area, whenOneOf(3, {4})),
               address(7, m + 7, area, whenOneOf(3, {4}))};
    return l;
}

// SDO client grids. The write grid has On_Change before the addresses.
ListSpec sdoClientList(bool write)
{
    ListSpec l;
    l.element = write ? elem::kSdoWrite : elem::kSdoRead;
    l.cliName = write ? "sdo-client-write" : "sdo-client-read";
    l.caption = write ? 458 : 457;
    l.rows = 256;
    l.keyColumn = 1;
    const int h = write ? 470 : 459;
    const int m = write ? 492 : 483;
    const AddressArea area = write ? AddressArea::Input : AddressArea::Output;
    const int aw = 62;
    l.columns = {numberColumn(h, 36),
                 text(h + 1, attr::kDeviceId, 66),
                 text(h + 2, attr::kIndex, 60),
                 text(h + 3, attr::kSubIndex, 62),
                 text(h + 4, attr::kNByte, 52),
                 text(h + 5, attr::kPollTime, 66)};
    int hh = h + 6;
    if (write)
        l.columns.append(check(hh++, attr::kOnChange, 70));
    const int a = int(l.columns.size()); // first address column
    l.columns.append(text(hh++, attr::kAddress[0], aw));
    l.columns.append(text(hh++, attr::kAddress[1], aw));
    l.columns.append(text(hh++, attr::kAddress[2], aw));
    l.columns.append(text(hh++, attr::kAddress[3], aw));
    l.columns.append(text(hh++, attr::kMnemonic, 90));
    l.rules = {rule(1, m, range(1, 127)),
               rule(2, m + 1, range(0x1000, 0xFFFF)),
               rule(3, m + 2, range(0, 255)),
               rule(4, m + 3, oneOf({1, 2, 4})),
               rule(5, m + 4, range(write ? 0 : 1, 100000000)),
               address(a, m + 5, area),
               address(a + 1, m + 6, area, whenOneOf(4, {2, 4})),
               address(a + 2, m + 7, area, whenOneOf(4, {4})),
               address(a + 3, m + 8, area, whenOneOf(4, {4}))};
    return l;
}

// PDO grids: COB-ID, ADD_ID, Dimension, Address_B1..B8, then the timing.
ListSpec pdoList(bool transmit)
{
    ListSpec l;
    l.element = transmit ? elem::kTransmitPdo : elem::kReceivePdo;
    l.cliName = transmit ? "pdo-transmit" : "pdo-receive";
    l.caption = transmit ? 399 : 398;
    l.rows = 30;
    l.keyColumn = 1;
    const int h = transmit ? 413 : 400;
    const int m = transmit ? 439 : 428;
    const AddressArea area = transmit ? AddressArea::Input : AddressArea::Output;
    const int aw = 48;
    l.columns = {numberColumn(h, 32), text(h + 1, attr::kCobId, 56), check(transmit ? 1846 : 1845, attr::kAddId, 50),
                 text(h + 2, attr::kDimension, 66)};
    for (int k = 0; k < 8; ++k)
        l.columns.append(text(h + 3 + k, attr::kAddress[k], aw));
    if (transmit) {
        l.columns.append(text(424, attr::kSendTime, 66));
        l.columns.append(check(425, attr::kOnChange, 66));
        l.columns.append(check(2003, attr::kEnableSync, 44));
        l.columns.append(text(2004, attr::kNumSync, 62));
        l.columns.append(text(426, attr::kMnemonic, 100));
    } else {
        l.columns.append(text(411, attr::kTimeOut, 66));
        l.columns.append(text(412, attr::kMnemonic, 200));
    }
    l.rules = {rule(1, m, range(0, 2047)), rule(3, m + 1, range(1, 8)), address(4, m + 2, area)};
    for (int k = 2; k <= 8; ++k)
        l.rules.append(address(3 + k, m + 2 + k - 1, area, whenAtLeast(3, k)));
    l.rules.append(rule(12, m + 10, range(0, 100000000)));
    if (transmit)
        l.rules.append(rule(15, 2005, range(0, 127), whenText(14, QStringLiteral("Y"))));
    return l;
}

TableSchema makeSdoServer()
{
    TableSchema s;
    s.id = TableId::SdoServer;
    s.fileName = QLatin1StringView(projectfile::kSdoServer);
    s.shortName = int(Str::SdoServerShortName);
    s.root = elem::kCanopenRoot;
    s.lists = {sdoServerList(elem::kSdoRead, "sdo-server-read", 508, 510, 529, AddressArea::Input),
               sdoServerList(elem::kSdoWrite, "sdo-server-write", 509, 519, 537, AddressArea::Output)};
    s.errorRow = 528;
    s.readsDataSizes = true;
    s.caption = 502;
    s.description = 503;
    s.ok = 504;
    s.cancel = 505;
    s.deleteRow = 506;
    s.insertRow = 507;
    s.deleteQuestion = 545;
    s.clientWidth = 798;
    s.clientHeight = 520;
    return s;
}

TableSchema makeSdoClient()
{
    TableSchema s;
    s.id = TableId::SdoClient;
    s.fileName = QLatin1StringView(projectfile::kSdoClient);
    s.shortName = int(Str::SdoClientShortName);
    s.root = elem::kCanopenRoot;
    s.lists = {sdoClientList(false), sdoClientList(true)};
    s.errorRow = 482;
    s.readsDataSizes = true;
    s.caption = 451;
    s.description = 452;
    s.ok = 453;
    s.cancel = 454;
    s.deleteRow = 455;
    s.insertRow = 456;
    s.deleteQuestion = 501;
    s.clientWidth = 798;
    s.clientHeight = 520;
    return s;
}

TableSchema makePdo()
{
    TableSchema s;
    s.id = TableId::Pdo;
    s.fileName = QLatin1StringView(projectfile::kPdo);
    s.shortName = int(Str::PdoShortName);
    s.root = elem::kCanopenRoot;
    s.lists = {pdoList(false), pdoList(true)};
    s.errorRow = 427;
    s.readsDataSizes = true;
    s.caption = 392;
    s.description = 393;
    s.ok = 394;
    s.cancel = 395;
    s.deleteRow = 396;
    s.insertRow = 397;
    s.deleteQuestion = 450;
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
    ListSpec l;
    l.cliName = "node-guarding";
    l.rows = 32;
    l.keyColumn = 1;
    l.columns = {numberColumn(1706, 36), text(1707, attr::kNodeId, 90), text(1708, attr::kGuardTime, 100),
                 text(1709, attr::kLifeTimeFactor, 120), text(1710, attr::kMnemonic, 200)};
    l.rules = {rule(1, 1712, range(1, 127)), rule(2, 1713, range(1, 65535)), rule(3, 1714, range(1, 255))};
    s.lists = {l};
    s.errorRow = 1711;
    s.caption = 1700;
    s.description = 1701;
    s.ok = 1702;
    s.cancel = 1703;
    s.deleteRow = 1704;
    s.insertRow = 1705;
    s.deleteQuestion = 1715;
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
    l.rows = 127;
    l.keyColumn = 0;
    ColumnSpec enable = check(1607, attr::kEnableRestart, 110);
    enable.initial = QStringLiteral("N");
    enable.missing = QStringLiteral("N");
    l.columns = {numberColumn(1606, 90), enable, text(1608, attr::kMnemonic, 300)};
    s.lists = {l};
    s.checked = false;
    s.caption = 1600;
    s.description = 1601;
    s.ok = 1602;
    s.cancel = 1603;
    s.selectAll = 1604;
    s.clearAll = 1605;
    s.clientWidth = 798;
    s.clientHeight = 480;
    return s;
}

} // namespace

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
