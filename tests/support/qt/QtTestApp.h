#pragma once
#include "support/qt/InputDeviceCleanup.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputDevice>

#include <cstdlib>

// One QApplication per test program, made on first use. Windows and pictures are drawn on the
// offscreen platform unless the caller chose another one, in the face the program uses.
inline QApplication &qtTestApp()
{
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
    static const bool faces = [] {
        fonts::useDesignFace();
        // The application removes the faces it loaded when it ends, through the font cache, which
        // this static application outlives: they go at exit while the cache is still there.
        (void)QFontMetrics(QApplication::font()).height();
        std::atexit([] { QFontDatabase::removeAllApplicationFonts(); });
        return true;
    }();
    (void)faces;
    return app;
}
