/*
 * Helpers shared by the MIB, EDS and command-line tests, in three groups. crlfLines splits
 * generated text into lines and checks that every line ends in CR LF. snmpTrapXml, pdoXml and
 * sdoServerXml build table files from rows of plain C strings, with attr leaving out any attribute
 * whose text is null. parseEds reads such lines back into ordered sections of key=value pairs, and
 * findSection and EdsSection::value look up entries in them.
 */
#pragma once

// Fixtures and readers shared by the MIB, EDS and command-line tests.

#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace devfilestest {

// The lines of a text whose every line ends with CR LF; `ok` is false when
// a bare LF, a stray CR or an unterminated last line is found.
inline QStringList crlfLines(const QByteArray &text, bool *ok)
{
    *ok = text.isEmpty() || text.endsWith("\r\n");
    // An empty text gives no lines and stays ok. A trailing CR LF ends the loop at the text's end,
    // so no empty last line is added.
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf('\n', start);
        // An unterminated last line is still returned; ok was already set false above, because the
        // text does not end with CR LF.
        if (lf < 0) {
            lines << QString::fromLatin1(text.mid(start));
            break;
        }
        // This catches a bare LF, either at the start of a line (an empty line ended by LF alone)
        // or after any character other than CR. For example, "a\r\nb\nc\r\n" gives a, b and c with
        // ok false.
        if (lf == start || text[lf - 1] != '\r')
            *ok = false;
        // Only the one CR just before the LF is dropped. A CR anywhere else stays in the line and
        // is caught by the next check.
        const QByteArray line = text.mid(start, lf - start - (lf > start && text[lf - 1] == '\r' ? 1 : 0));
        if (line.contains('\r'))
            *ok = false;
        lines << QString::fromLatin1(line);
        start = lf + 1;
    }
    return lines;
}

// One SNMP_Trap.xml row: Enable, Type, Description; a null text leaves the
// attribute out.
struct SnmpRow
{
    // Each field is spliced into the XML as it stands, with no escaping; a null pointer drops the
    // attribute.
    const char *enable;
    const char *type;
    const char *description;
};

inline QByteArray attr(const char *name, const char *value)
{
    // This gives ` name="value"` with a leading space so it can be appended directly after "<row".
    // The value is not escaped, so a quote in it ends the attribute early.
    return value ? QByteArray(" ") + name + "=\"" + value + '"' : QByteArray();
}

inline QByteArray snmpTrapXml(const QList<SnmpRow> &readRows, const QList<SnmpRow> &writeRows)
{
    auto rows = [](const QList<SnmpRow> &list) {
        QByteArray out;
        // Community_Name, Position, Bit and NumBits are the same on every row. Only Enable, Type
        // and Description vary, and any of them can be left out to test how missing attributes are
        // handled.
        for (const SnmpRow &r : list)
            out += "<row" + attr("Enable", r.enable) + " Community_Name=\"Public\"" + attr("Type", r.type)
                   + " Position=\"0\" Bit=\"0\" NumBits=\"8\"" + attr("Description", r.description) + "/>\n";
        return out;
    };
    return "<SNMP_Trap>\n<SNMP_Trap_Read>\n" + rows(readRows) + "</SNMP_Trap_Read>\n<SNMP_Trap_Write>\n"
           + rows(writeRows) + "</SNMP_Trap_Write>\n</SNMP_Trap>\n<!--SW_VERSION = 1.002-->\n";
}

// One PDO_CANopen.xml row: COB-ID, Dimension and ADD_ID texts.
struct PdoRow
{
    const char *cobId;
    const char *dimension;
    // It defaults to "N" so that most rows only need a COB-ID and a Dimension.
    const char *addId = "N";
};

inline QByteArray pdoXml(const QList<PdoRow> &receive, const QList<PdoRow> &transmit)
{
    auto rows = [](const QList<PdoRow> &list) {
        QByteArray out;
        // Address_B1 is always "0". Only the three per-row texts vary, and a null COB-ID or
        // Dimension drops that attribute.
        for (const PdoRow &r : list)
            out += "<row" + attr("COB-ID", r.cobId) + attr("ADD_ID", r.addId) + attr("Dimension", r.dimension)
                   + " Address_B1=\"0\"/>\n";
        return out;
    };
    return "<EtherNetIP_to_SDO_CANopen>\n<Receive_PDO>\n" + rows(receive) + "</Receive_PDO>\n<Transmit_PDO>\n"
           + rows(transmit) + "</Transmit_PDO>\n</EtherNetIP_to_SDO_CANopen>\n<!--SW_VERSION = 1.002-->\n";
}

// One SDO_Server_CANopen.xml row: Index, SubIndex, NByte texts.
struct SdoRow
{
    const char *index;
    const char *subIndex;
    const char *nByte;
};

inline QByteArray sdoServerXml(const QList<SdoRow> &read, const QList<SdoRow> &write)
{
    auto rows = [](const QList<SdoRow> &list) {
        QByteArray out;
        // The four address attributes and Mnemonic are fixed: B1 is "0" and the rest are empty,
        // whatever NByte says.
        for (const SdoRow &r : list)
            out += "<row" + attr("Index", r.index) + attr("SubIndex", r.subIndex) + attr("NByte", r.nByte)
                   + " Address_B1=\"0\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>\n";
        return out;
    };
    return "<EtherNetIP_to_SDO_CANopen>\n<SDO_Read>\n" + rows(read) + "</SDO_Read>\n<SDO_Write>\n" + rows(write)
           + "</SDO_Write>\n</EtherNetIP_to_SDO_CANopen>\n<!--SW_VERSION = 1.002-->\n";
}

// An EDS read back: sections in file order, each a list of key=value lines.
struct EdsSection
{
    // An empty header comes from a line that is just "[]".
    QString header; // without brackets
    QList<QPair<QString, QString>> keys;

    QString value(const QString &key) const
    {
        // The first matching key wins when a key appears twice in a section. A missing key gives a
        // null QString, so has() is needed to tell it apart from a key present with an empty
        // value.
        for (const auto &kv : keys)
            if (kv.first == key)
                return kv.second;
        return {};
    }
    bool has(const QString &key) const
    {
        for (const auto &kv : keys)
            if (kv.first == key)
                return true;
        return false;
    }
};

inline QList<EdsSection> parseEds(const QStringList &lines)
{
    QList<EdsSection> sections;
    for (const QString &line : lines) {
        // A line counts as a header only if it both starts with '[' and ends with ']'; anything
        // else is treated as a key line.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2), {}});
        } else if (!line.isEmpty() && !sections.isEmpty()) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // A line without '=' keeps the whole line as the key with a null value, since left(-1)
            // returns the whole string.
            sections.last().keys.append({line.left(eq), eq < 0 ? QString() : line.mid(eq + 1)});
        }
    }
    return sections;
}

inline const EdsSection *findSection(const QList<EdsSection> &sections, const QString &header)
{
    // This returns the first section with that header, or nullptr. The pointer points into
    // `sections` and is valid only while that list is unchanged.
    for (const EdsSection &s : sections)
        if (s.header == header)
            return &s;
    return nullptr;
}

} // namespace devfilestest
