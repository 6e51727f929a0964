/*
 * Checks the text Nmcs2TextDecoder gives for serial frames and IP messages against golden strings.
 * Each test loads a temporary catalogue into the ConfigurationManager singleton; it holds one sign
 * type per family plus aspects, drive codes and SACs. Helpers wrap raw bytes in a DataPacket,
 * decode them with Rs485Decoder and describe them for a given sign type. A known type gives one
 * reading, and an uncatalogued type gives every family's reading under its own heading. Two-part
 * types pick the indicator or message-sign reading from the indicator address, and messages with
 * no reading or a malformed form give empty text.
 */
#include "comms/codec/Nmcs2TextDecoder.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A catalogue with one type of every family, the aspects SPEED50 (drive code 5) and LANECLOSED
// (drive code 7) of EMI442, and the intelligent-indicator SACs 4 (S50) and 7 (LC).
class TextCatalogue {
public:
    // Writes the catalogue into a temporary folder and loads it. EMI442 drive codes 0, 5 and 7
    // name BLANK, SPEED50 and LANECLOSED, so any other code reads UNKNOWN. Only SACs 4 and 7 have
    // combinations, so other SACs read UNDEFINED.
    TextCatalogue()
    {
        const auto file = m_folder.path() / "quarnel.csv";
        // Binary mode writes the \r\n line ends exactly as given.
        std::ofstream out(file, std::ios::binary);
        out << "MatrixIndicator, EMI442, 1, yes, yes, no, no\r\n"
               "MessageSign, EMS16, 3, 3, 16, yes, no, 2, no, no\r\n"
               "MessageSign, AMS, 4, 3, 16, no, no, 2, no, no\r\n"
               "MessageSign, MS4, 5, 3, 16, no, no, 2, no, no\r\n"
               "VariMsgSign, TR2095, 0, 6, yes, no, no, no\r\n"
               "VariMsgSign, VMS_MM, 1, 7, yes, no, no, no\r\n"
               "VariMsgSign, VMS_CIE, 2, 8, yes, no, no, no\r\n"
               "MS3, MS3A, 9, 3, 18, 16, 2, no\r\n"
               "MS4, MS4A, 10, 0, 0, yes, yes, 2, yes, yes, 1\r\n"
               "IntelligentIndicator, EMI94xx, 11, yes, yes, 30\r\n"
               "Aspect, BLANK, 0, blank.bmp\r\n"
               "Aspect, SPEED50, 4, s50.bmp\r\n"
               "Aspect, LANECLOSED, 7, lc.bmp\r\n"
               "AspectDriveCode, EMI442, BLANK, 0, no, no\r\n"
               "AspectDriveCode, EMI442, SPEED50, 5, no, yes\r\n"
               "AspectDriveCode, EMI442, LANECLOSED, 7, yes, no\r\n"
               "AspectLanCombination, S50, 4, 50, no, no\r\n"
               "AspectLanCombination, LC, 7, Lane closed, no, yes\r\n";
        out.close();
        // Drops any catalogue left by an earlier test, so this load starts from a new singleton.
        ConfigurationManager::destroyInstance();
        m_loaded = ConfigurationManager::getInstance()->load(file.string());
    }
    // Destroys the singleton again so that no later test sees this catalogue.
    ~TextCatalogue() { ConfigurationManager::destroyInstance(); }
    bool loaded() const { return m_loaded; }

private:
    TempProgramFolder m_folder;
    bool m_loaded = false;
};

// The catalogue member is built before SetUp runs. A failed load stops the test and reports the
// manager's error text.
class Nmcs2TextDecoderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_catalogue.loaded()) << ConfigurationManager::getInstance()->getErrorText();
    }

    TextCatalogue m_catalogue;
};

using Bytes = std::vector<uint8_t>;

// A serial frame is address, control byte, two data bytes and their XOR as the check byte. For
// example, 5, 0x20, 0, 0xA5 gives 5^0x20^0xA5 = 0x80.
Bytes frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    return {address, control, data1, data2, static_cast<uint8_t>(address ^ control ^ data1 ^ data2)};
}

// Copies the bytes as they are, so cases such as 'short frame' and 'bad check byte' can pass raw
// bytes that are not built by frame.
DataPacket packetOf(const Bytes &bytes)
{
    return DataPacket(bytes.data(), static_cast<int>(bytes.size()));
}

