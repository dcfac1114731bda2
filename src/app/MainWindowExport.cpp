// Step 9 of the main window: the SNMP MIB and the EDS file.
#include "app/MainWindow.h"

void MainWindow::runMibExport()
{
}

void MainWindow::Build_EDS_File()
{
}
