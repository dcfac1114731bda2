/*
 * Keeps the SNMP read and write grids as lists of cell texts, describes each grid's columns, and
 * moves the grids to and from XML and through a check. load fills grid rows from the row elements
 * of each list in order, then rebuilds the running numbers in column 0. serialize writes only the
 * rows in use, which end at the first blank community name. Controllo_dati runs checkGrid on the
 * read grid, then on the write grid, each driven by a CheckPlan of column and message numbers, and
 * last looks for repeated descriptions. usedRowCount and Index_Row_Build index both grids with
 * read-grid column names, relying on static_asserts that those columns match.
 */
#include "snmp/SnmpTable.h"

#include "common/AtomicFile.h"
#include "common/Trim.h"
#include "common/WholeNumber.h"
#include "common/Xml.h"
#include "lang/StringTable.h"

#include <QFileInfo>
#include <QHash>
#include <array>

namespace snmp {

namespace {

// Inclusive limits used by checkGrid: Time runs 1 … 1000000000 when On_Timer is on, NumBits runs 1
// … 64 on Int rows and 1 … 16 on String rows.
constexpr int kMaxTime = 1000000000;
constexpr int kMaxIntBits = 64;
constexpr int kMaxStringBytes = 16;

// clang-format off
constexpr std::array<ColumnInfo, rd::ColumnCount> kReadColumns{{
    {nullptr,          1016, 0,    CellKind::RowNumber, 0,  "",     false, 36},
    {"Enable",         1017, 1039, CellKind::CheckBox,  0,  "Y",    false, 52},
    {"Community_Name", 1018, 1040, CellKind::EditCombo, 15, "",     false, 116},
    {"Type",           1019, 1041, CellKind::List,      0,  "",     false, 66},
    {"On_Change",      1020, 1042, CellKind::CheckBox,  0,  "N",    false, 72},
    {"On_Command",     1021, 0,    CellKind::CheckBox,  0,  "N",    true,  64},
    {"On_Timer",       1022, 1044, CellKind::CheckBox,  0,  "N",    false, 64},
    {"Time",           1023, 1045, CellKind::Text,      0,  "",     false, 76},
    {"Position",       1024, 1046, CellKind::List,      0,  "",     false, 66},
    {"Bit",            1025, 1047, CellKind::List,      0,  "",     false, 62},
    {"NumBits",        1026, 1048, CellKind::Text,      0,  "",     false, 96},
    {"Description",    1027, 1049, CellKind::Text,      15, "",     false, 116},
    {"IP_Address",     1028, 1050, CellKind::Text,      0,  "",     false, 108},
    {"Conversion",     1081, 1083, CellKind::List,      0,  "None", false, 96},
    {"Mnemonic",       1029, 1051, CellKind::Text,      0,  "",     false, 180},
}};

// Entries follow the wr column order, because columns() hands this array out indexed by grid
// column. Entry 0 has no attribute, which is why load and serialize start at column 1. An absent
// attribute becomes "Y" for Enable, "None" for Conversion and empty for the rest.
constexpr std::array<ColumnInfo, wr::ColumnCount> kWriteColumns{{
    {nullptr,          1030, 0,    CellKind::RowNumber, 0,  "",     false, 36},
    {"Enable",         1031, 1052, CellKind::CheckBox,  0,  "Y",    false, 52},
    {"Community_Name", 1032, 1053, CellKind::EditCombo, 15, "",     false, 116},
    {"Type",           1033, 1054, CellKind::List,      0,  "",     false, 66},
    {"Position",       1034, 1055, CellKind::List,      0,  "",     false, 66},
    {"Bit",            1035, 1056, CellKind::List,      0,  "",     false, 62},
    {"NumBits",        1036, 1057, CellKind::Text,      0,  "",     false, 96},
    {"Description",    1037, 1058, CellKind::Text,      15, "",     false, 116},
    {"Conversion",     1082, 1084, CellKind::List,      0,  "None", false, 96},
    {"Mnemonic",       1038, 1059, CellKind::Text,      0,  "",     false, 500},
}};
// clang-format on

// Column numbers of the cells every check looks at, per grid, with the
// message of each check.
struct CheckPlan
{
    // The grid that a failure names.
    Grid grid;
    // Grid column numbers. -1 marks a check the grid does not have (timer, time and IP address in
    // the write grid), and checkGrid skips any check whose column is negative.
    int enable, community, type, onTimer, time, position, startBit, numBits, description, ipAddress,
        conversion;
    // String-table indices of the text placed after the row number. A 0 stands only where the
    // matching column is -1, so it is never read.
    int msgCommunity, msgType, msgTime, msgPosition, msgStartBit, msgStringStartBit, msgIntBits,
        msgStringBytes, msgDescription, msgIpAddress, msgConversion;
};

// Read grid: every check applies.
constexpr CheckPlan kReadPlan{Grid::Read,   rd::Enable,   rd::CommunityName, rd::Type,     rd::OnTimer,
                              rd::Time,     rd::Position, rd::StartBit,      rd::NumBits,  rd::Description,
                              rd::IpAddress, rd::Conversion,
                              1076, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1077, 1068, 1085};

// Write grid: it has no On_Timer, Time or IP_Address column, so those slots hold -1.
constexpr CheckPlan kWritePlan{Grid::Write, wr::Enable,   wr::CommunityName, wr::Type,    -1,
                               -1,          wr::Position, wr::StartBit,      wr::NumBits, wr::Description,
                               -1,          wr::Conversion,
                               1078, 1069, 0, 1070, 1071, 1072, 1073, 1074, 1079, 0, 1086};

// Tests ASCII ranges only, so accented or other non-ASCII letters and digits fail.
bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// True when `text` holds only "0"-"9", "A"-"Z", "a"-"z"; with
// `lowerFirst` its first character must also be "a"-"z". Empty passes.
bool isPlainName(QStringView text, bool lowerFirst)
{
    // Any character outside the three ranges, spaces included, rejects the text: "Public" passes,
    // "my name" fails.
    for (QChar c : text)
        if (!isAsciiAlnum(c))
            return false;
    // Empty text passes even with lowerFirst, so a required value needs its own blank test.
    if (lowerFirst && !text.isEmpty()) {
        const char16_t u = text.front().unicode();
        if (u < u'a' || u > u'z')
            return false;
    }
    return true;
}

bool inRange(QStringView text, qint32 low, qint32 high)
{
    // A text that is not a number counts as -1, below every range here.
    const qint32 v = readWholeNumberOr(text, -1);
    // Both bounds are inclusive: "64" is in 1 … 64, "0" is not.
    return v >= low && v <= high;
}

bool isBlank(QStringView text)
{
    // A cell holding only spaces counts as blank once systemTrim has removed them.
    return systemTrim(text).isEmpty();
}

// The description of one enabled row, with its cell position, so that a duplicate can be reported
// at that cell.
struct Description
{
    QString text;
    Grid grid;
    int row;
    int column;
};

// Checks the rows in use of one grid; collects the descriptions of the
// enabled rows.
std::optional<CheckFailure> checkGrid(const Rows &rows, const CheckPlan &p, const StringTable &strings,
                                      QList<Description> &descriptions)
{
    // Only rows before the first blank community name are checked; later rows are ignored even
    // when filled.
    const int used = usedRowCount(rows);
    for (int i = 0; i < used; ++i) {
        const Row &r = rows[i];
        // Failures name the 1-based grid row, not the running number held in column 0.
        const int rowNumber = i + 1;
        // Disabled rows skip every check and add no description.
        if (!isOn(r[p.enable]))
            continue;
        // The message is a leading string-table text, then the row number, then the check's own
        // text. The failure points at the given column.
        auto fail = [&](int column, int message) {
            return CheckFailure{strings.text(1060) + QString::number(rowNumber) + strings.text(message),
                                p.grid, rowNumber, column};
        };

        // Letters and digits only. The cell cannot be blank here, because usedRowCount stopped
        // before the first blank one.
        if (!isPlainName(r[p.community], false))
            return fail(p.community, p.msgCommunity);
        if (isBlank(r[p.type]))
            return fail(p.type, p.msgType);
        // "Int" in any case makes an integer row. "String" or any other text makes a string row.
        const bool intRow = r[p.type].toUpper() == QLatin1String("INT");
        // Time is checked only on read rows with On_Timer on: "0" or "abc" fails, "500" passes.
        if (p.onTimer >= 0 && isOn(r[p.onTimer]) && !inRange(r[p.time], 1, kMaxTime))
            return fail(p.time, p.msgTime);
        if (isBlank(r[p.position]))
            return fail(p.position, p.msgPosition);
        if (isBlank(r[p.startBit]))
            return fail(p.startBit, p.msgStartBit);
        // String rows must start at bit 0, written exactly "0"; "00" fails.
        if (!intRow && r[p.startBit] != QLatin1String("0"))
            return fail(p.startBit, p.msgStringStartBit);
        // NumBits counts bits on Int rows (1 … 64) and bytes on String rows (1 … 16): "32" passes
        // on both, "40" passes only on an Int row.
        if (intRow && !inRange(r[p.numBits], 1, kMaxIntBits))
            return fail(p.numBits, p.msgIntBits);
        if (!intRow && !inRange(r[p.numBits], 1, kMaxStringBytes))
            return fail(p.numBits, p.msgStringBytes);
        // Letters and digits starting with a lower-case letter: "temp1" passes, "Temp1" and
        // "1temp" fail.
        if (!isPlainName(r[p.description], true))
            return fail(p.description, p.msgDescription);
        // Collected in grid and row order, before the IP check, for the duplicate test in
        // Controllo_dati.
        descriptions.append({r[p.description], p.grid, rowNumber, p.description});
        if (p.ipAddress >= 0 && !isDottedIpAddress(r[p.ipAddress]))
            return fail(p.ipAddress, p.msgIpAddress);
        // Conversion only has to be non-blank; its text is not compared with conversionItems().
        if (isBlank(r[p.conversion]))
            return fail(p.conversion, p.msgConversion);
    }
    return std::nullopt;
}

} // namespace

std::span<const ColumnInfo> columns(Grid grid)
{
    // The span views a static array, so it stays valid for the whole run.
    if (grid == Grid::Read)
        return kReadColumns;
    return kWriteColumns;
}

int columnCount(Grid grid)
{
    return grid == Grid::Read ? int(rd::ColumnCount) : int(wr::ColumnCount);
}

const char *listElement(Grid grid)
{
    return grid == Grid::Read ? "SNMP_Trap_Read" : "SNMP_Trap_Write";
}

QStringList communityNameItems()
{
    return {QStringLiteral("Public"), QStringLiteral("Private")};
}

QStringList typeItems()
{
    return {QStringLiteral("Int"), QStringLiteral("String")};
}

QStringList positionItems()
{
    QStringList items;
    // Reserved once, because the list always holds the 1024 items "0" … "1023".
    items.reserve(1024);
    for (int i = 0; i < 1024; ++i)
        items.append(QString::number(i));
    return items;
}

QStringList startBitItems()
{
    QStringList items;
    for (int i = 0; i < 8; ++i)
        items.append(QString::number(i));
    return items;
}

QStringList conversionItems()
{
    return {QStringLiteral("None"),        QStringLiteral("Float"),        QStringLiteral("Float * 10"),
            QStringLiteral("Float * 100"), QStringLiteral("Float * 1000"), QStringLiteral("Float / 10"),
            QStringLiteral("Float / 100"), QStringLiteral("Float / 1000"), QStringLiteral("Int * 10"),
            QStringLiteral("Int * 100"),   QStringLiteral("Int * 1000")};
}

Rows resetRows(Grid grid)
{
    const int n = columnCount(grid);
    Rows rows;
    rows.reserve(kRowCount);
    // Rows start numbered 1 … kRowCount and enabled, which is what Index_Row_Build gives when
    // every row is on. Row(n) gives n empty texts.
    for (int r = 1; r <= kRowCount; ++r) {
        Row row(n);
        row[0] = QString::number(r);
        row[1] = QStringLiteral("Y");
        rows.append(row);
    }
    return rows;
}

Table resetTable()
{
    return Table{resetRows(Grid::Read), resetRows(Grid::Write)};
}

bool isOn(QStringView text)
{
    // Only "Y" or "y" is on; "N", empty or any other text is off.
    return text.toString().toUpper() == QLatin1String("Y");
}

int usedRowCount(const Rows &rows)
{
    // The community name sits in column 2 of both grids.
    static_assert(int(rd::CommunityName) == int(wr::CommunityName));
    int n = 0;
    // Community names "Public", "Private", "", "Public" give 2; the fourth row is not counted.
    while (n < rows.size() && !isBlank(rows[n][rd::CommunityName]))
        ++n;
    return n;
}

void Index_Row_Build(Rows &rows)
{
    static_assert(int(rd::Enable) == int(wr::Enable));
    int next = 1;
    // Enable flags Y, N, Y give the column 0 texts "1", "", "2".
    for (Row &row : rows)
        row[0] = isOn(row[rd::Enable]) ? QString::number(next++) : QString();
}

void load(Table &table, const QString &path)
{
    // A missing file is not an error: the table keeps its reset or current contents.
    if (!QFileInfo::exists(path))
        return;
    pugi::xml_document doc;
    xml::load(doc, path); // throws before anything is changed
    const pugi::xml_node root = xml::root(doc);
    for (Grid grid : {Grid::Read, Grid::Write}) {
        const pugi::xml_node list = xml::child(root, listElement(grid));
        const std::span<const ColumnInfo> cols = columns(grid);
        Rows &rows = table.rows(grid);
        int i = 0;
        // Rows are filled in document order. Rows past the last element keep what they held, and
        // elements past the grid's size are skipped.
        for (pugi::xml_node element = list.child("row"); element && i < rows.size();
             element = element.next_sibling("row"), ++i) {
            Row &row = rows[i];
            // Column 0 has no attribute, so it is not read; it is rebuilt just below.
            for (int c = 1; c < int(cols.size()); ++c)
                row[c] = xml::attribute(element, cols[c].attribute)
                             .value_or(QString::fromLatin1(cols[c].missingDefault));
        }
        // The numbering uses the Enable texts just read.
        Index_Row_Build(rows);
    }
}

QByteArray serialize(const Table &table)
{
    pugi::xml_document doc;
    pugi::xml_node root = xml::startDocument(doc, kRootElement);
    for (Grid grid : {Grid::Read, Grid::Write}) {
        pugi::xml_node list = root.append_child(listElement(grid));
        const std::span<const ColumnInfo> cols = columns(grid);
        const Rows &rows = table.rows(grid);
        // Rows after the first blank community name are not written, even if they hold text.
        // Disabled rows before it are written, so reloading fills the same rows in the same order.
        const int used = usedRowCount(rows);
        for (int i = 0; i < used; ++i) {
            pugi::xml_node element = list.append_child("row");
            // The running number in column 0 is never written; load rebuilds it.
            for (int c = 1; c < int(cols.size()); ++c)
                xml::appendAttribute(element, cols[c].attribute, rows[i][c]);
        }
    }
    return xml::serialize(doc);
}

bool save(const Table &table, const QString &path, QString *error)
{
    // The whole document is built in memory before any file work; the result and the error come
    // from writeFileAtomically.
    return writeFileAtomically(path, serialize(table), error);
}

std::optional<CheckFailure> Controllo_dati(const Table &table, const StringTable &strings)
{
    QList<Description> descriptions;
    // The read grid goes first. A failure there returns before the write grid is checked, and the
    // duplicate test runs only when both grids pass.
    if (auto f = checkGrid(table.read, kReadPlan, strings, descriptions))
        return f;
    if (auto f = checkGrid(table.write, kWritePlan, strings, descriptions))
        return f;

    // Every description names an object of the MIB: they must all differ,
    // case counting. The later of two equal ones is the one reported.
    QHash<QString, int> seen;
    for (const Description &d : descriptions) {
        // If read row 3 and write row 1 both hold "temp", the write row is reported, because read
        // descriptions are collected first.
        if (seen.contains(d.text))
            return CheckFailure{strings.text(1080), d.grid, d.row, d.column};
        // The value is unused; the hash serves as a set.
        seen.insert(d.text, 1);
    }
    return std::nullopt;
}

bool isDottedIpAddress(QStringView text)
{
    int parts = 0;
    qsizetype start = 0;
    while (true) {
        // Each pass takes the text up to the next dot, or up to the end when no dot is left.
        qsizetype end = text.indexOf(u'.', start);
        if (end < 0)
            end = text.size();
        const QStringView part = text.sliced(start, end - start);
        // Empty parts fail, as in "1..2.3" or a leading or trailing dot, and so do parts over
        // three digits.
        if (part.isEmpty() || part.size() > 3)
            return false;
        int value = 0;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
            // At most three digits, so the value stays below 1000 and cannot overflow.
            value = value * 10 + (c.unicode() - u'0');
        }
        // Leading zeros are allowed: "010" counts as 10.
        if (value > 255)
            return false;
        ++parts;
        if (end == text.size())
            break;
        start = end + 1;
    }
    // Exactly four parts are needed: "1.2.3" and "1.2.3.4.5" both fail.
    return parts == 4;
}

} // namespace snmp
