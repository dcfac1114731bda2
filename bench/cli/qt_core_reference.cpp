// The floor under any Qt command-line program: load Qt Core, make the
// application object, end. bench/cli.sh times it beside tessel-cli.
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return 0;
}
