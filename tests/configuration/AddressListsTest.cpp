/*
 * Checks the address list helpers, which turn COBS, LCC, transponder and device numbers into
 * "ccc/l/ttt/ddd" entries and build a pick list for each level from the site that AddressSite
 * loads. Each list holds its entries in loading order, the selected index and whether it is
 * enabled. deviceInformation reads an entry back into the shown fields, and deviceAddressOf reads
 * it back into a device number.
 */
#include "configuration/AddressLists.h"
#include "support/AddressSite.h"

#include <gtest/gtest.h>

using namespace AddressLists;

TEST(AddressLists, EntriesFillTheGroupsBelowWithZeros)
{
    // Groups are written in octal, three digits wide, with zeros for the lower groups left out. So
    // 010 stays "010" and 0377 (255) becomes "377".
    EXPECT_EQ(cobsEntry(1), "001/0/000/000");
    EXPECT_EQ(lccEntry(1, 3), "001/3/000/000");
    EXPECT_EQ(transponderEntry(1, 3, 010), "001/3/010/000");
    EXPECT_EQ(deviceEntry(077, 7, 0377, 0376), "077/7/377/376");
}

TEST(AddressLists, SiteListsKeepTheLoadingOrder)
{
    AddressSite site;
    ASSERT_TRUE(site.loaded);
    const COBS *cobs = COBS::getInstance();

    // LCC 3 comes second in loading order, so selected is 1. An LCC that is not there falls back
    // to index 0, not -1.
    const EntryList lccs = lccEntries(cobs, 1, 3);
    EXPECT_EQ(lccs.entries, (std::vector<std::string>{"001/2/000/000", "001/3/000/000"}));
    EXPECT_EQ(lccs.selected, 1);
    EXPECT_TRUE(lccs.enabled);
    EXPECT_EQ(lccEntries(cobs, 1, 5).selected, 0) << "an unknown LCC selects the first";

    // The transponders are listed 020 before 010, as they were loaded. None is preselected, which
    // gives -1.
    const EntryList tprs = transponderEntries(cobs, 1, 3);
    EXPECT_EQ(tprs.entries, (std::vector<std::string>{"001/3/020/000", "001/3/010/000"}));
    EXPECT_EQ(tprs.selected, -1);
    EXPECT_TRUE(tprs.enabled);
    EXPECT_FALSE(transponderEntries(cobs, 1, 4).enabled);
}

TEST(AddressLists, DeviceListOffersConfiguredLiveDevicesAndSelectAll)
{
    AddressSite site;
    const COBS *cobs = COBS::getInstance();
    const std::vector<std::string> devices = {"001/3/010/005", "001/3/010/012", "001/3/010/014",
                                              "001/3/010/024"};

    struct Case {
        int cobs, lcc, transponder, preselect;
        std::vector<std::string> entries;
        int selected;
        bool enabled;
    };
    std::vector<std::string> withAll = devices;
    withAll.push_back(selectAll);
    // Preselect 12 is octal 014, the third entry, so index 2. A preselect of 0 matches nothing and
    // selects the first entry. 255 appends selectAll and selects it at index 4.
    const Case cases[] = {
        {1, 3, 010, 0, devices, 0, true},        {1, 3, 010, 12, devices, 2, true},
        {1, 3, 010, 255, withAll, 4, true},      {2, 3, 010, 0, {}, -1, false}, // another COBS
        {1, 4, 010, 0, {}, -1, false},                                          // no such LCC
        {1, 3, 030, 0, {}, -1, false},                                          // no such transponder
        {1, 3, 020, 255, {selectAll}, 0, false},
    };
    // Transponder 020 has no devices, so it offers selectAll alone, selected but disabled. Places
    // that cannot be reached give an empty, disabled list with -1.
    for (const Case &c : cases) {
        const EntryList list = deviceEntries(cobs, c.cobs, c.lcc, c.transponder, c.preselect);
        EXPECT_EQ(list.entries, c.entries) << c.cobs << " " << c.lcc << " " << c.transponder;
        EXPECT_EQ(list.selected, c.selected) << c.preselect;
        EXPECT_EQ(list.enabled, c.enabled) << c.transponder;
    }
}

TEST(AddressLists, DeviceInformationLooksTheEntryUp)
{
    AddressSite site;
    const COBS *cobs = COBS::getInstance();
    DeviceInformation shown = deviceInformation(cobs, true, "001/3/010/012");
    EXPECT_EQ(shown.type, "EMI442");
    EXPECT_FALSE(shown.typeUnknown);
    EXPECT_EQ(shown.electronicAddress, "001/3/010/012");
    EXPECT_EQ(shown.geographicAddress, "M1/1000A");
    EXPECT_EQ(shown.serialNumber, "SN10");

    // A type the catalogue does not know is still shown as written; it is only flagged.
    shown = deviceInformation(cobs, true, "001/3/010/024");
    EXPECT_EQ(shown.type, "EMI999");
    EXPECT_TRUE(shown.typeUnknown);

    for (const char *entry : {selectAll, "001/3/010/077", "001/1/010/012"}) {
        shown = deviceInformation(cobs, true, entry);
        EXPECT_EQ(shown.type, "UNKNOWN") << entry;
        EXPECT_TRUE(shown.typeUnknown);
        EXPECT_EQ(shown.electronicAddress, entry);
        EXPECT_EQ(shown.geographicAddress, "NOT SPECIFIED");
        EXPECT_EQ(shown.serialNumber, "NOT SPECIFIED");
    }
    // With false as the second argument, even the electronic address reads UNKNOWN.
    shown = deviceInformation(cobs, false, "001/3/010/012");
    EXPECT_EQ(shown.electronicAddress, "UNKNOWN");
    EXPECT_EQ(shown.type, "UNKNOWN");

    // The device group is read back as octal, so 014 gives 12. selectAll and an empty entry both
    // give 255.
    EXPECT_EQ(deviceAddressOf("001/3/010/014"), 12);
    EXPECT_EQ(deviceAddressOf(selectAll), 255);
    EXPECT_EQ(deviceAddressOf(""), 255);
}
