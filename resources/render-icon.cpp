// Build step: draws SVG pictures (the icons, the logo) into square PNG files.
// The windows show the PNGs, so the program needs no SVG renderer at run
// time; the package's icon theme takes the logo at its sizes.
//   render-icon OUT_DIR SVG_FILE:SIZE:NAME...   writes OUT_DIR/NAME.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    // The icons' text needs the font database, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: render-icon OUT_DIR SVG_FILE:SIZE:NAME...\n", stderr);
        return 2;
    }
    const QDir out(args[0]);
    QDir().mkpath(out.path());
    for (const QString &picture : args.mid(1)) {
        const QStringList parts = picture.split(QLatin1Char(':'));
        bool ok = false;
        const int size = parts.size() == 3 ? parts[1].toInt(&ok) : 0;
        if (!ok || size <= 0 || size > 1024 || parts[2].isEmpty()) {
            std::fprintf(stderr, "render-icon: %s is not SVG_FILE:SIZE:NAME\n", qPrintable(picture));
            return 2;
        }
        QSvgRenderer svg(parts[0]);
        if (!svg.isValid()) {
            std::fprintf(stderr, "render-icon: %s is not a readable SVG file\n", qPrintable(parts[0]));
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString path = out.filePath(parts[2] + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "render-icon: %s could not be written\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
