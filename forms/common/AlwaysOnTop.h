#pragma once

class QAction;
class QMenu;
class QWidget;

// The "&Always On Top" item of a tool window. There is no window system menu here, so the item is a
// checkable action in the window's own context menu (or in the menu given). It starts checked when
// the window stays on top; choosing it switches the window between staying on top and normal.
QAction *addAlwaysOnTopItem(QWidget *window, QMenu *menu = nullptr);
