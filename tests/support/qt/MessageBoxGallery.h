#pragma once
#include "support/qt/Gallery.h"
#include "support/qt/ScriptedMessageBox.h"

#include "forms/common/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// A box the window showed, shown again as the program shows it and shot for the gallery, then
// closed.
inline void saveBoxToGallery(const ScriptedMessageBox::Shown &box, const QString &name)
{
    QtMessageBox real;
    bool shot = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        poll.stop();
        shot = saveToGallery(*shown, name);
        shown->accept();
    });
    poll.start(5);
    real.show(box.text, box.icon);
    EXPECT_TRUE(shot) << name.toStdString();
}
