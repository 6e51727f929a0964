/*
 * Adds a checkable "Always On Top" action, owned by the window, to the given menu or to the
 * window's own context menu, and flips the window's stays-on-top flag each time it is triggered.
 */
#include "forms/common/AlwaysOnTop.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

QAction *addAlwaysOnTopItem(QWidget *window, QMenu *menu)
{
    auto *item = new QAction(QStringLiteral("&Always On Top"), window);
    item->setCheckable(true);
    item->setChecked(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (menu) {
        menu->addSeparator();
        menu->addAction(item);
    } else {
        window->addAction(item);
        window->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    QObject::connect(item, &QAction::triggered, window, [window, item] {
        const bool onTop = !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        const bool shown = window->isVisible();
        // Changing window flags hides a window that is already visible, so it is shown again only
        // when it was visible before the change.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        item->setChecked(onTop);
        if (shown)
            window->show();
    });
    return item;
}
