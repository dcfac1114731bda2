#pragma once

// Small helpers shared by the test programs.

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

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

// Shows `dialog` modally with exec() and runs `action` once it is on screen.
// The action must end the dialog (accept, reject, a button click...); if it
// does not, the dialog is rejected so the test never hangs. Returns exec()'s
// result.
inline int runModal(QDialog *dialog, const std::function<void(QDialog *)> &action)
{
    bool ran = false;
    QTimer::singleShot(0, dialog, [&] {
        ran = true;
        action(dialog);
        if (dialog->isVisible())
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
    });
    const int result = dialog->exec();
    Q_UNUSED(ran);
    return result;
}

// Answers the next modal window that opens (a message box or a file dialog)
// by running `action` on it; used when a dialog's own code opens one.
inline void onNextModal(const std::function<void(QWidget *)> &action, int attempts = 200)
{
    QTimer::singleShot(10, [action, attempts] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            action(w);
        } else if (attempts > 0) {
            onNextModal(action, attempts - 1);
        }
    });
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

} // namespace testsupport
