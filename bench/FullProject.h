/*
 * Builds a project folder of seven XML files in a fresh temporary directory, all during
 * construction, so a benchmark only needs path(). ParGen.xml comes from a fixed element table.
 * Each other file comes from lists() or flat(), which wrap the attribute strings that per-row
 * lambdas return into row elements. Any failure to create the folder or write a file throws
 * std::runtime_error, so a constructed object always has every file in place.
 */
#pragma once

// A project whose every table is full, written once into a temporary folder
// for the compiler benchmarks.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <stdexcept>

class FullProject
{
public:
    FullProject()
    {
        // The folder must exist before any write(); a QTemporaryDir that could not create it
        // reports invalid here.
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        write("ParGen.xml", parGen());
        // Row lambdas get i from 0 up to the row count. For i = 10 the read row gets
        // Index="0x200a", addresses 10 to 13 and Mnemonic="obj200a", because arg fills every %1.
        // SubIndex wraps at 256, so i = 300 gives 44.
        write("SDO_Server_CANopen.xml",
              lists("EtherNetIP_to_SDO_CANopen", "SDO_Read", 512,
                    [](int i) { return QString(R"(Index="0x%1" SubIndex="%2" NByte="4" Address_B1="%3" Address_B2="%4" Address_B3="%5" Address_B4="%6" Mnemonic="obj%1")")
                                    .arg(0x2000 + i, 0, 16).arg(i % 256).arg(i).arg(i + 1).arg(i + 2).arg(i + 3); },
                    "SDO_Write", 512,
                    [](int i) { return QString(R"(Index="0x%1" SubIndex="1" NByte="2" Address_B1="%2" Address_B2="%3" Address_B3="" Address_B4="" Mnemonic="w%1")")
                                    .arg(0x3000 + i, 0, 16).arg(i).arg(i + 1); }));
        // Device_ID is 1 + i % 127, so it stays within 1..127 and repeats: i = 0 and i = 127 both
        // give 1.
        write("SDO_Client_CANopen.xml",
              lists("EtherNetIP_to_SDO_CANopen", "SDO_Read", 256,
                    [](int i) { return QString(R"(Device_ID="%1" Index="0x1017" SubIndex="0" NByte="2" Poll_Time="1000" Address_B1="%2" Address_B2="%3" Address_B3="" Address_B4="" Mnemonic="r")")
                                    .arg(1 + i % 127).arg(i).arg(i + 1); },
                    "SDO_Write", 256,
                    [](int i) { return QString(R"(Device_ID="%1" Index="0x6000" SubIndex="1" NByte="1" Poll_Time="500" On_Change="Y" Address_B1="%2" Address_B2="" Address_B3="" Address_B4="" Mnemonic="w")")
                                    .arg(1 + i % 127).arg(i); }));
        write("PDO_CANopen.xml",
              lists("EtherNetIP_to_SDO_CANopen", "Receive_PDO", 128,
                    [](int i) { return QString(R"(COB-ID="0x%1" ADD_ID="N" Dimension="8" Address_B1="%2" Address_B2="%2" Address_B3="%2" Address_B4="%2" Address_B5="%2" Address_B6="%2" Address_B7="%2" Address_B8="%2" TimeOut="100" Mnemonic="rx")")
                                    .arg(0x200 + i, 0, 16).arg(i); },
                    "Transmit_PDO", 128,
                    [](int i) { return QString(R"(COB-ID="0x%1" ADD_ID="Y" Dimension="8" Address_B1="%2" Address_B2="%2" Address_B3="%2" Address_B4="%2" Address_B5="%2" Address_B6="%2" Address_B7="%2" Address_B8="%2" Send_Time="100" On_Change="Y" EnableSync="N" NumSync="" Mnemonic="tx")")
                                    .arg(0x180 + i, 0, 16).arg(i); }));
        // With 128 rows and NodeID 1 + i % 127, rows 0 and 127 share NodeID 1.
        write("NodeGuard.xml", flat("Node_Guarding", 128, [](int i) {
                  return QString(R"(NodeID="%1" GuardTime="1000" LifeTimeFactor="3" Mnemonic="n")").arg(1 + i % 127);
              }));
        write("ReStart_CANopen.xml",
              flat("Enable_ReStart_CANopen", 128, [](int i) { return QString(R"(Enable_ReStart="%1" Mnemonic="")").arg(i % 2 ? "Y" : "N"); }));
        write("SNMP_Trap.xml",
              lists("SNMP_Trap", "SNMP_Trap_Read", 256,
                    [](int i) { return QString(R"(Enable="Y" Community_Name="public" Type="Int" On_Change="Y" On_Command="N" On_Timer="N" Time="1000" Position="%1" Bit="0" NumBits="16" Description="read%1" IP_Address="127.0.0.1" Conversion="Float * 10" Mnemonic="")")
                                    .arg(i); },
                    "SNMP_Trap_Write", 256,
                    [](int i) { return QString(R"(Enable="Y" Community_Name="private" Type="String" Position="%1" Bit="0" NumBits="4" Description="write%1" Conversion="None" Mnemonic="")")
                                    .arg(i); }));
    }

