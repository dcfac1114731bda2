// Step 9 of the main window: the SNMP MIB, the EDS file and the
// configuration of Prometheus' SNMP exporter.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/Prompter.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/Mib.h"
#include "core/devfiles/PrometheusExport.h"

#include "core/lang/TableText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The save dialog of step 9, opened in the project folder with the
// project's name offered. A name typed without extension gets `suffix`. The
// overwrite question is the caller's. Returns the chosen path, or an empty
// text when the user cancelled.
QString askSavePath(QWidget *parent, const QString &folder, const QString &name, const QString &filter,
                    const QString &suffix)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(suffix);
    if (!name.isEmpty())
        dialog.selectFile(name + QLatin1Char('.') + suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

} // namespace

void MainWindow::runMibExport()
{
    QString path;
    if (devfiles::Build_MIB(m_ws.files.snmpTrap, m_ws.strings, m_prompter, [this, &path] {
            path = askSavePath(this, m_ws.projectFolder, m_ws.projectName,
                               QStringLiteral("Management Information Base (*.mib)"), QStringLiteral("mib"));
            return path;
        }))
        m_prompter.information(TableText{Str::FileWritten, {QDir::toNativeSeparators(path)}}.in(m_ws.strings));
}

void MainWindow::Build_EDS_File()
{
    const QString path = askSavePath(this, m_ws.projectFolder, m_ws.projectName,
                                     QStringLiteral("Electronic Data Sheet (*.eds)"), QStringLiteral("eds"));
    if (path.isEmpty())
        return;
    QString error;
    if (!devfiles::writeEdsFile(m_ws.projectFolder, path, &error))
        m_prompter.error(error);
    else
        m_prompter.information(TableText{Str::FileWritten, {QDir::toNativeSeparators(path)}}.in(m_ws.strings));
}

void MainWindow::runPrometheusExport()
{
    const QString path = askSavePath(this, m_ws.projectFolder, m_ws.projectName + QStringLiteral("-snmp"),
                                     m_ws.str(Str::PrometheusFilter), QStringLiteral("yml"));
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !m_prompter.askYesNo(m_ws.str(Str::OverwriteFileQuestion)))
        return;
    devfiles::ExporterOptions options;
    options.projectName = m_ws.projectName;
    devfiles::ExporterConfig config;
    QString error;
    if (!devfiles::writeExporterFiles(m_ws.projectFolder, path, QString(), options, &config, &error)) {
        m_prompter.error(error);
        return;
    }
    QString said = TableText{Str::FileWritten, {QDir::toNativeSeparators(path)}}.in(m_ws.strings);
    if (config.holdsPassPhrases())
        said += QLatin1Char('\n') + m_ws.str(Str::PrometheusPassPhrasesWritten);
    m_prompter.information(said);
}