// Serial text of a frame of the device at address 5.
std::string serial(const Bytes &bytes, const std::string &signType, uint8_t indicatorAddress = 0,
                   const std::string &indicatorMnemonic = "UNKNOWN", bool aspectNotAsSet = false)
{
    // Decodes as serial. The indicator address and mnemonic matter only for two-part types.
    // aspectNotAsSet turns the last word of a matrix indicator status reply from OK into Error.
    const DataPacket packet = packetOf(bytes);
    Rs485Decoder decoder(&packet, false);
    return Nmcs2TextDecoder(&decoder).describe(signType, indicatorAddress, indicatorMnemonic, aspectNotAsSet);
}

// Two addresses that differ only in port; a two-part sign reads messages from indicatorIp as its
// indicator part.
const char *const deviceIp = "127.0.0.1:5000";
const char *const indicatorIp = "127.0.0.1:5001";

// IP text of a message from the device at deviceIp.
std::string ip(const Bytes &bytes, const std::string &signType,
               const std::string &indicatorMnemonic = "UNKNOWN", const std::string &addressText = deviceIp,
               bool aspectNotAsSet = false)
{
    // Both the decoder and the description take addressText, which defaults to deviceIp; passing
    // indicatorIp selects the indicator part of an MS4 sign.
    const DataPacket packet = packetOf(bytes);
    Rs485Decoder decoder(&packet, true, addressText);
    return Nmcs2TextDecoder(&decoder).describeIp(addressText, signType, indicatorIp, indicatorMnemonic,
                                                 aspectNotAsSet);
}

// A golden case: a label, the text already produced, and the text expected.
struct Golden {
    const char *what;
    std::string text;
    std::string expected;
};

// Every text is decoded while the case list is built, before any comparison, and each mismatch is
// labelled with its case name.
void expectAll(const std::vector<Golden> &cases)
{
    for (const Golden &c : cases)
        EXPECT_EQ(c.text, c.expected) << c.what;
}

} // namespace

TEST_F(Nmcs2TextDecoderTest, MatrixIndicatorReadings)
{
    // Set data reads 0x80 as red, 0x40 as amber, 0x20 as bright and the low bits as drive code, so
    // 0xA5 is red, bright, code 5, which is SPEED50. In status replies, data1 0x80 gives flasher
    // FAIL and 0x40 gives lamp FAIL. With drive code 0, the 0x20 bit of data2 reads as the heater,
    // otherwise as brightness. A test result passes when data2 is zero, whatever data1 holds.
    expectAll({
        {"set, catalogued drive code", serial(frame(5, 0x20, 0, 0xA5), "EMI442"),
         "\r\nAspect: SPEED50 (Drive Code: 05H)\r\nDim/Bright: BRIGHT\r\nAmber: OFF\r\nRed: ON"},
        {"set, drive code the type does not have", serial(frame(5, 0x20, 0, 0x49), "EMI442"),
         "\r\nAspect: UNKNOWN (Drive Code: 09H)\r\nDim/Bright: DIM\r\nAmber: ON\r\nRed: OFF"},
        {"set, red and amber both on still shows the frame", serial(frame(5, 0x20, 0, 0xC7), "EMI442"),
         "\r\nAspect: LANECLOSED (Drive Code: 07H)\r\nDim/Bright: DIM\r\nAmber: ON\r\nRed: ON"},
        {"status reply, blank with heater OK", serial(frame(5, 0x23, 0x80, 0x20), "EMI442"),
         "\r\nFlasher Synchronisation: FAIL\r\nLamp: OK\r\nRed: OFF\r\nAmber: OFF\r\nHeater: OK\r\nAspect: "
         "BLANK "
         "(Drive Code: 00H) OK"},
        {"status reply, blank with heater fault", serial(frame(5, 0x23, 0x40, 0x00), "EMI442"),
         "\r\nFlasher Synchronisation: OK\r\nLamp: FAIL\r\nRed: OFF\r\nAmber: OFF\r\nHeater: "
         "FAULT\r\nAspect: BLANK "
         "(Drive Code: 00H) OK"},
        {"status reply, aspect shown bright", serial(frame(5, 0x23, 0, 0x21), "EMI442"),
         "\r\nFlasher Synchronisation: OK\r\nLamp: OK\r\nRed: OFF\r\nAmber: OFF\r\nDim/Bright: "
         "BRIGHT\r\nAspect: "
         "UNKNOWN (Drive Code: 01H) OK"},
        {"status reply, lanterns not as set", serial(frame(5, 0x23, 0, 0x85), "EMI442", 0, "UNKNOWN", true),
         "\r\nFlasher Synchronisation: OK\r\nLamp: OK\r\nRed: ON\r\nAmber: OFF\r\nDim/Bright: DIM\r\nAspect: "
         "SPEED50 (Drive Code: 05H) Error"},
        {"test", serial(frame(5, 0x24, 0, 0x47), "EMI442"),
         "\r\nAspect: LANECLOSED (Drive Code: 07H)\r\nAmber: TEST\r\nRed: NO"},
        {"test result passed", serial(frame(5, 0x26, 0x33, 0), "EMI442"), "\r\nPASS"},
        {"test result failed", serial(frame(5, 0x26, 0, 0xFF), "EMI442"), "\r\nFAIL"},
        {"IP set", ip({0x20, 0, 0x85}, "EMI442"),
         "\r\nAspect: SPEED50 (Drive Code: 05H)\r\nDim/Bright: DIM\r\nAmber: OFF\r\nRed: ON"},
        {"IP test result", ip({0x26, 0, 0}, "EMI442"), "\r\nPASS"},
    });
}

