/*
 * Builds the exact text of the update parameter file for one choice of transfers, so a test can
 * compare the configurator's output byte for byte. allChoices supplies four flag sets.
 * parameterFile writes the header with the device IP and the protection text, then adds one
 * Operation element per transfer, each made by operation. The literals are indented with two
 * blanks per level, and tabs turns those blanks into tabs. The Operation blocks are converted
 * before they are spliced in, and the Operations wrapper carries its own tabs.
 */
#pragma once

// The update parameter file as the update program expects it, written out
// element by element, for comparing the configurator's output byte for byte.

#include "ProductIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace expected {

// Which transfers the file holds and whether each is read back after writing; readFirmware is only
// used when firmware is set, readProject only when project is set.
struct Choice
{
    bool firmware;
    bool project;
    bool readFirmware;
    bool readProject;
};

// Both flags of each pair differ between the choices so that a mixed-up
// read-back flag shows.
inline QList<Choice> allChoices()
{
    // The last choice has neither transfer, so parameterFile writes an empty <Operations />
    // element for it.
    return {{true, true, true, false}, {true, false, false, true}, {false, true, true, true}, {false, false, true, true}};
}

// Turns two leading blanks per level into the tab indentation of the file.
inline QString tabs(const QString &text)
{
    // Example: a line with four leading blanks gives n = 4, so two tabs come before the rest of
    // the line; a line without leading blanks is kept as it is.
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qsizetype n = 0;
        while (n < line.size() && line[n] == QLatin1Char(' '))
            ++n;
        out << QString(n / 2, QLatin1Char('\t')) + line.mid(n);
    }
    return out.join(QLatin1Char('\n'));
}

// One Operation element for writing `file`. The seven arguments fill %1 to %7 in order, and
// readBack becomes "1" or "0"; every other value is fixed. The multi-argument arg() replaces all
// markers in one pass, so a % inside the file path is not read as a marker.
inline QString operation(const QString &file, const char *start, const char *bank, bool readBack,
                         const char *writeCss, const char *addressCss, const char *goToApp)
{
    return tabs(QStringLiteral(
                    "    <Operation>\n"
                    "      <Ope_Protection_Enabled />\n"
                    "      <Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>\n"
                    "      <Ope_GoToApp_Before>0</Ope_GoToApp_Before>\n"
                    "      <Ope_IP_Address />\n"
                    "      <Ope_Port>2008</Ope_Port>\n"
                    "      <Ope_Port_Sec>2007</Ope_Port_Sec>\n"
                    "      <Ope_Erase_Memory>0</Ope_Erase_Memory>\n"
                    "      <Ope_FileName>%1</Ope_FileName>\n"
                    "      <Ope_Start_Address>%2</Ope_Start_Address>\n"
                    "      <Ope_Memory_Type>0</Ope_Memory_Type>\n"
                    "      <Ope_Bank_Type>%3</Ope_Bank_Type>\n"
                    "      <Ope_Read_Back>%4</Ope_Read_Back>\n"
                    "      <Ope_Write_CSS>%5</Ope_Write_CSS>\n"
                    "      <Ope_Address_CSS>%6</Ope_Address_CSS>\n"
                    "      <Ope_Command_CSS>0x0B</Ope_Command_CSS>\n"
                    "      <Ope_Write_Internal_Data>0</Ope_Write_Internal_Data>\n"
                    "      <Ope_WID_Address>0x78300</Ope_WID_Address>\n"
                    "      <Ope_WID_Command>0x0B</Ope_WID_Command>\n"
                    "      <Ope_WID_Data />\n"
                    "      <Ope_GoToApp_After>%7</Ope_GoToApp_After>\n"
                    "    </Operation>\n"))
        .arg(file, QString::fromLatin1(start), QString::fromLatin1(bank), readBack ? QStringLiteral("1") : QStringLiteral("0"),
             QString::fromLatin1(writeCss), QString::fromLatin1(addressCss), QString::fromLatin1(goToApp));
}

inline QString parameterFile(const Choice &c, const QString &ip, const QString &master, const QString &project)
{
    QString operations;
    // Ope_GoToApp_After is "1" only on the last operation. The firmware write gets it when no
    // project follows; otherwise the second project bank gets it. Example: firmware plus project
    // gives 0, 0, 1, and firmware alone gives 1.
    if (c.firmware)
        operations += operation(master + QStringLiteral("/Sim48203.sim"), "0x8000", "1", c.readFirmware, "1", "0x78100",
                                c.project ? "0" : "1");
    if (c.project) {
        // Both project banks share readProject, bank type 2 and the same CSS address; they differ
        // only in file, start address and the final GoToApp flag.
        operations += operation(project + QStringLiteral("/bin/bank1.bin"), "0x68000", "2", c.readProject, "0", "0x50100", "0");
        operations += operation(project + QStringLiteral("/bin/bank2.bin"), "0x56000", "2", c.readProject, "0", "0x50100", "1");
    }
    // Built outside tabs(), so these lines carry their tab already; the Operation blocks inside
    // were converted by operation().
    const QString operationsElement = operations.isEmpty()
        ? QStringLiteral("\t<Operations />\n")
        : QStringLiteral("\t<Operations>\n") + operations + QStringLiteral("\t</Operations>\n");
    // Only the header goes through tabs(); the Operations element and the closing tag are appended
    // afterwards, and the closing tag has no indentation.
    return tabs(QStringLiteral("<Ethernet_Update>\n"
                               "  <Version>1000</Version>\n"
                               "  <Title>Varnholt - VX48203 Ethernet Update</Title>\n"
                               "  <IP_Address_Dev>%1</IP_Address_Dev>\n"
                               "  <Application_Port>10000</Application_Port>\n"
                               "  <Boot_Port>2008</Boot_Port>\n"
                               "  <Boot_Port_Sec>2007</Boot_Port_Sec>\n"
                               "  <Address_Protection>0x78000</Address_Protection>\n"
                               "  <Protections>\n"
                               "    <Protection>%2</Protection>\n"
                               "  </Protections>\n"))
        .arg(ip, QString::fromLatin1(product::kUpdateProtection))
        + operationsElement + QStringLiteral("</Ethernet_Update>\n");
}

} // namespace expected
