#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace resources {
// Registers the compiled-in pictures (icons, logo, flags). Safe to call often.
void ensureLoaded();

// A compiled-in PNG picture (":/icons/new.png") and, beside it, the one at
// twice the size (":/icons/new@2x.png") for screens of twice the density.
// They are read as PNG straight away: asked to find the format itself, Qt
// would load every image format plugin it has (the SVG one among them)
// before it takes its own PNG reader.
QIcon icon(const QString &path);
// The picture of `path` for a device pixel ratio of `ratio` (the @2x one
// from 1.5 on); a null pixmap when there is none.
QPixmap picture(const QString &path, qreal ratio = 1);
} // namespace resources
