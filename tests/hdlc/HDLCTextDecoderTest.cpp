/*
 * Renders whole HDLC messages as readable text and compares them with golden texts. A fake site
 * lookup knows one transponder and two devices, so the decoder can name them. If the lookup is
 * missing or the transponder is unknown, each device shows as UNKNOWN, and its readings are
 * printed under every device kind it could be. The CI and character name tables are checked on
 * their own.
 */
#include "comms/codec/HDLCTextDecoder.h"
#include "comms/codec/HDLCDecoder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Transponder 5 of LCC 2 with an EMI at address 1 and an EMS at address 2.
class FakeSite : public HDLCSiteLookup {
public:
    // Only transponder 5 of LCC 2 exists, so messages led by 6 fall outside the site.
    bool hasTransponder(uint8_t lcc, uint8_t transponder) const override
    {
        return lcc == 2 && transponder == 5;
    }
    // A default Device is returned for anything unmatched, and the decoder prints that as UNKNOWN.
    Device findDevice(uint8_t lcc, uint8_t transponder, uint8_t address) const override
    {
        Device device;
        if (!hasTransponder(lcc, transponder))
            return device;
        if (address == 1)
            device = {"EMI442", emiKind};
        else if (address == 2)
            device = {"EMS2x16", emsKind};
        return device;
    }
};

// known decides whether the decoder gets the site at all; with a null lookup every device is
// treated as unknown.
std::string text(const ByteSequence &message, bool known)
{
    // One lookup is shared by every call, since it holds no state.
    static const FakeSite site;
    const HDLCDecoder decoder(message);
    return HDLCTextDecoder(&decoder, known ? &site : nullptr).getText();
}

// name labels a failing case, known selects the fake site, and text is the exact expected output.
struct Golden {
    const char *name;
    ByteSequence message;
    bool known;
    std::string text;
};

void check(const std::vector<Golden> &goldens)
{
    // The case name is streamed after the check so a failure says which golden broke.
    for (const Golden &g : goldens)
        EXPECT_EQ(text(g.message, g.known), g.text) << g.name;
}

} // namespace

TEST(HDLCTextDecoder, FixedAndTimeTexts)
{
    // Minutes and seconds print with two digits, and hour 24 is refused. The incomplete and
    // illegal codes give an empty string rather than an error text.
    check({
        {"update time", {255, 2, 0x10, 14, 3, 7}, false, "\r\nHour: 14\r\nMinute: 03\r\nSec: 07\r\n"},
        {"update time out of range", {255, 2, 0x10, 24, 0, 0}, false, "\r\nInvalid Update Time Command.\r\n"},
        {"request fault report", {5, 2, 0x1B}, true, "\r\nRequest a list of outstation faults\r\n"},
        {"station status request", {5, 2, 0x20}, true, "\r\nRequest Tranpsonder status\r\n"},
        {"reset", {5, 2, 0x36}, false, "\r\nConduct a software application reset\r\n"},
        {"dim", {255, 2, 0x47}, false, "\r\nDim the light output.\r\n"},
        {"bright", {255, 2, 0x48}, false, "\r\nBrighten the light output.\r\n"},
        {"an incomplete code", {5, 2, 0x44, 1, 2}, true, ""},
        {"an illegal code", {5, 2, 0x30}, true, ""},
    });
}

