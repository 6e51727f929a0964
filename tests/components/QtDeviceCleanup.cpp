// QTest's mouse events make Qt create a primary pointing device owned by the application; the
// program's one QApplication is a static that outlives Qt's own device registry, so the device is
// freed here, while the registry still exists, instead of at exit.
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

const auto *const cleanup = ::testing::AddGlobalTestEnvironment(new PointingDeviceCleanup);

} // namespace
