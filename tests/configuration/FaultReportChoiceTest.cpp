/*
 * Checks the fault-report choice helpers against the address site fixture. It covers the device
 * and fault type lists offered, the devices of one type found under a transponder path, their sign
 * types and aspects, and how a chosen device, fault and aspect become the numeric values of a
 * request. select() takes the texts that the earlier helpers return, so the tests follow that
 * chain from lists to request values.
 */
#include "configuration/FaultReportChoice.h"
#include "support/AddressSite.h"

#include <gtest/gtest.h>

using namespace FaultReportChoice;

TEST(FaultReportChoice, OffersTheFaultTypesOfEachDeviceType)
{
    EXPECT_EQ(deviceTypes(), (std::vector<std::string>{"MS", "Signal Driver"}));
    EXPECT_EQ(faultTypes("MS"), (std::vector<std::string>{"Unobtainable"}));
    EXPECT_EQ(
        faultTypes("Signal Driver"),
        (std::vector<std::string>{"Unobtainable", "Aspect Failed", "Dimmer Failed", "Amber Flasher Failed",
                                  "Aspect Undefined", "Red Flasher Failed", "Single Lampe Failure"}));
    // A device type that is not in the list gets the single placeholder N/A rather than an empty
    // list.
    EXPECT_EQ(faultTypes("other"), (std::vector<std::string>{"N/A"}));
}

TEST(FaultReportChoice, ListsEachKindOfDeviceWithItsType)
{
    AddressSite site;
    ASSERT_TRUE(site.loaded);
    // 010 is an octal literal (8), which matches the third field of the entries, since entry paths
    // are written in octal.
    const auto emis = listDevices(COBS::getInstance(), 3, 010, "Signal Driver");
    ASSERT_EQ(emis.size(), 3u);
    EXPECT_EQ(emis[0].entry, "001/3/010/012");
    EXPECT_EQ(emis[0].signType, "EMI442");
    EXPECT_EQ(emis[1].signType, "EMI443");
    EXPECT_EQ(emis[2].address, 20);
    const auto ems = listDevices(COBS::getInstance(), 3, 010, "MS");
    ASSERT_EQ(ems.size(), 1u);
    EXPECT_EQ(ems[0].entry, "001/3/010/005");
    // A transponder number or LCC number with no such devices yields an empty list, not an error.
    EXPECT_TRUE(listDevices(COBS::getInstance(), 3, 020, "Signal Driver").empty());
    EXPECT_TRUE(listDevices(COBS::getInstance(), 6, 010, "Signal Driver").empty());

    EXPECT_EQ(signTypeOf(COBS::getInstance(), 3, 010, "Signal Driver", "001/3/010/012"), "EMI442");
    // An entry that exists but is not of the asked device type gives Unknown, as noDevice does.
    EXPECT_EQ(signTypeOf(COBS::getInstance(), 3, 010, "Signal Driver", "001/3/010/005"), "Unknown");
    EXPECT_EQ(signTypeOf(COBS::getInstance(), 3, 010, "MS", "001/3/010/005"), "EMS2x16");
    EXPECT_EQ(signTypeOf(COBS::getInstance(), 3, 010, "Signal Driver", noDevice), "Unknown");

    EXPECT_EQ(listAspects("EMI442"), (std::vector<std::string>{"OFF", "REDX", "AMB", "50", "HSD", "FAR"}));
    EXPECT_EQ(listAspects("EMI443"), (std::vector<std::string>{"OFF", "50"}));
    // A sign type with no aspects, such as the MS sign type here, yields an empty list.
    EXPECT_TRUE(listAspects("EMS2x16").empty());
}

TEST(FaultReportChoice, SelectionGivesTheRequestValues)
{
    AddressSite site;
    struct Case {
        const char *deviceType, *address, *faultType, *faultData, *signType;
        Selection expected;
    };
    // Expected fields are deviceType, deviceAddress, faultType, faultData and complete.
    // deviceAddress is the last path field read as octal, so 012 gives 10 and 014 gives 12. The
    // placeholder path still sets the device and fault types but leaves complete false.
    const Case cases[] = {
        {"Signal Driver", "001/3/010/012", "Single Lampe Failure", "0x00", "EMI442", {3, 10, 13, 0, true}},
        {"Signal Driver", "001/3/010/012", "Aspect Failed", "50", "EMI442", {3, 10, 3, 10, true}},
        {"Signal Driver", "001/3/010/012", "Aspect Failed", "HSD", "EMI442", {3, 10, 3, 4, true}},
        // No drive code of that type for the aspect.
        {"Signal Driver", "001/3/010/014", "Aspect Failed", "HSD", "EMI443", {3, 12, 3, 0, true}},
        {"Signal Driver", "001/3/010/012", "Dimmer Failed", "50", "EMI442", {3, 10, 4, 0, true}},
        {"MS", "001/3/010/005", "Unobtainable", "0x00", "EMS2x16", {64, 5, 1, 0, true}},
        {"other", "N/A", "N/A", "0x00", "Unknown", {0, 0, 0, 0, false}},
        // The placeholder of a transponder without such devices names nothing to clear.
        {"Signal Driver", "000/0/000/000", "Unobtainable", "0x00", "Unknown", {3, 0, 1, 0, false}},
        {"MS", "000/0/000/000", "Unobtainable", "0x00", "Unknown", {64, 0, 1, 0, false}},
    };
    for (const Case &c : cases) {
        // In these cases faultData is nonzero only for Aspect Failed, where the aspect text is
        // looked up for the sign type: 50 on EMI442 gives 10 and HSD gives 4.
        const Selection s = select(c.deviceType, c.address, c.faultType, c.faultData, c.signType);
        EXPECT_EQ(s.deviceType, c.expected.deviceType) << c.address << " " << c.faultType;
        EXPECT_EQ(s.deviceAddress, c.expected.deviceAddress) << c.address;
        EXPECT_EQ(s.faultType, c.expected.faultType) << c.faultType;
        EXPECT_EQ(s.faultData, c.expected.faultData) << c.faultData;
        EXPECT_EQ(s.complete, c.expected.complete) << c.address << " " << c.faultType;
    }
}
