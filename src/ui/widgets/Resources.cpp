// The pictures are compiled into the window library, which is static: their
// registration must be pulled in explicitly.
#include "ui/widgets/Resources.h"

#include <QImageReader>

// Q_INIT_RESOURCE is called from this file-scope function and not inside the resources namespace,
// because the macro declares the registration function in the global namespace and cannot do that
// from within another namespace.
static void initTesselResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace resources {

namespace {

QString twiceSizePath(const QString &path)
{
    QString twice = path;
    return twice.insert(twice.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
}

QPixmap readPng(const QString &path, qreal ratio)
{
    ensureLoaded();
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

void ensureLoaded()
{
    // The registration runs at the first call only, so icon() and picture() can call this before
    // every read.
    static bool done = false;
    if (!done) {
        initTesselResources();
        done = true;
    }
}

QIcon icon(const QString &path)
{
    QIcon icon;
    // Both sizes are tried, and a missing one is skipped; when neither exists, the icon is empty.
    for (const QPixmap &p : {readPng(path, 1), readPng(twiceSizePath(path), 2)})
        if (!p.isNull())
            icon.addPixmap(p);
    return icon;
}

QPixmap picture(const QString &path, qreal ratio)
{
    // A ratio of 1.5 or more prefers the @2x file and falls back to the plain one when there is no
    // @2x file.
    if (ratio >= 1.5) {
        const QPixmap twice = readPng(twiceSizePath(path), 2);
        if (!twice.isNull())
            return twice;
    }
    return readPng(path, 1);
}

} // namespace resources
