#include "app/MainWindow.h"
#include "common/BaseDialog.h"
#include "common/MessageBoxPrompter.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(BaseDialog::defaultFont());
    MessageBoxPrompter prompter;
    MainWindow window(prompter, QCoreApplication::applicationDirPath());
    prompter.setFallbackParent(&window);
    window.show();
    return app.exec();
}
