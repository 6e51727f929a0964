/*
 * Checks AspectDeviceLocation, which records where in the COBS site model a device is registered
 * and finds it again through the site rather than through a stored pointer. The fixture makes
 * EMI94xx devices with DeviceFactory on transponders that it adds to the site singleton when they
 * are missing. A location can then be checked after its device is replaced, after the site is
 * destroyed, and for a device on a transponder outside the site.
 */
#include "SiteFixture.h"

#include "configuration/AspectDeviceLocation.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"

namespace {

class AspectDeviceLocationTest : public SiteTest {
protected:
    static DynamicSign *make(Transponder &transponder, uint8_t address, const std::string &name = {})
    {
        DeviceFactory::Entry entry;
        entry.type = DeviceFactory::DeviceType::EMI94xx;
        entry.mnemonic = "EMI94xx";
        entry.address = address;
        entry.name = name;
        return DeviceFactory::create(transponder, entry);
    }
    // Adds the LCC and the transponder only when they are missing, so repeated calls hand back the
    // same transponder.
    static std::shared_ptr<Transponder> transponder(int lcc, uint8_t address)
    {
        COBS *site = COBS::getInstance();
        if (!site->getLCC(lcc))
            site->addLCC(lcc, "UNKNOWN");
        if (!site->getLCC(lcc)->getTransponder(address))
            site->getLCC(lcc)->addTransponder(address, "UNKNOWN");
        return site->getLCC(lcc)->getTransponder(address);
    }
};

} // namespace

TEST_F(AspectDeviceLocationTest, ADeviceIsFoundAgainWhereItWasRegistered)
{
    DynamicSign *serial = make(*transponder(0, 0), 14);
    // Address 0 with a name is the IP form, where the device is registered by name.
    DynamicSign *ip = make(*transponder(0, 0), 0, "127.0.0.1:4001");
    DynamicSign *lcc = make(*transponder(3, 010), 14);
    for (DynamicSign *device : {serial, ip, lcc}) {
        const AspectDeviceLocation location = AspectDeviceLocation::of(device);
        EXPECT_TRUE(location.isKnown());
        EXPECT_EQ(location.find(), device);
    }
    EXPECT_FALSE(AspectDeviceLocation::of(nullptr).isKnown());
    EXPECT_EQ(AspectDeviceLocation().find(), nullptr);
}

TEST_F(AspectDeviceLocationTest, AReplacedOrVanishedDeviceIsNeverReachedThroughTheOldPointer)
{
    const AspectDeviceLocation location = AspectDeviceLocation::of(make(*transponder(0, 0), 14));
    // A second device at the same address takes over that place, so find returns it and not the
    // first one.
    DynamicSign *replacement = make(*transponder(0, 0), 14);
    EXPECT_EQ(location.find(), replacement) << "the device now registered there";

    // A new configuration drops the site with its devices.
    COBS::destroyInstance();
    EXPECT_EQ(location.find(), nullptr);

    // A device that the site model does not hold has no place.
    Transponder loose(0, "UNKNOWN");
    EXPECT_FALSE(AspectDeviceLocation::of(make(loose, 5)).isKnown());
}
