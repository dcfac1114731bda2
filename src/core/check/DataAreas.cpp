// The two data areas: which rows write and which read each byte, and the
// findings that follow from that (overlaps, unfed bytes, SNMP objects past
// the end of an area).
#include "core/base/WholeNumber.h"
#include "core/check/CheckParts.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"

namespace projectcheck {

quint8 AreaMap::writtenBits(int byte) const
{
    quint8 bits = 0;
    for (const ByteUse &u : bytes[size_t(byte)])
        if (uses[u.use].writes)
            bits |= u.bits;
    return bits;
}

quint8 AreaMap::readBits(int byte) const
{
    quint8 bits = 0;
    for (const ByteUse &u : bytes[size_t(byte)])
        if (!uses[u.use].writes)
            bits |= u.bits;
    return bits;
}

quint8 AreaMap::overlappedBits(int byte) const
{
    quint8 seen = 0;
    quint8 twice = 0;
    for (const ByteUse &u : bytes[size_t(byte)]) {
        if (!uses[u.use].writes)
            continue;
        twice |= seen & u.bits;
        seen |= u.bits;
    }
    return twice;
}

QList<TableKind> AreaMap::tables(int byte, bool writers) const
{
    QList<TableKind> out;
    for (const ByteUse &u : bytes[size_t(byte)]) {
        const AreaUse &use = uses[u.use];
        if (use.writes == writers && !out.contains(use.table))
            out.append(use.table);
    }
    return out;
}

namespace {

// Adds the uses of one row to one map: a use is made for the row when its
// first byte inside the area arrives.
class RowUses
{
public:
    RowUses(AreaMap &map, RowRef row, TableKind table, bool writes)
        : m_map(map), m_row(std::move(row)), m_table(table), m_writes(writes)
    {
    }

