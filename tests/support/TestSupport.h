#pragma once

// Small helpers shared by the test programs of both layers (no windows).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// What a run of the built tessel-cli printed and how it ended.
struct CliRun
{
    int exitCode = -1; // -1: crashed or did not finish
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TESSEL_BINARY_DIR "/tessel-cli"), args);
    CliRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("tessel-cli did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

#ifdef TESSEL_NPM_MIBS
// The folder of the standard base MIB modules (SNMPv2-SMI and the others, as
// .mib or .txt files): TESSEL_BASE_MIBS when set, else the first of the
// build's folders that holds them (the npm package net-snmp, then the shared
// folder beside the checkout); empty when none does.
inline QString baseMibFolder()
{
    const QString named = qEnvironmentVariable("TESSEL_BASE_MIBS");
    const QStringList folders =
        named.isEmpty() ? QStringList{QStringLiteral(TESSEL_NPM_MIBS), QStringLiteral(TESSEL_SHARED_MIBS)}
                        : QStringList{named};
    for (const QString &folder : folders) {
        const QDir d(folder);
        if (d.exists(QStringLiteral("SNMPv2-SMI.mib")) || d.exists(QStringLiteral("SNMPv2-SMI.txt")))
            return folder;
    }
    return QString();
}
#endif

} // namespace testsupport
