// Compiling the active project into its bank files, for step 10.
#include "ui/mainwindow/MainWindow.h"
#include "core/lang/ErrorText.h"

#include "core/base/Prompter.h"
#include "core/base/Xml.h"
#include "core/compiler/Compiler.h"

bool MainWindow::compileProjectToBanks()
{
    // Both images are built in memory from every file first: a file that is
    // not well-formed, or a row the compiler cannot read, stops here and no
    // bank file is touched.
    compiler::Compilation compilation;
    try {
        compilation = compiler::compileProject(m_ws.files);
    } catch (const std::exception &e) {
        m_prompter.error(errorText(e, m_ws.strings));
        return false;
    }

    // Each file is replaced atomically; a failed write must not send a stale
    // or missing image to the gateway, so the update does not go on.
    QString error;
    if (!compiler::writeBankFiles(m_ws.projectFolder, compilation, &error)) {
        m_prompter.error(error);
        return false;
    }
    return true;
}