TEST_F(Nmcs2TextDecoderTest, MessageSignReadings)
{
    // EMS16 reads only the 0x40 override bit of a set, and the type also matches in lower case. In
    // a status reply, data1's low nibble and data2 form the 12-bit CRC, so 0xA5 and 0x3A give
    // 53AH. Test codes 0 to 3 have readings and 7 is invalid. Each data1 bit of a test result
    // names one check. AMS, though catalogued as a message sign, gives no text.
    expectAll({
        {"set", serial(frame(5, 0x20, 0, 0x40), "EMS16"), "\r\nLanterns (Override): ON"},
        {"set, other bits unread", serial(frame(5, 0x20, 0, 0xBF), "ems16"), "\r\nLanterns (Override): OFF"},
        {"status reply", serial(frame(5, 0x23, 0xA5, 0x3A), "EMS16"),
         "\r\nLantern: FAIL\r\nPixel: OK\r\nMessage: FAIL\r\nPower: OK\r\nCRC: 53AH"},
        {"test 1", serial(frame(5, 0x24, 0, 0), "EMS16"), "\r\nTest: 1"},
        {"end test 2", serial(frame(5, 0x24, 0, 1), "EMS16"), "\r\nEnd Test 2"},
        {"start test 2", serial(frame(5, 0x24, 0, 2), "EMS16"), "\r\nStart Test 2"},
        {"increment test 2", serial(frame(5, 0x24, 0, 3), "EMS16"), "\r\nIncrement Test 2"},
        {"invalid test", serial(frame(5, 0x24, 0, 7), "EMS16"), "\r\nInvalid Test"},
        {"test result", serial(frame(5, 0x26, 0xA5, 0), "EMS16"),
         "\r\nLantern: FAIL\r\nLuminance: OK\r\nTemperature: ALARM\r\nWatchdog: OK\r\nFibre Optics Matrix: "
         "OK\r\nPower: FAIL\r\nComms: OK\r\nHeater: FAULT"},
        {"test result, the other bits", serial(frame(5, 0x26, 0x5A, 0), "EMS16"),
         "\r\nLantern: OK\r\nLuminance: FAULT\r\nTemperature: OK\r\nWatchdog: RESET\r\nFibre Optics Matrix: "
         "FAIL\r\nPower: OK\r\nComms: FAIL\r\nHeater: OK"},
        {"IP status reply", ip({0x23, 0x1F, 0xFF}, "EMS16"),
         "\r\nLantern: OK\r\nPixel: OK\r\nMessage: OK\r\nPower: FAIL\r\nCRC: FFFH"},
        {"AMS has no reading", serial(frame(5, 0x20, 0, 0x40), "AMS"), ""},
        {"AMS status reply", ip({0x23, 0x1F, 0xFF}, "AMS"), ""},
    });
}

