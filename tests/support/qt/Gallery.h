#pragma once
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Pictures of windows and signs in their main states, written into the build folder's gallery/
// so that anyone can look at them without a display.
inline QString galleryPath(const QString &name) {
    QDir dir(QStringLiteral(QUARNEL_GALLERY_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name + QStringLiteral(".png"));
}

inline bool saveToGallery(const QImage &image, const QString &name) { return image.save(galleryPath(name)); }

inline bool saveToGallery(QWidget &widget, const QString &name) { return saveToGallery(widget.grab().toImage(), name); }
