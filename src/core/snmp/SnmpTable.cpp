#include "core/snmp/SnmpTable.h"

#include "core/tables/TableFile.h"
#include "core/tables/GridModel.h"
#include "core/base/Trim.h"
#include "core/base/ValueHelpers.h"
#include "core/base/WholeNumber.h"
#include "core/lang/StringTable.h"
#include "core/base/FileNames.h"

#include <QHash>

namespace snmp {

namespace {

constexpr int kMaxTime = 1000000000;
constexpr int kMaxIntBits = 64;
constexpr int kMaxStringBytes = 16;


// Column numbers of the cells every check looks at, per grid, with the
// message of each check.
struct CheckPlan
{
    Grid grid;
    int enable, community, type, onTimer, time, position, startBit, numBits, description, ipAddress,
        conversion;
    int msgCommunity, msgType, msgTime, msgPosition, msgStartBit, msgStringStartBit, msgIntBits,
        msgStringBytes, msgDescription, msgIpAddress, msgConversion;
};

constexpr CheckPlan kReadPlan{Grid::Read,   rd::Enable,   rd::CommunityName, rd::Type,     rd::OnTimer,
                              rd::Time,     rd::Position, rd::StartBit,      rd::NumBits,  rd::Description,
                              rd::IpAddress, rd::Conversion,
                              1076, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1077, 1068, 1085};

constexpr CheckPlan kWritePlan{Grid::Write, wr::Enable,   wr::CommunityName, wr::Type,    -1,
                               -1,          wr::Position, wr::StartBit,      wr::NumBits, wr::Description,
                               -1,          wr::Conversion,
                               1078, 1069, 0, 1070, 1071, 1072, 1073, 1074, 1079, 0, 1086};

// Letters "A"-"Z", "a"-"z" and digits only; with `lowerFirst` the first
// character must also be "a"-"z". An empty text passes.
bool isPlainName(const QString &text, bool lowerFirst)
{
    return !Check_Alnum_Name(text, lowerFirst ? 1 : 0);
}

bool inRange(QStringView text, qint32 low, qint32 high)
{
    // A text that is not a number counts as -1, below every range here.
    const qint32 v = readWholeNumberOr(text, -1);
    return v >= low && v <= high;
}

bool isBlank(QStringView text)
{
    return systemTrim(text).isEmpty();
}

struct Description
{
    QString text;
    Grid grid;
    int row;
    int column;
};

// The first failing check of one enabled row, or nothing; a row that gets as
// far as its description adds it to `descriptions`.
std::optional<CheckFailure> checkRow(const Row &r, int rowNumber, const CheckPlan &p, const StringTable &strings,
                                     QList<Description> &descriptions)
{
    auto fail = [&](int column, int message) {
        return CheckFailure{strings.text(Str::ErrorRow) + QString::number(rowNumber) + strings.text(message), p.grid,
                            rowNumber, column};
    };

    if (!isPlainName(r[p.community], false))
        return fail(p.community, p.msgCommunity);
    if (isBlank(r[p.type]))
        return fail(p.type, p.msgType);
    const bool intRow = r[p.type].toUpper() == QLatin1String("INT");
    if (p.onTimer >= 0 && isOn(r[p.onTimer]) && !inRange(r[p.time], 1, kMaxTime))
        return fail(p.time, p.msgTime);
    if (isBlank(r[p.position]))
        return fail(p.position, p.msgPosition);
    if (isBlank(r[p.startBit]))
        return fail(p.startBit, p.msgStartBit);
    if (!intRow && r[p.startBit] != QLatin1String("0"))
        return fail(p.startBit, p.msgStringStartBit);
    if (intRow && !inRange(r[p.numBits], 1, kMaxIntBits))
        return fail(p.numBits, p.msgIntBits);
    if (!intRow && !inRange(r[p.numBits], 1, kMaxStringBytes))
        return fail(p.numBits, p.msgStringBytes);
    if (!isPlainName(r[p.description], true))
        return fail(p.description, p.msgDescription);
    descriptions.append({r[p.description], p.grid, rowNumber, p.description});
    if (p.ipAddress >= 0 && !isDottedIpAddress(r[p.ipAddress]))
        return fail(p.ipAddress, p.msgIpAddress);
    if (isBlank(r[p.conversion]))
        return fail(p.conversion, p.msgConversion);
    return std::nullopt;
}

// Checks the enabled rows in use of one grid into `failures`; collects the
// descriptions. False when the check is to stop (first failure wanted).
bool checkGrid(const Rows &rows, const CheckPlan &p, const StringTable &strings, CheckScope scope,
               QList<Description> &descriptions, QList<CheckFailure> &failures)
{
    const int used = usedRowCount(rows);
    for (int i = 0; i < used; ++i) {
        if (!isOn(rows[i][p.enable]))
            continue;
        if (std::optional<CheckFailure> f = checkRow(rows[i], i + 1, p, strings, descriptions)) {
            failures.append(*f);
            if (scope == CheckScope::FirstFailure)
                return false;
        }
    }
    return true;
}

} // namespace

int columnCount(Grid grid)
{
    return grid == Grid::Read ? int(rd::ColumnCount) : int(wr::ColumnCount);
}

const char *listElement(Grid grid)
{
    return grid == Grid::Read ? elem::kSnmpTrapRead : elem::kSnmpTrapWrite;
}

namespace {

ColumnSpec column(int header, const char *attribute, ColumnKind kind, int width, int hint,
                  const char *missing = "", int maxLength = 0, QStringList items = {})
{
    ColumnSpec c;
    c.header = header;
    c.attribute = attribute;
    c.kind = kind;
    c.width = width;
    c.hint = hint;
    c.missing = QString::fromLatin1(missing);
    c.maxLength = maxLength;
    c.items = std::move(items);
    return c;
}

TableSchema buildSchema()
{
    using K = ColumnKind;
    constexpr int kNameLength = 15;

    ListSpec read;
    read.element = listElement(Grid::Read);
    read.cliName = "snmp-read";
    read.rowElement = elem::kRow;
    read.caption = 1008;
    read.rows = kRowCount;
    read.keyColumn = rd::CommunityName;
    read.columns = {
        column(1016, nullptr, K::Text, 36, 0),
        column(1017, attr::kEnable, K::CheckBox, 52, 1039, "Y"),
        column(1018, attr::kCommunityName, K::Combo, 116, 1040, "", kNameLength, communityNameItems()),
        column(1019, attr::kType, K::List, 66, 1041, "", 0, typeItems()),
        column(1020, attr::kOnChange, K::CheckBox, 72, 1042, "N"),
        column(1021, attr::kOnCommand, K::CheckBox, 64, 0, "N"),
        column(1022, attr::kOnTimer, K::CheckBox, 64, 1044, "N"),
        column(1023, attr::kTime, K::Text, 76, 1045),
        column(1024, attr::kPosition, K::List, 66, 1046, "", 0, positionItems()),
        column(1025, attr::kBit, K::List, 62, 1047, "", 0, startBitItems()),
        column(1026, attr::kNumBits, K::Text, 96, 1048),
        column(1027, attr::kDescription, K::Text, 116, 1049, "", kNameLength),
        column(1028, attr::kIpAddress, K::Text, 108, 1050),
        column(1081, attr::kConversion, K::List, 96, 1083, "None", 0, conversionItems()),
        column(1029, attr::kMnemonic, K::Text, 180, 1051),
    };
    read.columns[rd::OnCommand].hidden = true; // not offered by this product
    read.columns[rd::Enable].initial = QStringLiteral("Y");

    ListSpec write;
    write.element = listElement(Grid::Write);
    write.cliName = "snmp-write";
    write.rowElement = elem::kRow;
    write.caption = 1009;
    write.rows = kRowCount;
    write.keyColumn = wr::CommunityName;
    write.columns = {
        column(1030, nullptr, K::Text, 36, 0),
        column(1031, attr::kEnable, K::CheckBox, 52, 1052, "Y"),
        column(1032, attr::kCommunityName, K::Combo, 116, 1053, "", kNameLength, communityNameItems()),
        column(1033, attr::kType, K::List, 66, 1054, "", 0, typeItems()),
        column(1034, attr::kPosition, K::List, 66, 1055, "", 0, positionItems()),
        column(1035, attr::kBit, K::List, 62, 1056, "", 0, startBitItems()),
        column(1036, attr::kNumBits, K::Text, 96, 1057),
        column(1037, attr::kDescription, K::Text, 116, 1058, "", kNameLength),
        column(1082, attr::kConversion, K::List, 96, 1084, "None", 0, conversionItems()),
        column(1038, attr::kMnemonic, K::Text, 500, 1059),
    };
    write.columns[wr::Enable].initial = QStringLiteral("Y");
    // The check and the compiler read the boxes of this table in any case.
    for (ListSpec *list : {&read, &write}) {
        for (ColumnSpec &c : list->columns)
            c.checkAnyCase = c.kind == K::CheckBox;
    }

    TableSchema s;
    s.id = TableId::SnmpTrap;
    s.fileName = QString::fromLatin1(kFileName);
    s.shortName = int(Str::SnmpShortName);
    s.root = kRootElement;
    s.lists = {read, write};
    s.errorRow = 1060;
    s.customCheck = [](const TableFile &file, const StringTable &strings, const DataSizes &,
                       CheckScope scope) {
        QList<::CheckFailure> out;
        for (const CheckFailure &f : checkTable(toTable(file), strings, scope))
            out.append(::CheckFailure{listIndex(f.grid), f.row, f.column, f.message});
        return out;
    };
    s.caption = 1000;
    s.description = 1001;
    s.ok = 1002;
    s.cancel = 1003;
    s.deleteRow = 1004;
    s.insertRow = 1005;
    s.deleteQuestion = 1075;
    s.clientWidth = 1256;
    s.clientHeight = 337;
    return s;
}

} // namespace

const TableSchema &schema()
{
    static const TableSchema s = buildSchema();
    return s;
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
    return text.toString().toUpper() == QLatin1String("Y");
}

int usedRowCount(const Rows &rows)
{
    // The community name sits in column 2 of both grids.
    static_assert(int(rd::CommunityName) == int(wr::CommunityName));
    int n = 0;
    while (n < rows.size() && !isBlank(rows[n][rd::CommunityName]))
        ++n;
    return n;
}

void Index_Row_Build(Rows &rows)
{
    static_assert(int(rd::Enable) == int(wr::Enable));
    int next = 1;
    for (Row &row : rows)
        row[0] = isOn(row[rd::Enable]) ? QString::number(next++) : QString();
}

void Index_Row_Build(GridModel &grid)
{
    int next = 1;
    for (int r = 1; r <= grid.dataRowCount(); ++r)
        grid.setText(r, 0, isOn(grid.text(r, rd::Enable)) ? QString::number(next++) : QString());
}

Table toTable(const TableFile &file)
{
    Table t;
    for (Grid g : {Grid::Read, Grid::Write}) {
        const GridModel &grid = file.grid(listIndex(g));
        Rows &rows = t.rows(g);
        rows.reserve(grid.dataRowCount());
        for (int r = 1; r <= grid.dataRowCount(); ++r)
            rows.append(Row{grid.text(r, 0)} + grid.rowTexts(r));
    }
    return t;
}

void fromTable(TableFile &file, const Table &table)
{
    for (Grid g : {Grid::Read, Grid::Write}) {
        GridModel &grid = file.grid(listIndex(g));
        const Rows &rows = table.rows(g);
        grid.beginBulkChange();
        for (int r = 1; r <= grid.dataRowCount() && r <= rows.size(); ++r)
            for (int c = 0; c <= grid.dataColumnCount() && c < rows[r - 1].size(); ++c)
                grid.setText(r, c, rows[r - 1][c]);
        grid.endBulkChange();
    }
}

void load(Table &table, const QString &path)
{
    TableFile file(schema());
    file.load(path); // throws before `table` changes
    Table loaded = toTable(file);
    Index_Row_Build(loaded.read);
    Index_Row_Build(loaded.write);
    table = std::move(loaded);
}

QByteArray serialize(const Table &table)
{
    TableFile file(schema());
    fromTable(file, table);
    return file.serialize();
}

bool save(const Table &table, const QString &path, QString *error)
{
    TableFile file(schema());
    fromTable(file, table);
    return file.save(path, error);
}

std::optional<CheckFailure> Controllo_dati(const Table &table, const StringTable &strings)
{
    const QList<CheckFailure> failures = checkTable(table, strings, CheckScope::FirstFailure);
    if (failures.isEmpty())
        return std::nullopt;
    return failures.first();
}

QList<CheckFailure> checkTable(const Table &table, const StringTable &strings, CheckScope scope)
{
    QList<Description> descriptions;
    QList<CheckFailure> failures;
    if (!checkGrid(table.read, kReadPlan, strings, scope, descriptions, failures))
        return failures;
    if (!checkGrid(table.write, kWritePlan, strings, scope, descriptions, failures))
        return failures;
    // The editor looks at the descriptions only when every row passed.
    if (scope == CheckScope::FirstFailure && !failures.isEmpty())
        return failures;

    // Every description names an object of the MIB: they must all differ,
    // case counting. The later of two equal ones is the one reported.
    QHash<QString, int> seen;
    for (const Description &d : descriptions) {
        if (seen.contains(d.text)) {
            failures.append(CheckFailure{strings.text(Str::DescriptionsMustDiffer), d.grid, d.row, d.column});
            if (scope == CheckScope::FirstFailure)
                return failures;
        }
        seen.insert(d.text, 1);
    }
    return failures;
}

bool isDottedIpAddress(QStringView text)
{
    int parts = 0;
    qsizetype start = 0;
    while (true) {
        qsizetype end = text.indexOf(u'.', start);
        if (end < 0)
            end = text.size();
        const QStringView part = text.sliced(start, end - start);
        if (part.isEmpty() || part.size() > 3)
            return false;
        int value = 0;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return false;
        ++parts;
        if (end == text.size())
            break;
        start = end + 1;
    }
    return parts == 4;
}

} // namespace snmp