TEST_F(Nmcs2TextDecoderTest, VmsReadingsByProtocol)
{
    // TR2095, VMS_MM and VMS_CIE are read by set-protocol, multi-message and CIE rules, as the
    // case labels show. Face codes print in hex and decimal, so 0x83 is face 3 with lanterns on.
    // The CIE set keeps only the low five bits, so 0xBF reads 1FH. CIE status replies show every
    // mode and end with both data bytes in binary. Test and test result messages give no text for
    // VMS types.
    expectAll({
        {"SET set", serial(frame(5, 0x20, 0, 0x83), "TR2095"),
         "\r\nFace code: 03H (3)\r\nDim/Bright: N/A\r\nLanterns: ON"},
        {"SET status reply", serial(frame(5, 0x23, 0x83, 0x85), "TR2095"),
         "\r\nFlasher Synchronisation: FAIL\r\nLanterns: OK\r\nMessage: OK\r\nLighting: OK\r\nData: "
         "OK\r\nHeater/Fan: OK\r\nDimmer Monitor: ON\r\nMaintenance: ON\r\nLanterns set: ON\r\nFace code: "
         "05H (5)"},
        {"SET status reply, failures", serial(frame(5, 0x23, 0x7C, 0x0A), "TR2095"),
         "\r\nFlasher Synchronisation: OK\r\nLanterns: FAIL\r\nMessage: FAIL\r\nLighting: FAIL\r\nData: "
         "FAIL\r\nHeater/Fan: FAIL\r\nDimmer Monitor: OFF\r\nMaintenance: OFF\r\nLanterns set: OFF\r\nFace "
         "code: "
         "0AH (10)"},
        {"multi-message set", serial(frame(5, 0x20, 0, 0x40), "VMS_MM"), "\r\nLanterns (Override): ON"},
        {"multi-message status reply", serial(frame(5, 0x23, 0x50, 0x01), "VMS_MM"),
         "\r\nLantern/Dim/Bright: OK\r\nLamp/LED: FAIL\r\nMessage: OK\r\nPower: FAIL\r\nCRC: 001H"},
        {"CIE set", serial(frame(5, 0x20, 0, 0xBF), "VMS_CIE"),
         "\r\nFace code: 1FH (31)\r\nDim/Bright: N/A\r\nLanterns: N/A"},
        {"CIE status reply", serial(frame(5, 0x23, 0x83, 0x0C), "VMS_CIE"),
         "\r\nDECODE MODE:\r\nFlasher Synchronisation: FAIL\r\nLanterns set: ON\r\nDim/Bright: "
         "BRIGHT\r\nFace "
         "code: 0CH (12)\r\nNMCS1 MODE:\r\nFlasher Synchronisation: FAIL\r\nLanterns: FAIL\r\nFace code: 0CH "
         "(12)\r\nTRANSPARENT MODE:\r\nDB1: 10000011\r\nDB2: 00001100"},
        {"CIE status reply, IP", ip({0x23, 0x00, 0xF1}, "VMS_CIE"),
         "\r\nDECODE MODE:\r\nFlasher Synchronisation: OK\r\nLanterns set: OFF\r\nDim/Bright: DIM\r\nFace "
         "code: "
         "01H (1)\r\nNMCS1 MODE:\r\nFlasher Synchronisation: OK\r\nLanterns: OK\r\nFace code: 01H "
         "(1)\r\nTRANSPARENT MODE:\r\nDB1: 00000000\r\nDB2: 11110001"},
        {"no test reading", serial(frame(5, 0x24, 0, 1), "TR2095"), ""},
        {"no test result reading", serial(frame(5, 0x26, 0xFF, 0xFF), "VMS_CIE"), ""},
        {"IP set", ip({0x20, 0, 0x02}, "VMS_MM"), "\r\nLanterns (Override): OFF"},
    });
}

TEST_F(Nmcs2TextDecoderTest, IntelligentIndicatorReadings)
{
    // SACs are named from the AspectLanCombination entries. A serial set ends without a line
    // break, but the IP set adds one. The IP test result payload after the control byte is read as
    // pairs of SAC and result: SAC 0 means heater and lanterns, and a zero result is PASS. An odd
    // payload gives no text, and the shortest payload gives one block.
    expectAll({
        {"serial set", serial(frame(5, 0x20, 0, 4), "EMI94xx"), "\r\nAspect: S50 (SAC: 04)"},
        {"IP set ends its line", ip({0x20, 0, 4}, "EMI94xx"), "\r\nAspect: S50 (SAC: 04)\r\n"},
        {"set of a SAC outside the catalogue", serial(frame(5, 0x20, 0, 9), "EMI94xx"),
         "\r\nAspect: UNDEFINED (SAC: 09)"},
        {"status reply", serial(frame(5, 0x23, 0x5A, 7), "EMI94xx"),
         "\r\nSet: INCORRECT\r\nAdpation: YES\r\nFaulty: NO\r\nDim/Bright: BRIGHT\r\nRed Lanterns: "
         "FAILED\r\nAmber "
         "Lanterns: OK\r\nFlasher Synch: FAILED\r\nHeater: OK\r\nAspect: LC (SAC: 07)"},
        {"status reply, the other bits", serial(frame(5, 0x23, 0xA5, 4), "EMI94xx"),
         "\r\nSet: CORRECT\r\nAdpation: NO\r\nFaulty: YES\r\nDim/Bright: DIM\r\nRed Lanterns: OK\r\nAmber "
         "Lanterns: FAILED\r\nFlasher Synch: OK\r\nHeater: FAILED\r\nAspect: S50 (SAC: 04)"},
        {"test of heater and lanterns", serial(frame(5, 0x24, 0, 0), "EMI94xx"),
         "\r\nTest: Heater & Lanterns (SAC: 00)"},
        {"test of an aspect", serial(frame(5, 0x24, 0, 7), "EMI94xx"), "\r\nAspect: LC (SAC: 07)"},
        {"serial test result", serial(frame(5, 0x26, 4, 0), "EMI94xx"), "\r\nAspect: S50 (SAC: 04)\r\nPASS"},
        {"serial test result of heater and lanterns", serial(frame(5, 0x26, 0, 1), "EMI94xx"),
         "\r\nTest: Heater & Lanterns (SAC: 00)\r\nFAIL"},
        {"IP test results, one block per pair", ip({0x26, 0, 0, 4, 1}, "EMI94xx"),
         "\r\n\r\nTest: Heater & Lanterns (SAC: 00)\r\n\r\nPASS\r\n\r\nAspect: S50 (SAC: 04)\r\n\r\nFAIL"},
        {"IP test results, odd payload", ip({0x26, 0, 0, 4}, "EMI94xx"), ""},
        {"IP test results, no pairs", ip({0x26, 0, 0}, "EMI94xx"),
         "\r\n\r\nTest: Heater & Lanterns (SAC: 00)\r\n\r\nPASS"},
    });
}

