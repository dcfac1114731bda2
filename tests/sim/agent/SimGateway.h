#pragma once

// A project served by tessel-sim on ports of the test's own, and the
// Net-SNMP tools pointed at it through the MIB the project writes.

#include "SimTestSupport.h"

#include <gtest/gtest.h>

namespace simtest {

// The SNMP table of the tests: read objects temp1 (16 bits at output byte
// 10, traps on change), flags (5 bits from bit 3 of byte 12), label (4 bytes
// at 20, community "other"), tick (byte 30, cyclic every 300 ms); write
// objects setpoint (8 bits from bit 4 of input byte 0), name (3 bytes at 8),
// level (16 bits at 16, Int * 10, community "secret2").
inline QByteArray testSnmpTable()
{
    return R"(<SNMP_Trap><SNMP_Trap_Read>
<row Enable="Y" Community_Name="public" Type="Int" On_Change="Y" On_Command="N" On_Timer="N" Time="" Position="10" Bit="0" NumBits="16" Description="temp1" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>
<row Enable="N" Community_Name="public" Type="Int" On_Change="Y" On_Command="N" On_Timer="N" Time="" Position="0" Bit="0" NumBits="8" Description="skipped" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>
<row Enable="Y" Community_Name="public" Type="Int" On_Change="N" On_Command="N" On_Timer="N" Time="" Position="12" Bit="3" NumBits="5" Description="flags" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>
<row Enable="Y" Community_Name="other" Type="String" On_Change="N" On_Command="N" On_Timer="N" Time="" Position="20" Bit="0" NumBits="4" Description="label" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>
<row Enable="Y" Community_Name="public" Type="Int" On_Change="N" On_Command="N" On_Timer="Y" Time="300" Position="30" Bit="0" NumBits="8" Description="tick" IP_Address="10.1.2.3" Conversion="None" Mnemonic=""/>
</SNMP_Trap_Read><SNMP_Trap_Write>
<row Enable="Y" Community_Name="private" Type="Int" Position="0" Bit="4" NumBits="8" Description="setpoint" Conversion="None" Mnemonic=""/>
<row Enable="Y" Community_Name="private" Type="String" Position="8" Bit="0" NumBits="3" Description="name" Conversion="None" Mnemonic=""/>
<row Enable="Y" Community_Name="secret2" Type="Int" Position="16" Bit="0" NumBits="16" Description="level" Conversion="Int * 10" Mnemonic=""/>
</SNMP_Trap_Write></SNMP_Trap>)";
}

// The folder of the standard base MIB modules (see testsupport::baseMibFolder).
inline QString sharedMibs()
{
    return testsupport::baseMibFolder();
}

inline bool haveSharedMibs()
{
    return !sharedMibs().isEmpty();
}

class SimGateway
{
public:
    // Writes the project and starts tessel-sim for it. `ok()` tells whether
    // the ready line came.
    // `files` are more project files (name, bytes).
    explicit SimGateway(const QByteArray &snmpElements, const QStringList &extraArgs = {},
                        const QList<std::pair<const char *, QByteArray>> &files = {})
        : m_sim(QProcessEnvironment::systemEnvironment())
    {
        m_project.write("ParGen.xml", parGen(snmpElements));
        for (const auto &[name, bytes] : files)
            m_project.write(name, bytes);
        m_project.write("SNMP_Trap.xml", testSnmpTable());
        m_mibDir = m_project.writeMib();
        m_snmpPort = freeUdpPort();
        m_trapPort = freeUdpPort();
        m_env = toolEnvironment(m_tools.path());
        // Off the CAN bus unless `extraArgs` name one (the last --can counts).
        m_sim.start(simProgram(), QStringList{QStringLiteral("--snmp"), local(m_snmpPort), QStringLiteral("--traps"),
                                              local(m_trapPort), QStringLiteral("--can"), QStringLiteral("none")}
                                      + extraArgs + QStringList{m_project.path()});
        m_ready = m_sim.nextLine(15000);
    }

    bool ok() const { return m_ready.startsWith(QStringLiteral("ready ")); }
    QString readyLine() const { return m_ready; }
    LineProcess &sim() { return m_sim; }
    quint16 snmpPort() const { return m_snmpPort; }
    quint16 trapPort() const { return m_trapPort; }
    const QProcessEnvironment &env() const { return m_env; }
    QString toolDir() const { return m_tools.path(); }

    // A control line and its answer (the first line starting as an answer).
    QString control(const QString &line)
    {
        m_sim.send(line);
        for (int i = 0; i < 50; ++i) {
            const QString l = m_sim.nextLine(10000);
            if (l.isNull())
                return {};
            if (l == QLatin1String("ok") || l.startsWith(QStringLiteral("error: ")) || l.startsWith(QStringLiteral("input "))
                || l.startsWith(QStringLiteral("output ")) || l.startsWith(QStringLiteral("device "))) {
                m_sim.claim(m_sim.lineCount() - 1);
                return l;
            }
        }
        return {};
    }

    // snmpget/snmpset/snmpwalk with the MIB of the project (objects named
    // GATEWAY::...), or without any MIB (`withMib` false: numeric
    // identifiers, no type checks by the tool); `security` are the version
    // and credential options.
    ToolRun tool(const char *name, const QStringList &security, const QStringList &objects, bool withMib = true) const
    {
        QStringList args = {QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("0")};
        if (withMib)
            args += {QStringLiteral("-M"), sharedMibs() + QLatin1Char(':') + m_mibDir, QStringLiteral("-m"),
                     QStringLiteral("GATEWAY")};
        args += security;
        args << local(m_snmpPort);
        args += objects;
        return runTool(QLatin1String(name), args, m_env);
    }

    ToolRun v2c(const char *name, const char *community, const QStringList &objects) const
    {
        return tool(name, {QStringLiteral("-v2c"), QStringLiteral("-c"), QLatin1String(community)}, objects);
    }

private:
    Project m_project;
    QTemporaryDir m_tools;
    QString m_mibDir;
    quint16 m_snmpPort = 0;
    quint16 m_trapPort = 0;
    QProcessEnvironment m_env;
    LineProcess m_sim;
    QString m_ready;
};

// snmptrapd on the gateway's --traps port, printing every notification it
// accepts with numeric identifiers.
class TrapReceiver
{
public:
    TrapReceiver(const SimGateway &gateway, const QByteArray &config) : m_process(gateway.env())
    {
        const QString conf = gateway.toolDir() + QStringLiteral("/snmptrapd.conf");
        testsupport::writeAll(conf, config);
        m_process.start(QStandardPaths::findExecutable(QStringLiteral("snmptrapd")),
                        {QStringLiteral("-f"), QStringLiteral("-Lo"), QStringLiteral("-C"), QStringLiteral("-c"), conf,
                         QStringLiteral("-On"), QStringLiteral("-n"), local(gateway.trapPort())});
        m_started = !m_process.waitFor(QStringLiteral("NET-SNMP version"), 15000).isNull();
    }
    bool ok() const { return m_started; }
    LineProcess &lines() { return m_process; }

private:
    LineProcess m_process;
    bool m_started = false;
};

} // namespace simtest
