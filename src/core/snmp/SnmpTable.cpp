/*
 * Describes the SNMP table to the shared grid editor and table file, moves its texts between
 * TableFile grids and plain Table rows, loads, serializes and saves it, and checks it. schema()
 * builds the column lists once; load, save and serialize each open a TableFile on that schema and
 * pass through toTable or fromTable. Checking runs the read grid, then the write grid: checkGrid
 * walks the rows in use, checkRow applies a CheckPlan's columns and messages in a fixed order and
 * gathers descriptions, and checkTable then looks for repeated descriptions. The schema's
 * customCheck feeds the same checks from a file.
 */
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

// Upper bounds of checked cells: Time when the timer is on, NumBits on an Int row, and NumBits on
// a String row, where the cell counts bytes. Each range starts at 1.
constexpr int kMaxTime = 1000000000;
constexpr int kMaxIntBits = 64;
constexpr int kMaxStringBytes = 16;


// Column numbers of the cells every check looks at, per grid, with the
// message of each check.
struct CheckPlan
{
    Grid grid;
    // A column number of -1 means the grid has no such column, and checkRow skips the checks that
    // need it.
    int enable, community, type, onTimer, time, position, startBit, numBits, description, ipAddress,
        conversion;
    StrRef msgCommunity, msgType, msgTime, msgPosition, msgStartBit, msgStringStartBit, msgIntBits,
        msgStringBytes, msgDescription, msgIpAddress, msgConversion;
};

// The initialisers follow the field order of CheckPlan: grid, the eleven columns, then the eleven
// messages.
constexpr CheckPlan kReadPlan{Grid::Read,   rd::Enable,   rd::CommunityName, rd::Type,     rd::OnTimer,
                              rd::Time,     rd::Position, rd::StartBit,      rd::NumBits,  rd::Description,
                              rd::IpAddress, rd::Conversion,
                              Str::SnmpReadCommunityNotValid, Str::SnmpReadTypeMissing, Str::SnmpReadTimeRange,
                              Str::SnmpReadPositionMissing, Str::SnmpReadStartBitMissing, Str::SnmpReadStringStartBit,
                              Str::SnmpReadIntBitsRange, Str::SnmpReadStringBytesRange,
                              Str::SnmpReadDescriptionNotValid, Str::SnmpReadIpAddressNotValid,
                              Str::SnmpReadConversionMissing};

// The write grid has no timer and no trap address: their columns and
// messages are left unset.
constexpr CheckPlan kWritePlan{Grid::Write, wr::Enable,   wr::CommunityName, wr::Type,    -1,
                               -1,          wr::Position, wr::StartBit,      wr::NumBits, wr::Description,
                               -1,          wr::Conversion,
                               Str::SnmpWriteCommunityNotValid, Str::SnmpWriteTypeMissing, {},
                               Str::SnmpWritePositionMissing, Str::SnmpWriteStartBitMissing, Str::SnmpWriteStringStartBit,
                               Str::SnmpWriteIntBitsRange, Str::SnmpWriteStringBytesRange,
                               Str::SnmpWriteDescriptionNotValid, {}, Str::SnmpWriteConversionMissing};

// Letters "A"-"Z", "a"-"z" and digits only; with `lowerFirst` the first
// character must also be "a"-"z". An empty text passes.
bool isPlainName(const QString &text, bool lowerFirst)
{
    // The helper gives zero for a name that passes, so its result is negated.
    return !Check_Alnum_Name(text, lowerFirst ? 1 : 0);
}

bool inRange(QStringView text, qint32 low, qint32 high)
{
    // A text that is not a number counts as -1, below every range here.
    const qint32 v = readWholeNumberOr(text, -1);
    // Both ends count: with 1 ... 64, "1" and "64" pass, while "0" and "65" fail.
    return v >= low && v <= high;
}

bool isBlank(QStringView text)
{
    // A cell of spaces only counts as blank.
    return systemTrim(text).isEmpty();
}

