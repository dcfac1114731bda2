// Compiling the active project into its bank files, for step 10.
#include "app/MainWindow.h"

bool MainWindow::compileProjectToBanks()
{
    // Placeholder until the compiler exists.
    return true;
}