TEST(HDLCTextDecoder, PerDeviceReadingsWithAndWithoutTheTransponder)
{
    // Readings come in address-value pairs. A known device shows the reading of its kind, such as
    // SAC for the EMI or the test name for the EMS. An unmatched address such as 9 shows the raw
    // value in hex.
    check({
        {"test devices, known",
         {5, 2, 0x27, 1, 3, 2, 3, 9, 3},
         true,
         "\r\nSign Address: 01H (EMI442)\r\nSAC: 03\r\n"
         "\r\nSign Address: 02H (EMS2x16)\r\nTest: Increment Test 2\r\n"
         "\r\nSign Address: 09H (UNKNOWN)\r\nTest Data: 03H\r\n"},
        {"test devices, unknown",
         {6, 2, 0x27, 1, 7},
         true,
         "\r\nSign Address: 01H (UNKNOWN)\r\n\r\nEMI:\r\nSAC: 07\r\n\r\nEMS:\r\nTest: Invalid Test\r\n"},
        {"test results, unknown",
         {6, 2, 0x29, 1, 0x81, 1},
         false,
         "\r\nSign Address: 01H (UNKNOWN)\r\n\r\nEMI:\r\nSAC: 129\r\nTest Result: Failed\r\n\r\nEMS:\r\n"
         "Lantern: FAIL\r\nLuminance: OK\r\nTemperature: OK\r\nWatchdog: OK\r\nFibre Optics Matrix: OK\r\n"
         "Power: OK\r\nComms: OK\r\nHeater: FAULT\r\nTest Result: Failed\r\n"},
        {"set devices, known",
         {5, 2, 0x40, 1, 12, 2, 0x1A, 3, 0x7F},
         true,
         "\r\nSign Address: 01H (EMI442)\r\nSAC: 12\r\n\r\nSign Address: 02H (EMS2x16)\r\nStored Message "
         "Number: 1A\r\n"
         "\r\nSign Address: 03H (UNKNOWN)\r\nSet Data: 7FH\r\n"},
        {"device status, known",
         {5, 2, 0x46, 1, 0x10, 4, 3, 0x12, 0x34},
         true,
         "\r\nSign Address: 01H (EMI442)\r\nInvalid status data for EMI!\r\n"
         "\r\nSign Address: 03H (UNKNOWN)\r\nStatus Data: 12H\r\nStatus Reply: 34H\r\n"},
        {"device software reply",
         {5, 2, 0x25, 1, 0x21, 0x42},
         true,
         "\r\nSign Address: 01H (EMI442)\r\nSoftware Modification: 21H\r\nStores Type No: 42H\r\n"},
        {"all devices", {5, 2, 0x43, 255, 1, 2}, true, "\r\nSign Address: FFH (ALL)\r\n"},
        {"address list",
         {5, 2, 0x23, 1, 4},
         true,
         "\r\nSign Address: 01H (EMI442)\r\n\r\nSign Address: 04H (UNKNOWN)\r\n"},
    });
}

TEST(HDLCTextDecoder, FaultReportNamesEachEntrysDevice)
{
    // Each fault entry takes five bytes, and the last byte decides the flag: 0xFF prints fault and
    // 0x00 prints clear. The expected text is built from the decoder's own helpers, so only the
    // layout and device naming are checked here.
    const std::string expected =
        "\r\nDevice Type: " + HDLCDecoder::getSubsystemName(1) +
        "Device Address: 01H (EMI442)\r\nFault Type: " + HDLCDecoder::getFaultTypeName(3) +
        HDLCDecoder::getFaultDataText(7, false, true) + "Clear/Fault: fault\r\n" +
        "\r\nDevice Type: " + HDLCDecoder::getSubsystemName(1) +
        "Device Address: 08H (UNKNOWN)\r\nFault Type: " + HDLCDecoder::getFaultTypeName(12) +
        HDLCDecoder::getFaultDataText(2, true, false) + "Clear/Fault: clear\r\n";
    EXPECT_EQ(text({5, 2, 0x1D, 1, 1, 3, 7, 0xFF, 1, 8, 12, 2, 0x00}, true), expected);
    // A fault report with no entries prints No Fault.
    EXPECT_EQ(text({5, 2, 0x1D}, true), "\r\nNo Fault\r\n");
}

TEST(HDLCTextDecoder, SiteDataDeviceDataAndReject)
{
    check({
        {"site data received", {5, 2, 0x39}, false, "\r\nSite Data has been received.\r\n"},
        {"site data of no known header",
         {5, 2, 0x39, 0x33, 0x01, 0x12, 0x34},
         false,
         "\r\nHeader: Invalid\r\n\r\nCRC: 1234H\r\n"},
        {"site data blocks",
         {5, 2, 0x39, 0x10, 1, 5, 0x1F, 7, 0x1E, 0, 0x21, 0x03, 0x40, 2, 0x0A, 0x0B, 0xAB, 0xCD},
         false,
         "\r\nHeader: A (10)\r\nNo of Aspects: 1\r\nAspect SAC\tDrive Code\tAdaption "
         "SAC\r\n05\t\t1FH\t\t07\r\n"
         "\r\nHeader: B (1E)\r\nNo of Entries: 0\r\nSAC\tPrevious SAC\r\n33\t\t03\r\n"
         "\r\nHeader: D_MSS (40)\r\nNo. of Non-Signal Devices: 2\r\nElec Address:\r\n0AH\r\n0BH\r\n"
         "\r\nCRC: ABCDH\r\n"},
        {"device data without text",
         {5, 2, 0x4A, 0x21, 0x80, 0x00},
         false,
         "\r\nSign Address: 21H (UNKNOWN)\r\n\r\nEMS:\r\n\r\nDevice Data: N/A\r\nCRC: 0000H\r\n"},
        {"device data",
         {5, 2, 0x4A, 0x02, 'a', ' ', 0x83, 0x0D, 0x81, 0x23},
         true,
         "\r\nSign Address: 02H (EMS2x16)\r\n\r\nDevice Data:\r\n0x61 (Latin small letter A)\r\n0x20 (Space)"
         "\r\n0x83 (Triangle)\r\n0x0D (#0D)\r\nCRC: 0123H\r\n"},
        {"reject of two kinds",
         {5, 2, 0x3F, 5, 2, 0, 1, 0x27, 0x30, 0x11, 0x40, 0xAA},
         true,
         "\r\nDestination Address: 05H\r\nSource Address: 02H\r\nPSN: 0\r\nMSN: 1\r\nRejected CI: 27H (Test "
         "Devices "
         "Complete)\r\n\r\nError Description:\r\nInvalid CI! -  Unknown CI!\r\nIncorrect CI 40H (Set Devices "
         "Complete)!\r\nData Error:\r\n40 AA No Motorway Device Response:\r\n40 AA "},
        {"reject too short", {5, 2, 0x3F, 5, 2}, true, "\r\nInvalid Message Reject\r\n"},
    });
}