    // QTemporaryDir removes the folder by default when the object is destroyed, so this path is
    // only usable while the object lives.
    QString path() const { return m_dir.path(); }

private:
    // Writes the text as UTF-8 under the temporary folder; WriteOnly truncates any existing file
    // of that name, and QFile closes it when f goes out of scope.
    void write(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            throw std::runtime_error("cannot write the benchmark project");
    }

    // Builds the Par_Gen document with one tab-indented element per name/value pair, in the
    // table's order, e.g. {"CANopen_IDDev", "1"} becomes <CANopen_IDDev>1</CANopen_IDDev>.
    static QString parGen()
    {
        static const char *const kElements[][2] = {
            {"PROFINET_IP1", "192"}, {"PROFINET_IP2", "168"}, {"PROFINET_IP3", "0"}, {"PROFINET_IP4", "5"},
            {"PROFINET_SM1", "255"}, {"PROFINET_SM2", "255"}, {"PROFINET_SM3", "255"}, {"PROFINET_SM4", "0"},
            {"PROFINET_GAT1", "192"}, {"PROFINET_GAT2", "168"}, {"PROFINET_GAT3", "0"}, {"PROFINET_GAT4", "1"},
            {"PROFINET_EN_GAT", "1"}, {"PROFINET_PORT", "34964"}, {"PROFINET_NAME_STA", "devicename1"},
            {"PROFINET_NB_IN", "1439"}, {"PROFINET_NB_OUT", "1439"}, {"CANopen_IDDev", "1"},
            {"CANopen_BAUDRATE", "5"}, {"CANopen_Set_Operational", "1"}, {"CANopen_Network_Start", "1"},
            {"CANopen_Delay", "2"}, {"CANopen_SDO_TimeOut", "10000"}, {"CANopen_Sync_Enable", "1"},
            {"CANopen_Sync_Time", "1000"}, {"CANopen_Triggered_SDO_Enable", "0"},
            {"CANopen_Triggered_SDO_Address_Input", "0"}, {"CANopen_Triggered_SDO_Address_Output", "0"},
        };
        QString out = QStringLiteral("<Par_Gen>\n");
        for (const auto &e : kElements)
            out += QStringLiteral("\t<%1>%2</%1>\n").arg(QLatin1String(e[0]), QLatin1String(e[1]));
        return out + QStringLiteral("</Par_Gen>\n<!--SW_VERSION = 1.002-->\n");
    }

    // Makes a root element holding two named lists: listA with rowsA rows from rowA, then listB
    // with rowsB rows from rowB, followed by the closing tag and trailing comment.
    template<class RowA, class RowB>
    static QString lists(const char *root, const char *listA, int rowsA, RowA rowA, const char *listB, int rowsB, RowB rowB)
    {
        QString out = QStringLiteral("<%1>\n").arg(QLatin1String(root));
        out += rowsOf(listA, rowsA, rowA);
        out += rowsOf(listB, rowsB, rowB);
        return out + QStringLiteral("</%1>\n<!--SW_VERSION = 1.002-->\n").arg(QLatin1String(root));
    }

    // The row text is placed verbatim as the attributes of a self-closing row element, so it must
    // already be valid attribute syntax.
    template<class Row>
    static QString rowsOf(const char *list, int rows, Row row)
    {
        QString out = QStringLiteral("\t<%1>\n").arg(QLatin1String(list));
        for (int i = 0; i < rows; ++i)
            out += QStringLiteral("\t\t<row %1/>\n").arg(row(i));
        return out + QStringLiteral("\t</%1>\n").arg(QLatin1String(list));
    }

    // Like lists(), but the rows sit directly under the root with no list element. For example,
    // flat("Node_Guarding", 128, ...) gives <Node_Guarding> with 128 tab-indented row lines.
    template<class Row>
    static QString flat(const char *root, int rows, Row row)
    {
        QString out = QStringLiteral("<%1>\n").arg(QLatin1String(root));
        for (int i = 0; i < rows; ++i)
            out += QStringLiteral("\t<row %1/>\n").arg(row(i));
        return out + QStringLiteral("</%1>\n<!--SW_VERSION = 1.002-->\n").arg(QLatin1String(root));
    }

    QTemporaryDir m_dir;
};
