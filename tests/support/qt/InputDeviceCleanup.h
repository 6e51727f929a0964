#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputDevice>
#include <QPointingDevice>

// QTest's mouse and key events make Qt create a primary pointing device and a primary keyboard
// owned by the application; the program's one QApplication is a static that outlives Qt's own
// device registry, so both are freed at the end of the tests, while the registry still exists,
// instead of at exit.
class InputDeviceCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (!QCoreApplication::instance())
            return;
        delete QPointingDevice::primaryPointingDevice();
        delete QInputDevice::primaryKeyboard();
    }
};

inline const auto *const inputDeviceCleanup = ::testing::AddGlobalTestEnvironment(new InputDeviceCleanup);
