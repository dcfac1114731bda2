// tessel: the configurator's window. The command line chooses the program
// folder and, if wanted, the project to open and whether to try it at once;
// -h and -v answer on the terminal without opening a window.
#include "ProductIdentity.h"
#include "core/lang/StringTable.h"
#include "core/project/ProgramFolder.h"
#include "core/project/Workspace.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/MessageBoxPrompter.h"
#include "ui/widgets/Resources.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Passed to setDesktopFileName below, so it must match the name of the desktop entry that is
// installed with the program.
const char *kDesktopFileName = "com.varnholt.tessel";

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Configurator of the %1 gateway (%2).\n\n"
        "Projects and settings live in the program folder: the folder given with --home; else the\n"
        "executable's folder when it holds a file named \"portable\"; else $XDG_DATA_HOME/tessel\n"
        "(~/.local/share/tessel), created on the first start.")
                                         .arg(QString::fromLatin1(product::kGatewayModel),
                                              QString::fromLatin1(product::kSoftwareDescription)));
    // With this mode a single-dash word such as -home is read as --home rather than as the flags
    // h, o, m, e, and -project works the same way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    // The value is an empty string when --home is absent, and programfolder::choose then falls
    // back to the other folders named in the description.
    parser.addOption({QStringLiteral("home"), QStringLiteral("Use DIR as the program folder (created if missing)."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("project"),
                      QStringLiteral("Open with the project NAME of the program folder's PROJECTS folder active."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("try"),
                      QStringLiteral("Also open the Try window and run the active project in the simulated gateway.")});
}

// The result of parsing the command line; project is empty unless --project was given, and an
// empty name still counts as given.
struct StartOptions
{
    QString home;
    std::optional<QString> project;
    bool tryIt = false;
};

// True when the command line asks only for the help or the version: those
// are answered without a display.
bool wantsTextOnly(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // Options end at "--": a -h after it is a positional argument, so the full window start
        // runs and startOptions refuses it there.
        if (std::strcmp(a, "--") == 0)
            return false;
        // These are the spellings that addHelpOption and addVersionOption accept, with "-?" among
        // the help spellings.
        for (const char *text : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(a, text) == 0)
                return true;
    }
    return false;
}

// Parses the command line; help, version and errors end the process here.
StartOptions startOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    describeOptions(parser);
    // process() prints the help or version text and exits, and it also exits with a message on an
    // unknown option or a missing option value.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "tessel: unexpected argument '%s'\n%s", qPrintable(parser.positionalArguments().first()),
                     qPrintable(parser.helpText()));
        std::exit(1);
    }
    StartOptions options;
    options.home = parser.value(QStringLiteral("home"));
    if (parser.isSet(QStringLiteral("project")))
        options.project = parser.value(QStringLiteral("project"));
    options.tryIt = parser.isSet(QStringLiteral("try"));
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tessel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(product::kVersion));
    // A plain QCoreApplication is enough for -h and -v, so these work without a display;
    // startOptions ends the process in process().
    if (wantsTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        startOptions(app);
        return 0;
    }

    // The QApplication must exist before the font and the parser are set up and before any widget
    // is made.
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    QApplication::setFont(BaseDialog::defaultFont());
    const StartOptions options = startOptions(app);

    MessageBoxPrompter prompter;
    const programfolder::Choice choice = programfolder::choose(options.home, programfolder::currentEnvironment());
    QString reason;
    if (!programfolder::prepare(choice.folder, &reason)) {
        std::fprintf(stderr, "tessel: %s\n", qPrintable(reason));
        // The window's workspace does not exist yet, so the message uses a fresh StringTable's
        // built-in texts.
        prompter.error(StringTable().text(Str::ProgramFolderNotReady) + QLatin1Char('\n') + reason);
        return 1;
    }
    const QString dataFolder = programfolder::installedDataFolder(QCoreApplication::applicationDirPath());

    MainWindow window(prompter, choice.folder, programfolder::shippedLanguageFolder(dataFolder));
    QApplication::setWindowIcon(resources::icon(QStringLiteral(":/logo_128.png")));
    // Messages shown from here on have the window as parent and use the workspace's language.
    // Messages before this point use neither.
    prompter.setFallbackParent(&window);
    prompter.setStrings(&window.workspace().strings);
    // A command line that names what is not there is answered on the
    // terminal, as a wrong option is, and no window opens.
    if (options.project && !window.openProjectNamed(*options.project)) {
        std::fprintf(stderr, "tessel: --project %s: %s holds no project of that name\n", qPrintable(*options.project),
                     qPrintable(QDir::toNativeSeparators(window.workspace().projectsFolder)));
        return 1;
    }
    // A project opened by --project above counts here, because the check runs after
    // openProjectNamed.
    if (options.tryIt && !window.workspace().hasProject()) {
        std::fprintf(stderr, "tessel: --try: no project is active (name one with --project NAME)\n");
        return 1;
    }
    // screen() can be null, for example without a screen; the window then keeps its default
    // position.
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    // Runs only after show(), so the main window is already on screen when the Try window opens.
    if (options.tryIt)
        window.tryConfiguration();
    // The event loop's return value becomes the process exit code.
    return app.exec();
}
