#include "core/project/Workspace.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(BaseDialog::defaultFont());
    MessageBoxPrompter prompter;
    MainWindow window(prompter, QCoreApplication::applicationDirPath());
    prompter.setFallbackParent(&window);
    prompter.setStrings(&window.workspace().strings);
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
