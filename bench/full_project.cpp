// Writes the benchmarks' full project (every table full, see FullProject.h)
// into a folder, for timing the command line on it (bench/cli.sh).
//   full_project OUT_DIR
#include "FullProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: full_project OUT_DIR\n", stderr);
        return 2;
    }
    const FullProject project;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    for (const QString &name : QDir(project.path()).entryList(QDir::Files)) {
        QFile::remove(out.filePath(name));
        if (!QFile::copy(QDir(project.path()).filePath(name), out.filePath(name))) {
            std::fprintf(stderr, "full_project: cannot write %s\n", qPrintable(out.filePath(name)));
            return 1;
        }
    }
    return 0;
}
