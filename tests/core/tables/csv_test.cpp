// CSV reading and writing, and one list of a table as a CSV file.
#include "core/canopen/CanopenTables.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/Csv.h"
#include "core/tables/TableCsv.h"

#include <gtest/gtest.h>

namespace {

// Keeps only each record's fields and drops the line numbers, so field lists can be compared
// directly.
QList<QStringList> fieldsOf(const QList<csv::Record> &records)
{
    QList<QStringList> out;
    for (const csv::Record &r : records)
        out.append(r.fields);
    return out;
}

// lines lists the 1-based line on which each expected record starts.
struct ParseCase
{
    const char *name;
    QString text;
    QList<QStringList> fields;
    QList<int> lines;
};

TEST(Csv, ParsesRecordsAsSpreadsheetsWriteThem)
{
    const QList<ParseCase> cases = {
        {"empty input", "", {}, {}},
        {"CRLF ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"LF ends, none at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"empty fields", ",\r\n,x,\r\n", {{"", ""}, {"", "x", ""}}, {1, 2}},
        {"quoted separator and quote", "\"a,b\",\"say \"\"hi\"\"\"\r\n", {{"a,b", "say \"hi\""}}, {1}},
        {"line break inside quotes", "\"one\r\ntwo\",x\r\nnext,y\r\n", {{"one\r\ntwo", "x"}, {"next", "y"}}, {1, 3}},
        {"blanks kept", " a , b \r\n", {{" a ", " b "}}, {1}},
        {"empty line is one empty field", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}},
    };
    for (const ParseCase &c : cases) {
        const QList<csv::Record> records = csv::parse(c.text);
        EXPECT_EQ(fieldsOf(records), c.fields) << c.name;
        QList<int> lines;
        for (const csv::Record &r : records)
            lines.append(r.line);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(Csv, TabSeparatedForTheClipboard)
{
    // With a tab separator, commas are plain text and a quoted field keeps its tab.
    EXPECT_EQ(fieldsOf(csv::parse(u"a\tb,c\n\"x\ty\"\t2\n", u'\t')),
              (QList<QStringList>{{"a", "b,c"}, {"x\ty", "2"}}));
}

TEST(Csv, TakesTheSeparatorFromTheHeaderLine)
{
    struct Case
    {
        const char *name;
        QString text;
        QChar separator;
    };
    // detectSeparator looks at the first line only, outside quotes, and falls back to comma when
    // that line has no separator or the input is empty.
    const QList<Case> cases = {
        {"comma", "Device_ID,Index,Sub\r\n1;2,3,4\r\n", u','},
        {"semicolon from a German spreadsheet", "Device_ID;Index;Sub\r\n1,5;2;3\r\n", u';'},
        {"tab", "Device_ID\tIndex\tSub\n", u'\t'},
        {"separators in quotes do not count", "\"a;b;c\",x,y\n", u','},
        {"only the first line counts", "a;b\nc,d,e,f\n", u';'},
        {"one column", "Name\r\nx;y\r\n", u','},
        {"empty", "", u','},
    };
    for (const Case &c : cases)
        EXPECT_EQ(csv::detectSeparator(c.text), c.separator) << c.name;
}

TEST(Csv, QuotesOnlyWhereNeeded)
{
    // Only fields holding the separator, a quote or a line break are quoted, with inner quotes
    // doubled. Blanks and an empty field go out bare, and with a tab separator a comma needs no
    // quotes.
    EXPECT_EQ(csv::joinRecord({"plain", "a,b", "say \"x\"", "two\nlines", " blank ", ""}),
              QStringLiteral("plain,\"a,b\",\"say \"\"x\"\"\",\"two\nlines\", blank ,"));
    EXPECT_EQ(csv::joinRecord({"a,b", "c\td"}, u'\t'), QStringLiteral("a,b\t\"c\td\""));
    // What is written reads back the same.
    const QStringList tricky{"\"", ",", "\r\n", "", "x\"y"};
    // value(0) gives an empty record when parse returns none, so a lost record fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(csv::parse(csv::joinRecord(tricky)).value(0).fields, tricky);
}

TEST(Csv, DecodesUtf8AndDropsTheByteOrderMark)
{
    // The leading byte order mark does not reach the decoded text.
    EXPECT_EQ(csv::decodeUtf8("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e"), QStringLiteral(u"Grüße"));
}

// The node guarding list: NodeID, GuardTime, LifeTimeFactor, Mnemonic; 32 rows.
const TableSchema &guard()
{
    return canopen::nodeGuardSchema();
}

// Returns the default-language text that describeCsvError makes for the rejection. If there is no
// rejection it returns "(accepted)", so a case that should fail but passes shows as a mismatch.
QString readError(const QByteArray &bytes)
{
    try {
        readListCsv(guard(), 0, bytes);
    } catch (const csv::Error &e) {
        return describeCsvError(e);
    }
    return QStringLiteral("(accepted)");
}

QByteArray manyRows(int n)
{
    QByteArray out = "NodeID,GuardTime,LifeTimeFactor,Mnemonic\r\n";
    for (int i = 1; i <= n; ++i)
        out += QByteArray::number(i) + ",100,3,n\r\n";
    return out;
}

TEST(ListCsv, MalformedInputIsRefusedWithItsLine)
{
    const QByteArray header = "NodeID,GuardTime,LifeTimeFactor,Mnemonic\r\n";
    struct Case
    {
        const char *name;
        QByteArray input;
        QString message;
    };
    // Each case expects the error of its first fault, with the line and, where one applies, the
    // column. Header names must match the schema exactly, case included. An empty key, even a
    // single blank, is refused before further rows or beside data in its own row. Input over the
    // size limit is refused on size alone.
    const QList<Case> cases = {
        {"nothing at all", "", "line 1: the header line is missing"},
        {"missing column", "NodeID,GuardTime,LifeTimeFactor\r\n", "line 1: column \"Mnemonic\" is missing"},
        {"unknown column", "NodeID,GuardTime,LifeTimeFactor,Mnemonic,Extra\r\n",
         "line 1, column 5: unknown column \"Extra\""},
        {"column twice", "NodeID,GuardTime,NodeID,LifeTimeFactor,Mnemonic\r\n",
         "line 1, column 3: column \"NodeID\" appears twice"},
        {"header in another case", "nodeid,GuardTime,LifeTimeFactor,Mnemonic\r\n",
         "line 1, column 1: unknown column \"nodeid\""},
        {"short line", header + "1,100,3,a\r\n2,100,3\r\n", "line 3: field count 3 where the header has 4"},
        {"long line", header + "1,100,3,a,b\r\n", "line 2: field count 5 where the header has 4"},
        {"quote in a plain field", header + "1,100,3,a\"b\r\n",
         "line 2, column 4: a quote inside a field that does not start with one"},
        {"text after a closing quote", header + "1,\"100\"x,3,a\r\n",
         "line 2, column 2: text after the closing quote of a field"},
        {"quote left open", header + "1,100,3,\"open\r\n2,100,3,b\r\n",
         "line 2, column 4: a quoted field is not closed"},
        {"control character", header + "1,100,3,a\tb\r\n",
         "line 2, column 4: a control character or line break in a cell"},
        {"line break in a cell", header + "1,100,3,\"a\r\nb\"\r\n",
         "line 2, column 4: a control character or line break in a cell"},
        {"more rows than the list", manyRows(33), "line 34: more rows than the list holds (32)"},
        {"blank key before data", header + "1,100,3,a\r\n ,,,\r\n3,100,3,c\r\n",
         "line 3, column 1: \"NodeID\" is empty, so the rows from here on would not be kept"},
        {"blank key with data in its row", header + ",100,3,a\r\n",
         "line 2, column 1: \"NodeID\" is empty, so the rows from here on would not be kept"},
        {"not UTF-8", header + "1,100,3,a\r\n2,100,3,\xC3\x28\r\n", "line 3: the text is not UTF-8"},
        {"too large", QByteArray(csv::kMaxInputBytes + 1, 'x'), "the file is larger than 4194304 bytes"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readError(c.input), c.message) << c.name;
}

TEST(ListCsv, ReadsWhatASpreadsheetWritesWithASemicolonOrATab)
{
    struct Case
    {
        QByteArray input;
        QChar separator;
    };
    // Semicolon- and tab-separated files are read with the detected separator, which the result
    // keeps. Other separators inside fields are plain text, and values such as 0x10 stay as
    // written.
    const QList<Case> cases = {
        {"NodeID;GuardTime;LifeTimeFactor;Mnemonic\r\n1;100;3;\"a;b\"\r\n2;0x10;4;c,d\r\n", u';'},
        {"NodeID\tGuardTime\tLifeTimeFactor\tMnemonic\r\n1\t100\t3\ta;b\r\n2\t0x10\t4\tc,d\r\n", u'\t'},
    };
    for (const Case &c : cases) {
        const ListCsv rows = readListCsv(guard(), 0, c.input);
        EXPECT_EQ(rows.separator, c.separator);
        ASSERT_EQ(rows.rows.size(), 2);
        EXPECT_EQ(rows.rows.at(0), (QStringList{"1", "100", "3", "a;b"}));
        EXPECT_EQ(rows.rows.at(1), (QStringList{"2", "0x10", "4", "c,d"}));
    }
}

TEST(ListCsv, ErrorsInTheChosenLanguageWithTheirValues)
{
    StringTable german;
    QString name = QStringLiteral("Deutsch");
    german.loadLanguage(QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE"), name);
    ASSERT_EQ(name, QStringLiteral("Deutsch"));
    const QByteArray header = "NodeID,GuardTime,LifeTimeFactor,Mnemonic\r\n";
    // Same as readError, but the message comes from the German table.
    const auto germanError = [&](const QByteArray &bytes) {
        try {
            readListCsv(guard(), 0, bytes);
        } catch (const csv::Error &e) {
            return describeCsvError(e, german);
        }
        return QStringLiteral("(accepted)");
    };
    EXPECT_EQ(germanError("NodeID,GuardTime,LifeTimeFactor,Mnemonic,Extra\r\n"),
              QStringLiteral("Zeile 1, Spalte 5: unbekannte Spalte \"Extra\""));
    EXPECT_EQ(germanError(header + "1,100,3\r\n"), QStringLiteral("Zeile 2: Feldanzahl 3, die Kopfzeile hat 4"));
    EXPECT_EQ(germanError(header + "1,100,3,\"open\r\n"),
              QStringLiteral("Zeile 2, Spalte 4: ein Feld in Anführungszeichen ist nicht geschlossen"));
    const ListCsv rows = readListCsv(guard(), 0, header + "1,100,3,a\r\n");
    EXPECT_EQ(rows.place(guard().lists.at(0), 1, 2, german), QStringLiteral("Zeile 2, Spalte 2 (GuardTime)"));
}

TEST(ListCsv, ReadsColumnsInAnyOrderAndDropsEmptyLinesAtTheEnd)
{
    const QByteArray input = "\xEF\xBB\xBFMnemonic,LifeTimeFactor,NodeID,GuardTime\n"
                             "\"first, quoted\",3,1,100\n"
                             " x ,4,2,0x10\n"
                             ",,,\n"
                             "\n";
    // The byte order mark is dropped and columns are put in schema order whatever the header
    // order. The all-empty row and the empty line at the end are left out.
    const ListCsv rows = readListCsv(guard(), 0, input);
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows.at(0), (QStringList{"1", "100", "3", "first, quoted"}));
    EXPECT_EQ(rows.rows.at(1), (QStringList{"2", "0x10", "4", " x "}));
    EXPECT_EQ(rows.lines, (QList<int>{2, 3}));
    EXPECT_EQ(rows.place(guard().lists.at(0), 2, 2), QStringLiteral("line 3, column 4 (GuardTime)"));
}

TEST(ListCsv, ExportWritesTheHeaderAndTheContentRows)
{
    TableFile table(guard());
    // Rows are numbered from 1. Row 3 stays empty, so the content ends at row 2 and row 4 is not
    // exported.
    table.grid(0).setRowTexts(1, {"1", "100", "3", "a,b"});
    table.grid(0).setRowTexts(2, {"2", "200", "4", "say \"x\""});
    table.grid(0).setRowTexts(4, {"4", "1", "1", "after the end of the content"});
    EXPECT_EQ(exportListCsv(table, 0), QByteArray("NodeID,GuardTime,LifeTimeFactor,Mnemonic\r\n"
                                                  "1,100,3,\"a,b\"\r\n"
                                                  "2,200,4,\"say \"\"x\"\"\"\r\n"));
    // With the separator the user picked; what is written reads back.
    const QByteArray semicolons = exportListCsv(table, 0, u';');
    // With a semicolon as separator, a comma in a field needs no quotes.
    EXPECT_EQ(semicolons, QByteArray("NodeID;GuardTime;LifeTimeFactor;Mnemonic\r\n"
                                     "1;100;3;a,b\r\n"
                                     "2;200;4;\"say \"\"x\"\"\"\r\n"));
    // Reading detects each separator again, and the fields come back unchanged.
    for (const QChar separator : {u';', u'\t'}) {
        const ListCsv back = readListCsv(guard(), 0, exportListCsv(table, 0, separator));
        EXPECT_EQ(back.separator, separator);
        EXPECT_EQ(back.rows, (QList<QStringList>{{"1", "100", "3", "a,b"}, {"2", "200", "4", "say \"x\""}}));
    }
}

TEST(ListCsv, ImportReplacesTheRowsAndResetsTheRest)
{
    TableFile table(canopen::restartSchema());
    // All 127 rows are filled first, so the reset of rows 3 onward is visible.
    for (int r = 1; r <= 127; ++r)
        table.grid(0).setRowTexts(r, {"Y", "old"});
    const ListCsv rows = readListCsv(table.schema(), 0, "Enable_ReStart,Mnemonic\r\nN,first\r\nY,\r\n");
    // applyListCsv writes the CSV rows from row 1, keeping row 2 although its Mnemonic is empty.
    // Every later row goes back to N and an empty Mnemonic.
    applyListCsv(table.grid(0), rows);
    EXPECT_EQ(table.grid(0).rowTexts(1), (QStringList{"N", "first"}));
    EXPECT_EQ(table.grid(0).rowTexts(2), (QStringList{"Y", ""}));
    EXPECT_EQ(table.grid(0).rowTexts(3), (QStringList{"N", ""})) << "rows after the CSV take the initial texts";
    EXPECT_EQ(table.grid(0).rowTexts(127), (QStringList{"N", ""}));
}

TEST(ListCsv, CheckFailureNamesTheCsvLineAndColumn)
{
    const StringTable strings;
    TableFile table(guard());
    const QByteArray input = "Mnemonic,NodeID,GuardTime,LifeTimeFactor\r\n"
                             "a,1,100,3\r\n"
                             "b,2,0,3\r\n";
    const std::optional<QString> fault = importListCsvChecked(table, 0, input, strings, DataSizes{});
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(*fault, QStringLiteral("line 3, column 3 (GuardTime): ") + strings.text(1711) + QStringLiteral("2") +
                          strings.text(1713));
}

TEST(ListCsv, CheckFailureInAListNotImportedIsNamed)
{
    const StringTable strings;
    TableFile table(canopen::pdoSchema());
    // List 0 gets only a valid header, yet the check covers every list of the file. The bad row in
    // list 1 still fails the import, with a prefix naming the file.
    table.grid(1).setRowTexts(1, {"0x900", "", "1", "0"}); // COB-ID out of range in the transmit list
    const std::optional<QString> fault = importListCsvChecked(
        table, 0, "COB-ID,ADD_ID,Dimension,Address_B1,Address_B2,Address_B3,Address_B4,Address_B5,Address_B6,"
                  "Address_B7,Address_B8,TimeOut,Mnemonic\r\n",
        strings, DataSizes{});
    ASSERT_TRUE(fault.has_value());
    EXPECT_TRUE(fault->startsWith(QStringLiteral("another list of PDO_CANopen.xml fails the check: "))) << fault->toStdString();
}

TEST(ListCsv, ACsvFaultLeavesTheTableAsItWas)
{
    const StringTable strings;
    TableFile table(guard());
    table.grid(0).setRowTexts(1, {"5", "100", "3", "kept"});
    // The header lacks two columns, so reading fails and row 1 keeps its earlier texts.
    const std::optional<QString> fault =
        importListCsvChecked(table, 0, "NodeID,GuardTime\r\n1,2\r\n", strings, DataSizes{});
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(table.grid(0).rowTexts(1), (QStringList{"5", "100", "3", "kept"}));
}

TEST(ListCsv, SnmpListsIncludeTheHiddenColumn)
{
    TableFile table(snmp::schema());
    // An empty table exports only the header, which starts at Enable and has no running-number
    // column.
    const QByteArray out = exportListCsv(table, 0);
    EXPECT_EQ(out, QByteArray("Enable,Community_Name,Type,On_Change,On_Command,On_Timer,Time,Position,Bit,NumBits,"
                              "Description,IP_Address,Conversion,Mnemonic\r\n"));
}

} // namespace
