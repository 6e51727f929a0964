#pragma once
#include "support/qt/InputDeviceCleanup.h"

#include <QApplication>
#include <QByteArray>
#include <QInputDevice>

// One QApplication per test program, made on first use. Windows and pictures are drawn on the
// offscreen platform unless the caller chose another one.
inline QApplication &qtTestApp() {
    static int argc = 1;
    static char name[] = "quarnel-test";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    // The registry of input devices is made before the application so that it outlives it: the
    // keyboard that a test's first key event makes leaves it when the application goes at exit.
    (void)QInputDevice::devices();
    static QApplication app(argc, argv);
    return app;
}
