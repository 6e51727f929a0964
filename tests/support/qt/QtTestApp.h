#pragma once
#include "widgets/Fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

// One QApplication per test program, made on first use and ended when the test run ends, still
// inside main. Qt keeps its font database, input device registry and the like in statics that go
// at exit, after main; an application that lived until then would reach into them as it ends.
// Windows and pictures are drawn on the offscreen platform unless the caller chose another one,
// in the face the program uses.
namespace qttestapp {

inline QApplication *&application()
{
    static QApplication *app = nullptr;
    return app;
}

// Ends the application after the last test (and after every repeat of the run).
class End : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramEnd(const ::testing::UnitTest &) override
    {
        delete application();
        application() = nullptr;
    }
};

inline const bool endRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new End);
    return true;
}();

} // namespace qttestapp

inline QApplication &qtTestApp()
{
    QApplication *&app = qttestapp::application();
    if (!app) {
        static int argc = 1;
        static char name[] = "quarnel-test";
        static char *argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        app = new QApplication(argc, argv);
        fonts::useDesignFace();
    }
    return *app;
}