    // Byte `byte` of the area, bits `bits`; false when it lies past the end.
    bool add(qint64 byte, quint8 bits)
    {
        if (byte < 0 || byte >= m_map.size)
            return false;
        if (m_use < 0) {
            m_use = int(m_map.uses.size());
            m_map.uses.append(AreaUse{m_row, m_table, m_writes});
        }
        std::vector<ByteUse> &at = m_map.bytes[size_t(byte)];
        if (!at.empty() && at.back().use == m_use)
            at.back().bits |= bits; // the same row naming a byte twice counts once
        else
            at.push_back(ByteUse{m_use, bits});
        return true;
    }

private:
    AreaMap &m_map;
    RowRef m_row;
    TableKind m_table;
    bool m_writes;
    int m_use = -1;
};

// The address cells of a CANopen table, found from its check rules: every
// address rule that applies to a row names one byte of the rule's area.
// Rows bring data from CANopen into the output area and take data for
// CANopen from the input area.
void mapCanopenTable(const TableFile &table, TableKind kind, Report &report)
{
    for (int li = 0; li < table.schema().lists.size(); ++li) {
        const ListSpec &list = table.schema().lists.at(li);
        const GridModel &g = table.grid(li);
        const int rows = table.contentRows(li);
        for (int r = 1; r <= rows; ++r) {
            std::optional<RowUses> uses;
            for (const RowRule &rule : list.rules) {
                if (rule.area == AddressArea::None || (rule.applies && !rule.applies(g, r)))
                    continue;
                const bool output = rule.area == AddressArea::Output;
                if (!uses)
                    uses.emplace(output ? report.output : report.input, rowRef(table, li, r, rule.column), kind,
                                 output);
                uses->add(rules::cellNumber(g, r, rule.column), 0xFF);
            }
        }
    }
}

// The bits of byte j (from 0) of an object that starts at bit `first` of
// its first byte and is `count` bits long.
quint8 bitsOfByte(int j, int first, int count)
{
    const int lo = std::max(first, 8 * j) - 8 * j;
    const int hi = std::min(first + count, 8 * j + 8) - 8 * j;
    quint8 bits = 0;
    for (int b = lo; b < hi; ++b)
        bits |= quint8(1u << b);
    return bits;
}

struct SnmpSpan
{
    qint32 position = 0;
    int firstBit = 0;
    int bitCount = 0;
};

// Where an enabled SNMP object lies, when its cells say so clearly (a row
// whose cells do not is a row error already).
std::optional<SnmpSpan> snmpSpan(const GridModel &g, int r, bool readGrid)
{
    const int position = readGrid ? int(snmp::rd::Position) : int(snmp::wr::Position);
    const int startBit = readGrid ? int(snmp::rd::StartBit) : int(snmp::wr::StartBit);
    const int numBits = readGrid ? int(snmp::rd::NumBits) : int(snmp::wr::NumBits);
    const int type = readGrid ? int(snmp::rd::Type) : int(snmp::wr::Type);
    const std::optional<qint32> pos = readWholeNumber(g.text(r, position));
    const std::optional<qint32> bit = readWholeNumber(g.text(r, startBit));
    const std::optional<qint32> n = readWholeNumber(g.text(r, numBits));
    const bool isInt = g.text(r, type).toUpper() == QLatin1String("INT");
    if (!pos || *pos < 0 || !bit || *bit < 0 || *bit > 7 || !n || *n < 1 || *n > (isInt ? 64 : 16))
        return std::nullopt;
    if (!isInt && *bit != 0)
        return std::nullopt;
    return SnmpSpan{*pos, *bit, isInt ? int(*n) : int(*n) * 8};
}

Finding outsideFinding(const StringTable &strings, const AreaMap &map, const RowRef &row, qint64 first, qint64 last)
{
    Finding f;
    f.kind = Kind::OutsideArea;
    f.area = map.area;
    f.firstByte = int(first);
    f.lastByte = int(last);
    f.rows.append(row);
    const QString area = strings.text(map.area == Area::Input ? Str::InputDataArea : Str::OutputDataArea);
    f.message = strings.text(Str::OutsideAreaFinding).arg(area).arg(first).arg(last).arg(map.size);
    return f;
}

// SNMP write objects bring data from the managers into the input area; the
// read objects (and their traps) take it from the output area.
void mapSnmpTable(const TableFile &table, const StringTable &strings, Report &report)
{
    for (int li = 0; li < 2; ++li) {
        const bool readGrid = li == snmp::listIndex(snmp::Grid::Read);
        AreaMap &map = readGrid ? report.output : report.input;
        const GridModel &g = table.grid(li);
        const int rows = table.contentRows(li);
        const int positionColumn = readGrid ? int(snmp::rd::Position) : int(snmp::wr::Position);
        for (int r = 1; r <= rows; ++r) {
            if (!snmp::isOn(g.text(r, snmp::rd::Enable)))
                continue;
            const std::optional<SnmpSpan> span = snmpSpan(g, r, readGrid);
            if (!span)
                continue;
            const RowRef ref = rowRef(table, li, r, positionColumn);
            RowUses uses(map, ref, TableKind::Snmp, !readGrid);
            const int byteCount = (span->firstBit + span->bitCount + 7) / 8;
            qint64 firstOutside = -1;
            for (int j = 0; j < byteCount; ++j) {
                if (!uses.add(qint64(span->position) + j, bitsOfByte(j, span->firstBit, span->bitCount))
                    && firstOutside < 0)
                    firstOutside = qint64(span->position) + j;
            }
            if (firstOutside >= 0)
                report.findings.append(
                    outsideFinding(strings, map, ref, firstOutside, qint64(span->position) + byteCount - 1));
        }
    }
}

// The triggered-SDO blocks: the gateway takes the 10-byte request from the
// input area and puts the 5-byte answer into the output area.
void mapTriggeredSdo(const LoadedProject &project, Report &report)
{
    if (!project.params || !project.params->triggeredSdo)
        return;
    struct Block
    {
        AreaMap &map;
        params::Field field;
        const QString &address;
        int length;
        bool writes;
    };
    const params::CommParams &p = *project.params;
    for (const Block &b : {Block{report.input, params::Field::TriggeredSdoInput, p.triggeredSdoInput, 10, false},
                           Block{report.output, params::Field::TriggeredSdoOutput, p.triggeredSdoOutput, 5, true}}) {
        const std::optional<qint32> start = readWholeNumber(b.address);
        if (!start || *start < 0)
            continue;
        RowUses uses(b.map, parGenRef(params::elementName(b.field)), TableKind::TriggeredSdo, b.writes);
        for (int j = 0; j < b.length; ++j)
            uses.add(qint64(*start) + j, 0xFF);
    }
}

// The uses behind a byte's finding: the writers of its doubly written bits,
// or the readers of its unwritten bits.
QList<int> findingUses(const AreaMap &map, int byte, Kind kind)
{
    const quint8 bits = kind == Kind::Overlap ? map.overlappedBits(byte)
                                              : quint8(map.readBits(byte) & ~map.writtenBits(byte));
    QList<int> out;
    if (bits == 0)
        return out;
    for (const ByteUse &u : map.bytes[size_t(byte)]) {
        const bool writer = map.uses[u.use].writes;
        if (writer == (kind == Kind::Overlap) && (u.bits & bits) && !out.contains(u.use))
            out.append(u.use);
    }
    return out;
}

// One finding per run of bytes that have the same rows behind them.
void addRunFindings(const AreaMap &map, Kind kind, const StringTable &strings, QList<Finding> &out)
{
    const QString area = strings.text(map.area == Area::Input ? Str::InputDataArea : Str::OutputDataArea);
    const Str text = kind == Kind::Overlap ? Str::OverlapFinding : Str::UnfedFinding;
    int b = 0;
    while (b < map.size) {
        const QList<int> uses = findingUses(map, b, kind);
        if (uses.isEmpty()) {
            ++b;
            continue;
        }
        int last = b;
        while (last + 1 < map.size && findingUses(map, last + 1, kind) == uses)
            ++last;
        Finding f;
        f.kind = kind;
        f.area = map.area;
        f.firstByte = b;
        f.lastByte = last;
        for (int u : uses)
            f.rows.append(map.uses[u].row);
        f.message = strings.text(text).arg(area).arg(b).arg(last);
        out.append(f);
        b = last + 1;
    }
}

void startMap(AreaMap &map, Area area, qint32 size)
{
    map.area = area;
    // A size from a hand-edited file may be anything; the map keeps to what
    // the gateway's address words can reach.
    map.size = std::clamp<qint32>(size, 0, 0xFFFF);
    map.uses.clear();
    map.bytes.assign(size_t(map.size), {});
}

} // namespace

void mapDataAreas(const LoadedProject &project, const StringTable &strings, Report &report)
{
    startMap(report.input, Area::Input, project.sizes.input);
    startMap(report.output, Area::Output, project.sizes.output);
    for (const std::unique_ptr<TableFile> &t : project.tables) {
        const std::optional<TableKind> kind = t ? tableKind(t->schema().id) : std::nullopt;
        if (!kind)
            continue;
        if (*kind == TableKind::Snmp)
            mapSnmpTable(*t, strings, report);
        else
            mapCanopenTable(*t, *kind, report);
    }
    mapTriggeredSdo(project, report);
    for (const AreaMap *map : {&report.input, &report.output})
        addRunFindings(*map, Kind::Overlap, strings, report.findings);
    for (const AreaMap *map : {&report.input, &report.output})
        addRunFindings(*map, Kind::Unfed, strings, report.findings);
}

} // namespace projectcheck
