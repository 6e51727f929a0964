#pragma once
#include "support/qt/LayoutCheck.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// Pictures of windows and signs in their main states, written into the build folder's gallery/
// so that anyone can look at them without a display.
inline QString galleryPath(const QString &name)
{
    QDir dir(QStringLiteral(QUARNEL_GALLERY_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name + QStringLiteral(".png"));
}

inline bool saveToGallery(const QImage &image, const QString &name)
{
    return image.save(galleryPath(name));
}

// A window must fit its texts: every caption, value and heading whole, no control outside its
// parent or on top of another (support/qt/LayoutCheck.h). Each fault fails the test.
inline void expectFits(QWidget &widget, const QString &name)
{
    for (const QString &fault : layoutCheck::faults(widget))
        ADD_FAILURE() << "clipped in " << name.toStdString() << ": " << fault.toStdString();
}

// A window is shot as the user sees it, and must fit its texts.
inline bool saveToGallery(QWidget &widget, const QString &name)
{
    const bool saved = saveToGallery(widget.grab().toImage(), name);
    expectFits(widget, name);
    return saved;
}