TEST_F(Nmcs2TextDecoderTest, MessagesReadAlikeForEveryKind)
{
    // Flasher, luminance, multi-message and device modification readings do not depend on the sign
    // family. A luminance data1 of 0xFF means brightness from the ALM, and a level of 0xFF means
    // no level. An uncatalogued type puts multi-message readings under an EMS heading. A device
    // modification reply prints each byte as three octal digits plus hex, so 0x41 is 101 oct.
    // Requests, acknowledgements, a bad check byte, a four-byte frame, control byte 0x28 and an IP
    // message with one data byte all give empty text.
    expectAll({
        {"flasher bright", serial(frame(255, 0x27, 1, 0), "UNKNOWN"), "\r\nDim/Bright: BRIGHT"},
        {"flasher dim", ip({0x27, 0, 0}, "UNKNOWN"), "\r\nDim/Bright: DIM"},
        {"luminance from the ALM", serial(frame(255, 0x2A, 0xFF, 7), "UNKNOWN"),
         "\r\nDim/Bright: N/A (from ALM)\r\nLevel: 7"},
        {"luminance without level", serial(frame(255, 0x2A, 1, 0xFF), "UNKNOWN"),
         "\r\nDim/Bright: BRIGHT\r\nLevel: Not available"},
        {"luminance dim", ip({0x2A, 0, 15}, "EMS16"), "\r\nDim/Bright: DIM\r\nLevel: 15"},
        {"multi-message part", serial(frame(5, 0x2B, 0x41, 0x23), "EMS16"),
         "\r\nDB1: 0x41 (Latin capital letter A), DB2: 0x23 (Pound sign)"},
        {"multi-message part, unnamed bytes", serial(frame(5, 0x2B, 0xF0, 0xC5), "EMS16"),
         "\r\nDB1: 0xF0 (#F0), DB2: 0xC5 (#C5)"},
        {"multi-message part, uncatalogued", serial(frame(5, 0x2B, 0x61, 0x7E), "UNKNOWN"),
         "\r\n\r\nEMS:\r\nDB1: 0x61 (Latin small letter A), DB2: 0x7E (Over line)"},
        {"multi-message part over IP", ip({0x2B, 0x41, 0x42}, "EMS16"), ""},
        {"multi-message end", serial(frame(5, 0x2C, 0x85, 0x3A), "EMS16"), "\r\nLanterns: ON\r\nCRC: 53AH"},
        {"multi-message end, uncatalogued", serial(frame(5, 0x2C, 0x05, 0x3A), "UNKNOWN"),
         "\r\n\r\nEMS:\r\nLanterns: OFF\r\nCRC: 53AH"},
        {"IP multi-message", ip({0x2C, 0x48, 0x49, 0x03, 0x85, 0x3A}, "EMS16"),
         "\r\nDB1: 0x48 (Latin capital letter H)\r\nDB2: 0x49 (Latin capital letter I)\r\nDB3: 0x03 "
         "(#03)\r\nLanterns: ON\r\nCRC: 53AH"},
        {"IP multi-message, uncatalogued", ip({0x2C, 0x80, 0x7F, 0x0F, 0xFF}, "UNKNOWN"),
         "\r\n\r\nEMS:\r\nDB1: 0x80 (Square)\r\nDB2: 0x7F (#7F)\r\nLanterns: OFF\r\nCRC: FFFH"},
        {"device modification reply", serial(frame(5, 0x31, 0x41, 0x09), "EMI442"),
         "\r\nStores type: 101 oct (41H)\r\nSoftware modification: 011 oct (09H)"},
        {"device modification reply over IP", ip({0x31, 0xFF, 0x00}, "UNKNOWN"),
         "\r\nStores type: 377 oct (FFH)\r\nSoftware modification: 000 oct (00H)"},
        {"status request", serial(frame(5, 0x22, 0, 0), "EMI442"), ""},
        {"acknowledgement", serial(frame(5, 0x21, 0xFF, 0x5A), "EMI442"), ""},
        {"request test result", ip({0x25, 0xFF, 0xFF}, "EMI94xx"), ""},
        {"device modification request", serial(frame(5, 0x30, 0, 0), "EMS16"), ""},
        {"bad check byte", serial({5, 0x20, 0, 0xA5, 0}, "EMI442"), ""},
        {"short frame", serial({5, 0x20, 0, 0xA5}, "EMI442"), ""},
        {"illegal control byte", serial(frame(5, 0x28, 0, 0), "EMI442"), ""},
        {"short IP message", ip({0x27, 1}, "EMI442"), ""},
    });
}