TEST(HDLCTextDecoder, StationStatusInItsOrder)
{
    // The first two data bytes form the CRC 1234H. The eight 0x00-count pairs give the poll and
    // retry counts for links 0 to 3.
    ByteSequence message = {5, 2, 0x21, 0x12, 0x34, 0x13, 0x00, 0x45};
    for (uint8_t count = 1; count <= 8; ++count)
        message.insert(message.end(), {0x00, count});
    message.insert(message.end(), {0x21, 0x42, 0x00, 0x00, 0xBE, 0xEF});
    // The message is cut or padded to the exact status length. Only the text up to Engineer Code
    // is compared.
    message.resize(HDLCDecoder::stationStatusLength);
    const std::string expected =
        "\r\nCRC: 1234H\r\nProgram CRC: Complete in last 60 sec.\tPassed\r\nOS Site Data CRC: Computed when "
        "device in "
        "normal op mode.\tWas not completed in last 60 sec.\tFailed\r\n\r\nLink 0 Retries Threshold: "
        "Exceeded\r\n"
        "Link 1 Retries Threshold: OK\r\nLink 2 Retries Threshold: OK\r\nLink 3 Retries Threshold: OK\r\n"
        "\r\nStatus Register: Incomplete\r\nStatus Poll: Complete in last 30 sec\r\nWatch Dog: Failed\r\n"
        "Faults in Register: None\r\nReceived Poll in last 30 sec: No\r\nDim/Bright: Bright\r\n"
        "\r\nLink0:\tPoll: 1\tRetries: 2\r\nLink1:\tPoll: 3\tRetries: 4\r\nLink2:\tPoll: 5\tRetries: 6\r\n"
        "Link3:\tPoll: 7\tRetries: 8\r\n\r\nMofication No: 21H\r\nStore Code: 42H\r\nEngineer Code: ";
    const std::string got = text(message, true);
    EXPECT_EQ(got.substr(0, expected.size()), expected);
    // A station status shorter than its length gives no text.
    EXPECT_EQ(text({5, 2, 0x21, 0x12}, true), "");
}

TEST(HDLCTextDecoder, NameTables)
{
    EXPECT_EQ(HDLCTextDecoder::getCiName(0x10), "Upate Time");
    EXPECT_EQ(HDLCTextDecoder::getCiName(0x2A), "Test Results Complete");
    // CI values missing from the table are named Illegal CI.
    EXPECT_EQ(HDLCTextDecoder::getCiName(0x30), "Illegal CI");
    EXPECT_EQ(HDLCTextDecoder::getCharacterName('0'), "Digit zero");
    EXPECT_EQ(HDLCTextDecoder::getCharacterName('Z'), "Latin capital letter Z");
    EXPECT_EQ(HDLCTextDecoder::getCharacterName(0x5C), "Reverse solidus (backslash)");
    EXPECT_EQ(HDLCTextDecoder::getCharacterName(0x7E), "Over line");
    // Characters without a name print as # and their two hex digits. 0x23 is named Pound sign, not
    // number sign.
    EXPECT_EQ(HDLCTextDecoder::getCharacterName(0x7F), "#7F");
    EXPECT_EQ(HDLCTextDecoder::getCharacterName(0x84), "#84");
    EXPECT_EQ(HDLCTextDecoder::getCharacterName(0x23), "Pound sign");
}
