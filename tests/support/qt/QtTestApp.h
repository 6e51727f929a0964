#pragma once
#include <QApplication>
#include <QByteArray>

// One QApplication per test program, made on first use. Windows and pictures are drawn on the
// offscreen platform unless the caller chose another one.
inline QApplication &qtTestApp() {
    static int argc = 1;
    static char name[] = "quarnel-test";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    // Never destroyed: at exit Qt's registry of input devices (made by the first key event) may be
    // gone before a static application, whose destructor would then crash deleting the keyboard.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