TEST_F(Nmcs2TextDecoderTest, CharacterNames)
{
    // Bytes 0x20 to 0x7E and 0x80 to 0x83 have names; control bytes, 0x7F and 0x84 upward fall
    // back to #XX.
    const std::vector<std::pair<uint8_t, std::string>> names = {
        {0x00, "#00"},
        {0x1F, "#1F"},
        {0x20, "Space"},
        {0x22, "Quotation mark"},
        {0x2F, "Solidus (slash)"},
        {0x30, "Digit zero"},
        {0x39, "Digit nine"},
        {0x3B, "Semi-colon"},
        {0x40, "Commercial at"},
        {0x5A, "Latin capital letter Z"},
        {0x5C, "Reverse solidus (backslash)"},
        {0x5F, "Low line"},
        {0x60, "Grave accent"},
        {0x7A, "Latin small letter Z"},
        {0x7C, "Vertical line"},
        {0x7F, "#7F"},
        {0x81, "Circle"},
        {0x82, "Diamond"},
        {0x83, "Triangle"},
        {0x84, "#84"},
        {0xFF, "#FF"},
    };
    // The expected hex is built from the two nibbles, so 0x3B gives "3B". DB2 is fixed at 0x20 and
    // always reads Space.
    for (const auto &[byte, name] : names)
        EXPECT_EQ(serial(frame(5, 0x2B, byte, 0x20), "EMS16"),
                  "\r\nDB1: 0x" + std::string(1, "0123456789ABCDEF"[byte >> 4]) +
                      std::string(1, "0123456789ABCDEF"[byte & 15]) + " (" + name + "), DB2: 0x20 (Space)")
            << int(byte);
}

