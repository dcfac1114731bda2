#pragma once

// Running tessel-sim and the Net-SNMP tools against it, on 127.0.0.1 and
// ports the test chose.

#include "TestSupport.h"
#include "core/devfiles/Mib.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <functional>
#include <memory>

namespace simtest {

// A UDP port of 127.0.0.1 that nothing uses right now.
inline quint16 freeUdpPort()
{
    QUdpSocket s;
    if (!s.bind(QHostAddress::LocalHost, 0))
        return 0;
    return s.localPort();
}

inline QString local(quint16 port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// The environment of the Net-SNMP tools: nothing from this machine's or the
// user's configuration, state kept in `dir`.
inline QProcessEnvironment toolEnvironment(const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SNMPCONFPATH"), dir + QStringLiteral("/conf"));
    env.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), dir + QStringLiteral("/state"));
    env.insert(QStringLiteral("MIBS"), QString());
    return env;
}

// A line-oriented child process: stdout read line by line with deadlines.
class LineProcess
{
public:
    explicit LineProcess(const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(env);
    }
    ~LineProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QString &program, const QStringList &args)
    {
        m_process.start(program, args);
        m_process.waitForStarted(10000);
    }

    // The next line of stdout, or a null text after `ms` without one.
    QString nextLine(int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                if (m_process.canReadLine())
                    break;
                return {};
            }
            m_process.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 200))));
        }
        QString line = QString::fromUtf8(m_process.readLine());
        line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
        m_lines.append(line);
        m_claimed.append(false);
        return line;
    }

    // The first line not yet claimed that contains `text`, reading more
    // lines as needed; the line is claimed. A null text after `ms` without one.
    QString waitFor(const QString &text, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        for (qsizetype i = 0;; ++i) {
            if (i == m_lines.size() && nextLine(int(qMax<qint64>(0, ms - t.elapsed()))).isNull())
                return {};
            if (!m_claimed[i] && m_lines[i].contains(text)) {
                m_claimed[i] = true;
                return m_lines[i];
            }
        }
    }

    // How many lines that contain `text` come within `ms`.
    int countWithin(const QString &text, int ms)
    {
        const qsizetype from = m_lines.size();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            nextLine(int(ms - t.elapsed()));
        return countFrom(from, text);
    }

    // How many of the lines read so far contain `text`.
    int countSeen(const QString &text) const { return countFrom(0, text); }

    // Marks line `i` claimed.
    void claim(qsizetype i) { m_claimed[i] = true; }
    qsizetype lineCount() const { return m_lines.size(); }

    void send(const QString &line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }
    QProcess &process() { return m_process; }
    QStringList lines() const { return m_lines; }
    QString stderrText() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    int countFrom(qsizetype from, const QString &text) const
    {
        int n = 0;
        for (qsizetype i = from; i < m_lines.size(); ++i)
            n += m_lines[i].contains(text) ? 1 : 0;
        return n;
    }

    QProcess m_process;
    QStringList m_lines;
    QList<bool> m_claimed;
};

inline QString simProgram()
{
    return QStringLiteral(TESSEL_BINARY_DIR "/tessel-sim");
}

// A project folder written by the test.
class Project
{
public:
    void write(const char *name, const QByteArray &bytes) { testsupport::writeAll(m_dir.filePath(QLatin1String(name)), bytes); }
    QString path() const { return m_dir.path(); }
    // Writes the project's MIB as GATEWAY.mib in a folder of its own; the folder.
    QString writeMib()
    {
        const QString dir = m_dir.filePath(QStringLiteral("mib"));
        QDir().mkpath(dir);
        devfiles::writeMibFile(m_dir.filePath(QStringLiteral("SNMP_Trap.xml")), dir + QStringLiteral("/GATEWAY.mib"));
        return dir;
    }

private:
    QTemporaryDir m_dir;
};

// ParGen.xml with the SNMP settings given as elements ("<SNMP_VERSION2>1</SNMP_VERSION2>...").
inline QByteArray parGen(const QByteArray &snmpElements, int areaSize = 64)
{
    return "<Par_Gen><PROFINET_NAME_STA>gw1</PROFINET_NAME_STA>" + snmpElements + "<PROFINET_NB_IN>"
           + QByteArray::number(areaSize) + "</PROFINET_NB_IN><PROFINET_NB_OUT>" + QByteArray::number(areaSize)
           + "</PROFINET_NB_OUT><CANopen_IDDev>5</CANopen_IDDev></Par_Gen>";
}

inline QByteArray versionElements(int version)
{
    return "<SNMP_VERSION1>" + QByteArray(version == 1 ? "1" : "0") + "</SNMP_VERSION1><SNMP_VERSION2>"
           + QByteArray(version == 2 ? "1" : "0") + "</SNMP_VERSION2><SNMP_VERSION3>"
           + QByteArray(version == 3 ? "1" : "0") + "</SNMP_VERSION3>";
}

// What a run of a tool printed.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
    QString all() const { return out + err; }
};

inline ToolRun runTool(const QString &tool, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStandardPaths::findExecutable(tool), args);
    ToolRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        r.err = tool + QStringLiteral(" did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace simtest