// Keeps where each description came from, so that a repeated one can be reported at its own cell.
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
    // The message is the ErrorRow text, then the row number, then the check's text; row 3 gives
    // ErrorRow text + "3" + message.
    auto fail = [&](int column, StrRef message) {
        return CheckFailure{strings.text(Str::ErrorRow) + QString::number(rowNumber) + strings.text(message), p.grid,
                            rowNumber, column};
    };

    // An empty community would pass here, but rows in use never have one, because usedRowCount
    // stops at the first blank community.
    if (!isPlainName(r[p.community], false))
        return fail(p.community, p.msgCommunity);
    if (isBlank(r[p.type]))
        return fail(p.type, p.msgType);
    // Only "INT" in any case makes an Int row; "String" and every other text is checked as a
    // string row.
    const bool intRow = r[p.type].toUpper() == QLatin1String("INT");
    // Only the read grid has a timer. A Time of "0" fails, and so does a non-number, since it
    // reads as -1.
    if (p.onTimer >= 0 && isOn(r[p.onTimer]) && !inRange(r[p.time], 1, kMaxTime))
        return fail(p.time, p.msgTime);
    if (isBlank(r[p.position]))
        return fail(p.position, p.msgPosition);
    if (isBlank(r[p.startBit]))
        return fail(p.startBit, p.msgStartBit);
    // The comparison is literal: " 0" or "00" fails on a string row.
    if (!intRow && r[p.startBit] != QLatin1String("0"))
        return fail(p.startBit, p.msgStringStartBit);
    // Int rows count bits, so "65" fails; string rows count bytes, so "17" fails.
    if (intRow && !inRange(r[p.numBits], 1, kMaxIntBits))
        return fail(p.numBits, p.msgIntBits);
    if (!intRow && !inRange(r[p.numBits], 1, kMaxStringBytes))
        return fail(p.numBits, p.msgStringBytes);
    // With lowerFirst set, "temp1" passes while "Temp1" and "1temp" fail.
    if (!isPlainName(r[p.description], true))
        return fail(p.description, p.msgDescription);
    // The description is collected before the IP address and conversion checks, so a row that
    // fails later still takes part in the duplicate search.
    descriptions.append({r[p.description], p.grid, rowNumber, p.description});
    // Only the read grid has an IP address column.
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
    // Rows after the first blank community are not checked, even when they are filled.
    const int used = usedRowCount(rows);
    for (int i = 0; i < used; ++i) {
        if (!isOn(rows[i][p.enable]))
            continue;
        // Rows are reported 1-based: index 0 is row 1.
        if (std::optional<CheckFailure> f = checkRow(rows[i], i + 1, p, strings, descriptions)) {
            failures.append(*f);
            // Returning false makes checkTable stop before the write grid or the description
            // search.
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

// By default missing is empty, maxLength is 0 and there are no items.
ColumnSpec column(Str header, const char *attribute, ColumnKind kind, int width, StrRef hint,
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

// The entries of each column list must follow the rd and wr enums, since the code below indexes
// them with rd::OnCommand, rd::Enable and wr::Enable.
TableSchema buildSchema()
{
    using K = ColumnKind;
    // Longest text the editor takes for a community name or a description.
    constexpr int kNameLength = 15;

    ListSpec read;
    read.element = listElement(Grid::Read);
    read.cliName = "snmp-read";
    read.rowElement = elem::kRow;
    read.caption = Str::SnmpReadTab;
    read.rows = kRowCount;
    read.keyColumn = rd::CommunityName;
    read.columns = {
        column(Str::SnmpReadNumberHeader, nullptr, K::Text, 36, {}),
        column(Str::SnmpReadEnableHeader, attr::kEnable, K::CheckBox, 52, Str::SnmpReadEnableHint, "Y"),
        column(Str::SnmpReadCommunityHeader, attr::kCommunityName, K::Combo, 116, Str::SnmpReadCommunityHint, "",
               kNameLength, communityNameItems()),
        column(Str::SnmpReadTypeHeader, attr::kType, K::List, 66, Str::SnmpReadTypeHint, "", 0, typeItems()),
        column(Str::SnmpReadOnChangeHeader, attr::kOnChange, K::CheckBox, 72, Str::SnmpReadOnChangeHint, "N"),
        column(Str::SnmpReadOnCommandHeader, attr::kOnCommand, K::CheckBox, 64, {}, "N"),
        column(Str::SnmpReadOnTimerHeader, attr::kOnTimer, K::CheckBox, 64, Str::SnmpReadOnTimerHint, "N"),
        column(Str::SnmpReadTimeHeader, attr::kTime, K::Text, 76, Str::SnmpReadTimeHint),
        column(Str::SnmpReadPositionHeader, attr::kPosition, K::List, 66, Str::SnmpReadPositionHint, "", 0,
               positionItems()),
        column(Str::SnmpReadStartBitHeader, attr::kBit, K::List, 62, Str::SnmpReadStartBitHint, "", 0, startBitItems()),
        column(Str::SnmpReadNumBitsHeader, attr::kNumBits, K::Text, 96, Str::SnmpReadNumBitsHint),
        column(Str::SnmpReadDescriptionHeader, attr::kDescription, K::Text, 116, Str::SnmpReadDescriptionHint, "",
               kNameLength),
        column(Str::SnmpReadIpAddressHeader, attr::kIpAddress, K::Text, 108, Str::SnmpReadIpAddressHint),
        column(Str::SnmpReadConversionHeader, attr::kConversion, K::List, 96, Str::SnmpReadConversionHint, "None", 0,
               conversionItems()),
        column(Str::SnmpReadMnemonicHeader, attr::kMnemonic, K::Text, 180, Str::SnmpReadMnemonicHint),
    };
    // The column stays in the list, so its attribute is still read and written.
    read.columns[rd::OnCommand].hidden = true; // not offered by this product
    // New rows start enabled, as resetRows fills them.
    read.columns[rd::Enable].initial = QStringLiteral("Y");

    ListSpec write;
    write.element = listElement(Grid::Write);
    write.cliName = "snmp-write";
    write.rowElement = elem::kRow;
    write.caption = Str::SnmpWriteTab;
    write.rows = kRowCount;
    write.keyColumn = wr::CommunityName;
    write.columns = {
        column(Str::SnmpWriteNumberHeader, nullptr, K::Text, 36, {}),
        column(Str::SnmpWriteEnableHeader, attr::kEnable, K::CheckBox, 52, Str::SnmpWriteEnableHint, "Y"),
        column(Str::SnmpWriteCommunityHeader, attr::kCommunityName, K::Combo, 116, Str::SnmpWriteCommunityHint, "",
               kNameLength, communityNameItems()),
        column(Str::SnmpWriteTypeHeader, attr::kType, K::List, 66, Str::SnmpWriteTypeHint, "", 0, typeItems()),
        column(Str::SnmpWritePositionHeader, attr::kPosition, K::List, 66, Str::SnmpWritePositionHint, "", 0,
               positionItems()),
        column(Str::SnmpWriteStartBitHeader, attr::kBit, K::List, 62, Str::SnmpWriteStartBitHint, "", 0,
               startBitItems()),
        column(Str::SnmpWriteNumBitsHeader, attr::kNumBits, K::Text, 96, Str::SnmpWriteNumBitsHint),
        column(Str::SnmpWriteDescriptionHeader, attr::kDescription, K::Text, 116, Str::SnmpWriteDescriptionHint, "",
               kNameLength),
        column(Str::SnmpWriteConversionHeader, attr::kConversion, K::List, 96, Str::SnmpWriteConversionHint, "None",
               0, conversionItems()),
        column(Str::SnmpWriteMnemonicHeader, attr::kMnemonic, K::Text, 500, Str::SnmpWriteMnemonicHint),
    };
    write.columns[wr::Enable].initial = QStringLiteral("Y");
    // The check and the compiler read the boxes of this table in any case.
    for (ListSpec *list : {&read, &write}) {
        // Only CheckBox columns get checkAnyCase, so "y" and "Y" are both read as on.
        for (ColumnSpec &c : list->columns)
            c.checkAnyCase = c.kind == K::CheckBox;
    }

    TableSchema s;
    s.id = TableId::SnmpTrap;
    s.fileName = QString::fromLatin1(kFileName);
    s.shortName = Str::SnmpShortName;
    s.root = kRootElement;
    s.lists = {read, write};
    s.errorRow = Str::ErrorRow;
    // Runs the same checks on the file's texts and turns each grid into its list index for the
    // editor's CheckFailure, whose members are list, row, column and message. The data sizes are
    // not used.
    s.customCheck = [](const TableFile &file, const StringTable &strings, const DataSizes &,
                       CheckScope scope) {
        QList<::CheckFailure> out;
        for (const CheckFailure &f : checkTable(toTable(file), strings, scope))
            out.append(::CheckFailure{listIndex(f.grid), f.row, f.column, f.message});
        return out;
    };
    s.caption = Str::SnmpCaption;
    s.description = Str::SnmpDescription;
    s.ok = Str::SnmpOk;
    s.cancel = Str::SnmpCancel;
    s.deleteRow = Str::SnmpDeleteRow;
    s.insertRow = Str::SnmpInsertRow;
    s.deleteQuestion = Str::SnmpDeleteRowQuestion;
    s.clientWidth = 1256;
    s.clientHeight = 337;
    return s;
}

} // namespace

const TableSchema &schema()
{
    // Built on the first call only; C++ makes this initialisation run once even under concurrent
    // callers.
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
    // Each row has as many cells as its grid has columns, with column 0 holding r and column 1,
    // Enable, holding "Y".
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
    // Both "y" and "Y" are on; "yes" and an empty text are off.
    return text.toString().toUpper() == QLatin1String("Y");
}

int usedRowCount(const Rows &rows)
{
    // The community name sits in column 2 of both grids.
    static_assert(int(rd::CommunityName) == int(wr::CommunityName));
    int n = 0;
    // With rows 1 and 2 filled, row 3 blank and row 4 filled, the count is 2.
    while (n < rows.size() && !isBlank(rows[n][rd::CommunityName]))
        ++n;
    return n;
}

void Index_Row_Build(Rows &rows)
{
    // Enable sits at the same column in both grids, so rd::Enable serves for both.
    static_assert(int(rd::Enable) == int(wr::Enable));
    int next = 1;
    for (Row &row : rows)
        row[0] = isOn(row[rd::Enable]) ? QString::number(next++) : QString();
}

void Index_Row_Build(GridModel &grid)
{
    int next = 1;
    // GridModel rows are 1-based, and rd::Enable also serves the write grid, as asserted above.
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
        // Only rows present in both the grid and the table are copied; the others keep their
        // texts.
        for (int r = 1; r <= grid.dataRowCount() && r <= rows.size(); ++r)
            for (int c = 0; c <= grid.dataColumnCount() && c < rows[r - 1].size(); ++c)
                grid.setText(r, c, rows[r - 1][c]);
        grid.endBulkChange();
    }
}

void load(Table &table, const QString &path)
{
    TableFile file(schema());
    // Loading into a separate Table and moving it in last means `table` changes only after the
    // file has been read and renumbered.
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
    // Only the first failure is asked for and returned.
    const QList<CheckFailure> failures = checkTable(table, strings, CheckScope::FirstFailure);
    if (failures.isEmpty())
        return std::nullopt;
    return failures.first();
}

QList<CheckFailure> checkTable(const Table &table, const StringTable &strings, CheckScope scope)
{
    QList<Description> descriptions;
    QList<CheckFailure> failures;
    // checkGrid returns false only under FirstFailure after a failure, and the write grid and
    // description search are then skipped.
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
    // Descriptions come read grid first, rows in order; "temp" in read row 2 and again in write
    // row 1 is reported at write row 1, Description column. Under EveryRow, each further copy is
    // reported too.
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
        // Each pass takes the text up to the next dot, or up to the end for the last part.
        qsizetype end = text.indexOf(u'.', start);
        if (end < 0)
            end = text.size();
        const QStringView part = text.sliced(start, end - start);
        // Catches an empty text, two dots in a row and a trailing dot, as in "1..2.3" or
        // "1.2.3.4.".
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
    // "1.2.3" stops at three parts and "1.2.3.4.5" goes on to five, so both fail.
    return parts == 4;
}

} // namespace snmp