TEST_F(Nmcs2TextDecoderTest, UncataloguedSignTypeGivesEveryReadingUnderItsHeading)
{
    // For an unknown type, each family's reading follows a blank line and its heading. The
    // intelligent indicator part prints the whole data byte in decimal as the SAC, so 0x47 reads
    // 71 and 0x24 reads 36. In the IP test result case with an empty type, the pair 7, 1 reads as
    // LC and FAIL.
    expectAll({
        {"test", serial(frame(5, 0x24, 0, 0x05), "UNKNOWN"),
         "\r\n\r\nEMI:\r\nAspect: UNKNOWN (Drive Code: 05H)\r\nAmber: NO\r\nRed: NO"
         "\r\n\r\nEMS:\r\nInvalid Test"
         "\r\n\r\nEMI94xx:\r\nAspect: UNDEFINED (SAC: 05)"},
        {"test result", serial(frame(5, 0x26, 4, 0), "NOSUCHTYPE"),
         "\r\n\r\nEMI:\r\nPASS"
         "\r\n\r\nEMS:\r\nLantern: OK\r\nLuminance: OK\r\nTemperature: OK\r\nWatchdog: OK\r\nFibre Optics "
         "Matrix: "
         "OK\r\nPower: FAIL\r\nComms: OK\r\nHeater: OK"
         "\r\n\r\nEMI94xx:\r\nAspect: S50 (SAC: 04)\r\nPASS"},
        {"IP test result", ip({0x26, 7, 1}, ""),
         "\r\n\r\nEMI:\r\nFAIL"
         "\r\n\r\nEMS:\r\nLantern: OK\r\nLuminance: OK\r\nTemperature: OK\r\nWatchdog: OK\r\nFibre Optics "
         "Matrix: "
         "OK\r\nPower: FAIL\r\nComms: FAIL\r\nHeater: FAULT"
         "\r\n\r\nEMI94xx:\r\n\r\nAspect: LC (SAC: 07)\r\n\r\nFAIL"},
        {"set", serial(frame(5, 0x20, 0, 0x47), "UNKNOWN", 9, "EMI442", true),
         "\r\n\r\nEMI:\r\nAspect: UNKNOWN (Drive Code: 07H)\r\nDim/Bright: DIM\r\nAmber: ON\r\nRed: OFF"
         "\r\n\r\nEMS:\r\nLanterns (Override): ON"
         "\r\n\r\nVMS (Set Protocol):\r\nFace code: 07H (7)\r\nDim/Bright: N/A\r\nLanterns: OFF"
         "\r\n\r\nVMS (Multi-Message Protocol):\r\nLanterns (Override): ON"
         "\r\n\r\nVMS (CIE):\r\nFace code: 07H (7)\r\nDim/Bright: N/A\r\nLanterns: N/A"
         "\r\n\r\nEMI94xx:\r\nAspect: UNDEFINED (SAC: 71)"},
        {"IP set", ip({0x20, 0, 0x04}, "UNKNOWN"),
         "\r\n\r\nEMI:\r\nAspect: UNKNOWN (Drive Code: 04H)\r\nDim/Bright: DIM\r\nAmber: OFF\r\nRed: OFF"
         "\r\n\r\nEMS:\r\nLanterns (Override): OFF"
         "\r\n\r\nVMS (Set Protocol):\r\nFace code: 04H (4)\r\nDim/Bright: N/A\r\nLanterns: OFF"
         "\r\n\r\nVMS (Multi-Message Protocol):\r\nLanterns (Override): OFF"
         "\r\n\r\nVMS (CIE):\r\nFace code: 04H (4)\r\nDim/Bright: N/A\r\nLanterns: N/A"
         "\r\n\r\nEMI94xx:\r\nAspect: S50 (SAC: 04)\r\n"},
        {"status reply", serial(frame(5, 0x23, 0x00, 0x24), "UNKNOWN"),
         "\r\n\r\nEMI:\r\nFlasher Synchronisation: OK\r\nLamp: OK\r\nRed: OFF\r\nAmber: OFF\r\nDim/Bright: "
         "BRIGHT\r\nAspect: UNKNOWN (Drive Code: 04H) OK"
         "\r\n\r\nEMS:\r\nLantern: OK\r\nPixel: OK\r\nMessage: OK\r\nPower: OK\r\nCRC: 024H"
         "\r\n\r\nVMS (Set Protocol):\r\nFlasher Synchronisation: OK\r\nLanterns: OK\r\nMessage: "
         "OK\r\nLighting: "
         "OK\r\nData: OK\r\nHeater/Fan: OK\r\nDimmer Monitor: OFF\r\nMaintenance: OFF\r\nLanterns set: "
         "OFF\r\nFace code: 04H (4)"
         "\r\n\r\nVMS (Multi-Message Protocol):\r\nLantern/Dim/Bright: OK\r\nLamp/LED: OK\r\nMessage: "
         "OK\r\nPower: OK\r\nCRC: 024H"
         "\r\n\r\nVMS (CIE):\r\n\r\nDECODE MODE:\r\nFlasher Synchronisation: OK\r\nLanterns set: "
         "OFF\r\nDim/Bright: DIM\r\nFace code: 04H (4)\r\nNMCS1 MODE:\r\nFlasher Synchronisation: "
         "OK\r\nLanterns: "
         "OK\r\nFace code: 04H (4)\r\nTRANSPARENT MODE:\r\nDB1: 00000000\r\nDB2: 00100100"
         "\r\n\r\nEMI94xx:\r\nSet: INCORRECT\r\nAdpation: NO\r\nFaulty: NO\r\nDim/Bright: DIM\r\nRed "
         "Lanterns: "
         "OK\r\nAmber Lanterns: OK\r\nFlasher Synch: OK\r\nHeater: OK\r\nAspect: UNDEFINED (SAC: 36)"},
    });
}

