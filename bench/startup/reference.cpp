// The start-up reference: a bare Qt window holding one table of 500 rows and
// 9 columns, built with the same Qt as tessel. bench/startup.sh times its
// start -> window mapped against tessel's.
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTableWidget table(500, 9);
    for (int row = 0; row < 500; ++row)
        for (int column = 0; column < 9; ++column)
            table.setItem(row, column, new QTableWidgetItem(QString::number(row * 9 + column)));
    table.resize(694, 640);
    table.show();
    return app.exec();
}
