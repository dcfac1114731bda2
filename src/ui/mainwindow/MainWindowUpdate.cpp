// Step 10 of the main window: compile, write the bank files, update the device.
#include "ui/mainwindow/MainWindow.h"

#include "ui/update/BootTcpDialog.h"

void MainWindow::Update_Device()
{
    if (!compileProjectToBanks())
        return;
    dialog<TFBootTCP>()->exec();
}
