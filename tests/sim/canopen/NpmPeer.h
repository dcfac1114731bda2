#pragma once

// The npm package "canopen", a CANopen master we did not write, run by node
// against the virtual bus of the test: installed (pinned) into the build
// folder when it is missing; tests skip when node or npm are not there or the
// install fails.

#include "CanBusPeer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace cantest {

inline QString npmPeerFolder()
{
    return QStringLiteral(TESSEL_BINARY_DIR "/npm-peer");
}

// Installs the package unless it is there; false with `why` when it cannot be had.
inline bool haveNpmMaster(QString *why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) {
        *why = QStringLiteral("node or npm is not installed");
        return false;
    }
    if (QFileInfo::exists(npmPeerFolder() + QStringLiteral("/node_modules/canopen/package.json")))
        return true;
    QDir().mkpath(npmPeerFolder());
    QProcess npm;
    npm.setWorkingDirectory(npmPeerFolder());
    npm.start(QStringLiteral("npm"), {QStringLiteral("install"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                                      QStringLiteral("--prefix"), npmPeerFolder(), QStringLiteral("canopen@6.2.1")});
    if (!npm.waitForFinished(180000) || npm.exitCode() != 0) {
        *why = QStringLiteral("npm install canopen failed: ") + QString::fromLocal8Bit(npm.readAllStandardError());
        return false;
    }
    return true;
}

// What a script printed: one JSON object a line, and how it ended.
struct NpmRun
{
    bool finished = false;
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString errors;
};

// Runs the script `script` of the test data with `args` under node, the
// events of this thread going on (the node under test lives here), for at
// most `ms`.
inline NpmRun runNpmScript(const QString &script, const QStringList &args, int ms)
{
    QProcess master;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), npmPeerFolder() + QStringLiteral("/node_modules"));
    master.setProcessEnvironment(env);
    master.start(QStringLiteral("node"), QStringList{QStringLiteral(TESSEL_TEST_DATA "/") + script} + args);
    NpmRun run;
    QByteArray out;
    run.finished = waitUntil(
        [&] {
            out += master.readAllStandardOutput();
            return master.state() == QProcess::NotRunning;
        },
        ms);
    if (!run.finished) {
        master.kill();
        master.waitForFinished(5000);
    }
    out += master.readAllStandardOutput();
    run.exitCode = master.exitCode();
    run.errors = QString::fromLocal8Bit(master.readAllStandardError());
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            run.lines.append(QJsonDocument::fromJson(line).object());
    return run;
}

} // namespace cantest
