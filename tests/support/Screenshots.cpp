// Renders every window of the configurator to PNG files, on any platform
// (use QT_QPA_PLATFORM=offscreen without a display):
//   screenshots OUTPUT_FOLDER
#include "app/MainWindow.h"
#include "app/Projects.h"
#include "common/BaseDialog.h"
#include "common/Prompter.h"
#include "update/BootTcpDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

void save(QWidget *w, const QString &folder, const QString &name)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    w->hide();
}

// Answers every echo request at once, so that the update dialog's later
// states can be shown without touching the network.
class AnsweringPinger : public IcmpPinger
{
public:
    bool open(quint32, QString *) override { return true; }
    bool send(const QByteArray &, QString *) override { return true; }
    Reply poll() override { return Reply::Answered; }
};

void saveUpdateStates(TFBootTCP *d, const QString &out)
{
    d->setPingerFactory([] { return std::make_unique<AnsweringPinger>(); });
    d->show();
    QApplication::processEvents();
    d->findChild<QPushButton *>(QStringLiteral("Btn_Ping"))->click();
    QApplication::processEvents();
    d->grab().save(QDir(out).filePath(QStringLiteral("TFBootTCP_found.png")));
    d->findChild<QPushButton *>(QStringLiteral("Btn_Next"))->click();
    save(d, out, QStringLiteral("TFBootTCP_options"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(BaseDialog::defaultFont());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);

    QTemporaryDir programFolder;
    ScriptedPrompter prompter;
    MainWindow window(prompter, programFolder.path());
    save(&window, out, QStringLiteral("main_no_project"));

    projects::create(window.workspace(), QStringLiteral("Demo"));
    window.showProjectLines();
    save(&window, out, QStringLiteral("main_with_project"));

    const QList<QDialog *> dialogs = window.findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
    for (QDialog *d : dialogs) {
        const QString name = QString::fromLatin1(d->metaObject()->className());
        save(d, out, name);
    }
    if (auto *update = window.findChild<TFBootTCP *>())
        saveUpdateStates(update, out);
    return 0;
}
