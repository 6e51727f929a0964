#pragma once
// Showing windows or QTest's mouse events make Qt create a primary pointing device owned by the
// application; the program's one QApplication is a static that outlives Qt's own device registry,
// so the device is freed at the end of the tests, while the registry still exists, instead of at
// exit. Include this header in one source file of a test program that needs it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointingDevice>

namespace {

class PointingDeviceCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (QCoreApplication::instance())
            delete QPointingDevice::primaryPointingDevice();
    }
};

const auto *const pointingDeviceCleanup = ::testing::AddGlobalTestEnvironment(new PointingDeviceCleanup);

} // namespace
