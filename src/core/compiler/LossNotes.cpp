/*
 * Turns each LossNote into one sentence, in two forms. englishText gives the command line's fixed
 * English, naming files and elements, while windowText uses the StringTable to speak of the editor
 * windows and lists that a user sees. Both forms condense row numbers into runs through rowRuns,
 * so a note that covers many rows stays on one line. tablePlace and snmpRows look up the window
 * and list captions in the table schemas, and the plural helpers keep the notes' order.
 */
#include "core/compiler/LossNotes.h"

#include "core/base/FileNames.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectTables.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/TableSchema.h"

namespace compiler {

namespace {

// The runs of `rows`: "1-3, 6, 9" for rows 1, 2, 3, 6, 9; at most ten, and
// how many rows the runs after the tenth hold.
struct RowRuns
{
    // runs holds the first ten runs joined by commas; more counts the rows, not the runs, that
    // were left out.
    QString runs;
    int more = 0;
};

RowRuns rowRuns(const QList<int> &rows)
{
    QStringList parts;
    int more = 0;
    // i marks the first row of a run and j its last; j advances while each next row is exactly one
    // more. For rows 1, 2, 3, 6, 9 this gives 1-3, then 6, then 9. Unsorted or repeated rows each
    // start a new run, and an empty list gives an empty text with more 0.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        // After ten runs only a count is kept: twelve separate rows give ten parts and more = 2,
        // and a further run 20-24 would add 5.
        if (parts.size() < 10)
            parts.append(j > i ? QStringLiteral("%1-%2").arg(rows[i]).arg(rows[j]) : QString::number(rows[i]));
        else
            more += int(j - i + 1);
        i = j + 1;
    }
    return {parts.join(QStringLiteral(", ")), more};
}

// "1-3, 6, 9" and " and n more" in the command line's English.
QString rowList(const QList<int> &rows)
{
    const RowRuns r = rowRuns(rows);
    // The suffix appears only when runs were cut; otherwise the runs stand alone.
    return r.more ? r.runs + QStringLiteral(" and %1 more").arg(r.more) : r.runs;
}

QString rowList(const QList<int> &rows, const StringTable &strings)
{
    const RowRuns r = rowRuns(rows);
    // The localized form passes BankMoreRows the runs first and then the count.
    return r.more ? strings.text(Str::BankMoreRows).arg(r.runs).arg(r.more) : r.runs;
}

QString parGenWindow(const StringTable &strings)
{
    return strings.text(Str::ParGenTitle);
}

// The window of a table file, and the rows of its list `element`: "Set PDO
// Access, Transmit PDO rows 1-3" (the window alone for a table of one list).
QString tablePlace(const QString &file, const QString &element, const StringTable &strings,
                   const QList<int> &rows = {})
{
    // A file that has no schema is named by its own file name, so the note still says where it
    // applies.
    const TableSchema *schema = projecttables::forFile(file);
    if (!schema)
        return file;
    QString place = strings.text(schema->caption);
    for (const ListSpec &list : schema->lists) {
        // A file with a single list adds nothing after the window caption; lists with no element,
        // or with another element, are passed over, so only the matching list's caption is
        // appended.
        if (schema->lists.size() < 2 || !list.element || element != QLatin1String(list.element))
            continue;
        // Without rows the list caption stands alone; with rows, BankListRows combines the caption
        // and the runs, giving for example Transmit PDO rows 1-3.
        place += QStringLiteral(", ") + (rows.isEmpty() ? strings.text(list.caption)
                                                        : strings.text(Str::BankListRows)
                                                              .arg(strings.text(list.caption), rowList(rows, strings)));
    }
    return place;
}

// "SNMP Read rows 1, 3; SNMP Write rows 2" for the SNMP rows of a note.
QString snmpRows(const LossNote &note, const StringTable &strings)
{
    QStringList parts;
    // Read rows come from note.rows and write rows from note.writeRows; the references stay valid
    // because note outlives the loop.
    const struct
    {
        const QList<int> &rows;
        snmp::Grid grid;
    } lists[] = {{note.rows, snmp::Grid::Read}, {note.writeRows, snmp::Grid::Write}};
    for (const auto &l : lists) {
        // A side with no rows is skipped, so a note with only write rows yields just the Write
        // part.
        if (l.rows.isEmpty())
            continue;
        // Read takes the SNMP schema's first list and Write its second.
        const ListSpec &list = snmp::schema().lists.at(l.grid == snmp::Grid::Read ? 0 : 1);
        parts << strings.text(Str::BankListRows).arg(strings.text(list.caption), rowList(l.rows, strings));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

QString englishText(const LossNote &n)
{
    using K = LossNote::Kind;
    // Every kind returns from its own case; the empty text after the switch is reached only for a
    // value outside the enum.
    switch (n.kind) {
    case K::Mnemonics:
        return QStringLiteral("Mnemonic: not in the images; every Mnemonic cell comes back empty");
    case K::Numbers:
        return QStringLiteral("numbers: the images hold values, not the text typed; they come back decimal, "
                              "Index and COB-ID hexadecimal");
    case K::AgentSettings:
        return QStringLiteral("ParGen.xml: the SNMP agent settings (SNMP version, v3 user, security level, pass "
                              "phrases and modes, ports, contact, location), CANopen_HeartBeat_Time, "
                              "CANopen_Enable_Restart and CANopen_Enable_Reset_Data are not in the images; they "
                              "come back as the communication dialog's defaults");
    case K::GatewayOff:
        return QStringLiteral("ParGen.xml: the default gateway is off; its address is not in the images and "
                              "comes back as the dialog's default 192.168.0.1");
    case K::PortKept:
        // n.value is the port number as the images hold it.
        return QStringLiteral("ParGen.xml: PROFINET_PORT is %1 in the images and is kept; the communication "
                              "dialog writes 34964 (10002 in the images) when it saves")
            .arg(n.value);
    case K::RestartRows:
        return QStringLiteral("ReStart_CANopen.xml: the images hold only which rows restart; every other row "
                              "comes back \"N\"");
    case K::SyncRows:
        // rowList here is the English form, which adds " and n more" after ten runs.
        return QStringLiteral("PDO_CANopen.xml: Transmit_PDO rows %1 are sent on SYNC; their Send_Time and "
                              "On_Change are not in the images and come back as 0 and \"N\"")
            .arg(rowList(n.rows));
    case K::DisabledSnmpRows:
        return QStringLiteral("SNMP_Trap.xml: disabled rows are not in the images; only enabled rows come back");
    case K::CutTexts: {
        // Read rows are listed before write rows, each under its list element's name; a side with
        // no rows is left out.
        QStringList where;
        if (!n.rows.isEmpty())
            where.append(QStringLiteral("%1 rows %2").arg(QLatin1String(snmp::listElement(snmp::Grid::Read)),
                                                          rowList(n.rows)));
        if (!n.writeRows.isEmpty())
            where.append(QStringLiteral("%1 rows %2").arg(QLatin1String(snmp::listElement(snmp::Grid::Write)),
                                                          rowList(n.writeRows)));
        return QStringLiteral("SNMP_Trap.xml: community names and descriptions keep only their first 16 "
                              "characters; %1 fill a field and may have been longer")
            .arg(where.join(QStringLiteral(", ")));
    }
    case K::Substituted:
        return QStringLiteral("texts: bytes that XML cannot hold (control characters, zero bytes inside a "
                              "text) come back as characters U+0100 to U+019F, whose low byte is the byte");
    case K::BeyondEditor:
        // arg(file, element) fills %1 and %2 in one call, then value and limit fill %3 and %4: the
        // rows found and the rows the editor shows.
        return QStringLiteral("%1: %2 has %3 rows; its editor shows the first %4 (the compiler reads all)")
            .arg(n.file, n.element)
            .arg(n.value)
            .arg(n.limit);
    }
    return QString();
}

QStringList englishTexts(const QList<LossNote> &notes)
{
    QStringList out;
    for (const LossNote &n : notes)
        out << englishText(n);
    return out;
}

QString windowText(const LossNote &n, const StringTable &strings)
{
    using K = LossNote::Kind;
    // Fetched once, ahead of the switch; only the two SNMP cases use it.
    const QString snmpWindow = strings.text(snmp::schema().caption);
    switch (n.kind) {
    case K::Mnemonics: return strings.text(Str::BankNoteMnemonics);
    case K::Numbers: return strings.text(Str::BankNoteNumbers);
    case K::AgentSettings: return strings.text(Str::BankNoteAgent).arg(parGenWindow(strings));
    case K::GatewayOff: return strings.text(Str::BankNoteGatewayOff).arg(parGenWindow(strings));
    case K::PortKept: return strings.text(Str::BankNotePortKept).arg(parGenWindow(strings)).arg(n.value);
    case K::RestartRows:
        // It is passed no element and no rows, so the place names at most the window.
        return strings.text(Str::BankNoteRestart).arg(tablePlace(QLatin1String(projectfile::kRestart), {}, strings));
    case K::SyncRows:
        return strings.text(Str::BankNoteSyncRows)
            .arg(tablePlace(QLatin1String(projectfile::kPdo), QLatin1String(elem::kTransmitPdo), strings, n.rows));
    case K::DisabledSnmpRows: return strings.text(Str::BankNoteDisabledSnmp).arg(snmpWindow);
    // The window name and the runs for each list are joined into the single argument the text
    // takes.
    case K::CutTexts: return strings.text(Str::BankNoteCutTexts).arg(snmpWindow + QStringLiteral(", ") + snmpRows(n, strings));
    case K::Substituted: return strings.text(Str::BankNoteSubstituted);
    case K::BeyondEditor:
        // Unlike SyncRows, no rows go to tablePlace: the place is the window and its list, and the
        // two counts follow as separate arguments.
        return strings.text(Str::BankNoteBeyondEditor)
            .arg(tablePlace(n.file, n.element, strings))
            .arg(n.value)
            .arg(n.limit);
    }
    return QString();
}

QStringList windowTexts(const QList<LossNote> &notes, const StringTable &strings)
{
    QStringList out;
    for (const LossNote &n : notes)
        out << windowText(n, strings);
    return out;
}

} // namespace compiler
