// The command lines of both programs: help and version, wrong options, and
// where options end.
#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using testsupport::CliRun;
using testsupport::runCli;

namespace {

struct OptionCase
{
    QStringList args;
    int exitCode;
    // An empty string here means the stream must stay empty; it is tested through its first
    // character.
    const char *outStart; // "" = stdout empty
    const char *errStart; // "" = stderr empty
};

TEST(CliCommandLine, HelpVersionAndWrongOptions)
{
    // Help and version go to stdout and exit with 0, even when a command follows --help, while an
    // unknown option or command goes to stderr with the usage and exits with 2.
    const OptionCase cases[] = {
        {{"-h"}, 0, "usage: tessel-cli compile", ""},
        {{"--help"}, 0, "usage: tessel-cli compile", ""},
        {{"-v"}, 0, "tessel-cli VX48203 1.002\n", ""},
        {{"--version"}, 0, "tessel-cli VX48203 1.002\n", ""},
        {{"--help", "compile"}, 0, "usage: tessel-cli", ""},
        {{"--bogus"}, 2, "", "tessel-cli: Unknown option 'bogus'.\nusage: tessel-cli"},
        {{"-x", "compile", "p"}, 2, "", "tessel-cli: Unknown option 'x'.\nusage: tessel-cli"},
        {{}, 2, "", "usage: tessel-cli"},
        {{"frobnicate"}, 2, "", "usage: tessel-cli"},
    };
    for (const OptionCase &c : cases) {
        // The trace adds the arguments to any failure message, so the failing case can be told
        // apart.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (*c.outStart)
            EXPECT_TRUE(r.out.startsWith(QLatin1String(c.outStart))) << r.out.toStdString();
        else
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        if (*c.errStart)
            EXPECT_TRUE(r.err.startsWith(QLatin1String(c.errStart))) << r.err.toStdString();
        else
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(CliCommandLine, WordsAfterTheCommandAreItsOwn)
{
    // A project folder named like an option is a folder, not an option.
    for (const char *dir : {"-h", "--version", "--no-such-option"}) {
        SCOPED_TRACE(dir);
        // The option-like word comes after the command, so it is taken as the folder and fails as
        // a missing project with exit code 1 instead of being parsed as an option.
        const CliRun r = runCli({QStringLiteral("compile"), QLatin1String(dir)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String("not a project folder"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// What the dynamic loader, asked to list what it would load, names for a
// program of the build.
QString librariesLoadedBy(const char *program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With LD_TRACE_LOADED_OBJECTS set, the glibc dynamic loader prints the libraries it would
    // load instead of running the program, so --version is never actually run.
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSEL_BINARY_DIR "/") + QLatin1String(program), {QStringLiteral("--version")});
    // After 30 seconds an empty string is returned, which fails the Qt Core assertion in the
    // callers.
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// tessel-cli loads Qt Core and nothing of Qt's network or window libraries.
TEST(CliCommandLine, LoadsNoNetworkOrWindowLibrary)
{
    const QString loaded = librariesLoadedBy("tessel-cli");
    // Qt Core must be listed first, so that an empty or failed trace cannot pass the checks for
    // absent libraries.
    ASSERT_TRUE(loaded.contains(QLatin1String("libQt6Core"))) << loaded.toStdString();
    for (const char *library : {"libQt6Network", "libQt6Gui", "libQt6Widgets", "libQt6Svg"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}

// The configurator starts without Net-SNMP's library and the cryptography
// libraries it brings: the Try window opens it with its first request.
TEST(AppCommandLine, StartsWithoutTheSnmpLibrary)
{
    const QString loaded = librariesLoadedBy("tessel");
    ASSERT_TRUE(loaded.contains(QLatin1String("libQt6Widgets"))) << loaded.toStdString();
    for (const char *library : {"libnetsnmp", "libcrypto", "libssl"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}

struct AppRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the window program. Help and version must answer without any display,
// so the platform is left unset unless `platform` names one.
AppRun runApp(const QStringList &args, const QString &platform = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three variables are removed so that an inherited display cannot let help or version pass
    // while still needing one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSEL_BINARY_DIR "/tessel"), args);
    AppRun r;
    // A run that hangs is killed and reaped, and an AppRun with exit code -1 and no output is
    // returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash is reported as -1, so it cannot be taken for a normal exit with code 0 or 1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(AppCommandLine, HelpAndVersionNeedNoDisplay)
{
    for (const char *help : {"-h", "--help"}) {
        SCOPED_TRACE(help);
        const AppRun r = runApp({QLatin1String(help)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Help must describe the --home option and mention ~/.local/share/tessel.
        EXPECT_TRUE(r.out.contains(QLatin1String("--home <DIR>"))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("~/.local/share/tessel"))) << r.out.toStdString();
    }
    for (const char *version : {"-v", "--version"}) {
        SCOPED_TRACE(version);
        const AppRun r = runApp({QLatin1String(version)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Version output is compared exactly, including the trailing newline.
        EXPECT_EQ(r.out, QStringLiteral("tessel 1.002\n"));
    }
}

TEST(AppCommandLine, WrongCallsEndWithoutAWindow)
{
    // The offscreen platform is set so that a wrong call would still be able to create a window,
    // and the test shows that it exits with 1 instead; tessel uses 1 here where tessel-cli uses 2.
    const AppRun unknown = runApp({QStringLiteral("--bogus")}, QStringLiteral("offscreen"));
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QLatin1String("Unknown option 'bogus'"))) << unknown.err.toStdString();

    const AppRun stray = runApp({QStringLiteral("project")}, QStringLiteral("offscreen"));
    EXPECT_EQ(stray.exitCode, 1);
    EXPECT_TRUE(stray.err.contains(QLatin1String("tessel: unexpected argument 'project'")))
        << stray.err.toStdString();

    // --home without a following value is refused, and the message names the option.
    const AppRun noValue = runApp({QStringLiteral("--home")}, QStringLiteral("offscreen"));
    EXPECT_EQ(noValue.exitCode, 1);
    EXPECT_TRUE(noValue.err.contains(QLatin1String("home"))) << noValue.err.toStdString();
}

} // namespace
