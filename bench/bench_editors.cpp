// Opening each CANopen editor on the tables of a full project: the dialog
// is shown (it reads ParGen.xml and its table file and lays out the grids)
// and hidden again; and Open Configuration on 10,000 project folders. Runs on
// the offscreen platform.
#include "FullProject.h"
#include "core/project/Workspace.h"
#include "ui/canopen/NodeGuardDialog.h"
#include "ui/canopen/PdoDialog.h"
#include "ui/canopen/RestartDialog.h"
#include "ui/canopen/SdoClientDialog.h"
#include "ui/canopen/SdoServerDialog.h"
#include "core/base/Prompter.h"
#include "ui/project/OpenConfDialog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// An editor as the main window makes it: its file in the workspace's project.
template <class Editor>
std::unique_ptr<TableEditorDialog> editorOf(Workspace &ws, QString ProjectFiles::*file, Prompter &prompter)
{
    return std::make_unique<Editor>([&ws, file] { return ws.files.*file; }, ws.strings, prompter);
}

std::unique_ptr<TableEditorDialog> makeEditor(int which, Workspace &ws, Prompter &prompter)
{
    switch (which) {
    case 0:
        return editorOf<TFSet_SDO_Server_Access>(ws, &ProjectFiles::sdoServer, prompter);
    case 1:
        return editorOf<TFSet_SDO_Client_Access>(ws, &ProjectFiles::sdoClient, prompter);
    case 2:
        return editorOf<TFSet_PDO_Access>(ws, &ProjectFiles::pdo, prompter);
    case 3:
        return editorOf<TFNodeGuard>(ws, &ProjectFiles::nodeGuard, prompter);
    default:
        return editorOf<TFReStart_Devices>(ws, &ProjectFiles::restart, prompter);
    }
}

void BM_OpenEditor(benchmark::State &state)
{
    const FullProject project;
    Workspace ws;
    ws.projectFolder = project.path();
    ws.setFiles();
    ScriptedPrompter prompter;
    auto editor = makeEditor(int(state.range(0)), ws, prompter);
    for (auto _ : state) {
        editor->show();
        QApplication::processEvents();
        editor->hide();
    }
    // The full project holds more rows than some windows (the SDO server
    // editor shows 500 of its 512, the PDO editor 30 of 128): they name the
    // rows they leave out each time they are shown, as they should.
    std::string label = editor->table().schema().fileName.toStdString();
    if (!prompter.messages().isEmpty())
        label += " (" + std::to_string(prompter.messages().size()) + " notes of rows left out)";
    state.SetLabel(label);
}

void BM_ShowOpenConfiguration(benchmark::State &state)
{
    QTemporaryDir dir;
    Workspace ws;
    ws.setProgramFolder(dir.path());
    ws.createFolders();
    for (int i = 0; i < int(state.range(0)); ++i)
        QDir(ws.projectsFolder).mkdir(QStringLiteral("Project_%1").arg(i, 5, 10, QLatin1Char('0')));
    ScriptedPrompter prompter;
    TFOpenConf dialog(ws.projectsFolder, [&ws] { return ws.projectName; }, ws.strings, prompter);
    for (auto _ : state) {
        dialog.show();
        QApplication::processEvents();
        dialog.hide();
    }
}

} // namespace

BENCHMARK(BM_OpenEditor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowOpenConfiguration)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