TEST_F(Nmcs2TextDecoderTest, UncataloguedVmsReadingsFallBackToTheSetProtocol)
{
    // With the VMS types removed, the multi-message and CIE headings read the set as the set
    // protocol does: 0x83 is face 3 with lanterns on.
    ConfigurationManager::getInstance()->clearVariMessageSigns();
    EXPECT_EQ(serial(frame(5, 0x20, 0, 0x83), "UNKNOWN"),
              "\r\n\r\nEMI:\r\nAspect: UNKNOWN (Drive Code: 03H)\r\nDim/Bright: DIM\r\nAmber: OFF\r\nRed: ON"
              "\r\n\r\nEMS:\r\nLanterns (Override): OFF"
              "\r\n\r\nVMS (Set Protocol):\r\nFace code: 03H (3)\r\nDim/Bright: N/A\r\nLanterns: ON"
              "\r\n\r\nVMS (Multi-Message Protocol):\r\nFace code: 03H (3)\r\nDim/Bright: N/A\r\nLanterns: ON"
              "\r\n\r\nVMS (CIE):\r\nFace code: 03H (3)\r\nDim/Bright: N/A\r\nLanterns: ON"
              "\r\n\r\nEMI94xx:\r\nAspect: UNDEFINED (SAC: 131)");
}

TEST_F(Nmcs2TextDecoderTest, TwoPartSignsSplitByTheIndicatorAddress)
{
    // The indicator part's reading of status data 0, 0xA5: red on, bright, drive code 5 (SPEED50),
    // with no OK or Error word.
    const std::string emiStatus =
        "\r\nFlasher Synchronisation: OK\r\nLamp: OK\r\nRed: ON\r\nAmber: OFF\r\nDim/"
        "Bright: BRIGHT\r\nAspect: SPEED50 (Drive Code: 05H)";
    // The message-sign part's reading of the same bytes, with the CRC taken from data1's low
    // nibble and data2.
    const std::string emsStatus = "\r\nLantern: OK\r\nPixel: OK\r\nMessage: OK\r\nPower: OK\r\nCRC: 0A5H";
    // Frames from address 6, the indicator address, read by the indicator mnemonic's rules, while
    // address 5 reads as the message sign. Over IP, indicatorIp picks the indicator part and
    // deviceIp the sign part.
    expectAll({
        // The indicator part shows no lantern mismatch word.
        {"MS3 indicator part, matrix indicator", serial(frame(6, 0x23, 0, 0xA5), "MS3A", 6, "EMI442", true),
         emiStatus},
        {"MS3 message-sign part", serial(frame(5, 0x23, 0, 0xA5), "MS3A", 6, "EMI442", true), emsStatus},
        {"MS3 message-sign part beside an intelligent indicator",
         serial(frame(5, 0x23, 0, 0xA5), "MS3A", 6, "EMI94xx"), emsStatus},
        {"MS3 intelligent indicator part, serial set", serial(frame(6, 0x20, 0, 7), "MS3A", 6, "EMI94xx"),
         "\r\nAspect: LC (SAC: 07)"},
        {"MS4 intelligent indicator part, IP set has no line end",
         ip({0x20, 0, 7}, "MS4A", "EMI94xx", indicatorIp), "\r\nAspect: LC (SAC: 07)"},
        {"MS4 indicator part over IP", ip({0x23, 0, 0xA5}, "MS4A", "EMI442", indicatorIp), emiStatus},
        {"MS4 message-sign part over IP", ip({0x23, 0, 0xA5}, "MS4A", "EMI442", deviceIp), emsStatus},
        {"MS4 message-sign part test", ip({0x24, 0, 2}, "MS4A", "EMI442", deviceIp), "\r\nStart Test 2"},
        {"MS4 indicator part test result", ip({0x26, 0, 0, 7, 0}, "MS4A", "EMI94xx", indicatorIp),
         "\r\n\r\nTest: Heater & Lanterns (SAC: 00)\r\n\r\nPASS\r\n\r\nAspect: LC (SAC: 07)\r\n\r\nPASS"},
        // A message sign named MS4 is of the MS4 family but no MS4 type: its aspects have no names.
        {"MS4 message sign, indicator part", serial(frame(6, 0x20, 0, 0x85), "MS4", 6, "EMI442"),
         "\r\nAspect: UNKNOWN (Drive Code: 05H)\r\nDim/Bright: DIM\r\nAmber: OFF\r\nRed: ON"},
        {"MS4 message sign, intelligent part", serial(frame(6, 0x24, 0, 4), "MS4", 6, "EMI94xx"),
         "\r\nAspect: UNKNOWN (SAC: 04)"},
        {"MS4 message sign, sign part", serial(frame(5, 0x20, 0, 0x40), "MS4", 6, "EMI442"),
         "\r\nLanterns (Override): ON"},
    });
}
