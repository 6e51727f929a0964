/*
 * Tests the text validators used by the settings: address and port, electronic and geographic
 * addresses, decimal and hex ranges, CIE modes, EMI mnemonics, and the sign family looked up in a
 * loaded catalogue. Each parser is checked on accepted forms, on rejected forms, and on what it
 * leaves in its outputs. On failure, parseIpAddressAndPort leaves its outputs untouched while
 * parseElectronicAddress sets them to zero.
 */
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Validation.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ValidationTest, IpAddressAndPortAcceptsOnlyTheExactForm)
{
    struct Case {
        const char *text;
        bool valid;
        uint32_t address;
        uint16_t port;
    };
    const Case cases[] = {
        {"192.168.1.20:10001", true, 0xC0A80114u, 10001},
        {"010.001.000.001:00080", true, 0x0A010001u, 80},
        {"0.0.0.0:0", true, 0, 0},
        {"255.255.255.255:65535", true, 0xFFFFFFFFu, 65535},
        {"192.168.1.20", false, 0, 0},
        {"192.168.1.20:", false, 0, 0},
        {"192.168.1.256:80", false, 0, 0},
        {"1.2.3.4:65536", false, 0, 0},
        {"1.2.3.4:123456", false, 0, 0},
        {"1..3.4:80", false, 0, 0},
        {" 1.2.3.4:80", false, 0, 0},
        {"1.2.3.4:80x", false, 0, 0},
        {"1.2.3.4:80 ", false, 0, 0},
        {"1.2.3:80", false, 0, 0},
        {"1.2.3.4.5:80", false, 0, 0},
        {"1.2.3.4:8:0", false, 0, 0},
        {"1.2:3.4:80", false, 0, 0},
        {"0001.2.3.4:80", false, 0, 0},
        {"1.2.3.4:+80", false, 0, 0},
        {"", false, 0, 0},
        // Digit runs far beyond any field must be rejected, not wrapped round into range.
        {"4294967296.0.0.1:80", false, 0, 0},
        {"1.2.3.4:4294967376", false, 0, 0},
        {"1.2.3.99999999999999999999:80", false, 0, 0},
    };
    for (const Case &c : cases) {
        // The sentinel values show whether a failing parse wrote anything.
        uint32_t address = 0xDEADBEEF;
        uint16_t port = 0xBEEF;
        EXPECT_EQ(parseIpAddressAndPort(c.text, address, port), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(address, 0xDEADBEEFu) << c.text << ": outputs must stay as they were";
            EXPECT_EQ(port, 0xBEEF) << c.text;
        }
    }
}

// Each field is a fixed-width octal number: "143" is 1×64 + 4×8 + 3 = 99, and "076" is 62. From
// the cases, COBS must be 1 to 99 and LCC 2 to 7, or 0 when transponder and device are both 0.
// Transponder, judged on its low six bits, and device run from 5 and 1 up to 62; a transponder of
// 0 needs a device of 0. Spaces around the text are trimmed.
TEST(ValidationTest, ElectronicAddress)
{
    struct Case {
        const char *text;
        bool valid;
        uint8_t cobs, lcc, transponder, device;
    };
    const Case cases[] = {
        {"001/2/005/001", true, 1, 2, 5, 1},
        {"  001/2/005/001\t", true, 1, 2, 5, 1},
        {"143/7/076/076", true, 99, 7, 62, 62},
        {"001/0/000/000", true, 1, 0, 0, 0},
        {"001/2/000/000", true, 1, 2, 0, 0},
        {"001/2/105/000", true, 1, 2, 69, 0}, // low six bits of the transponder are 5
        {"144/2/005/001", false, 0, 0, 0, 0},             // COBS 100
        {"000/2/005/001", false, 0, 0, 0, 0},             // COBS 0
        {"001/1/005/001", false, 0, 0, 0, 0},             // LCC 1
        {"001/8/005/001", false, 0, 0, 0, 0},
        {"001/0/005/001", false, 0, 0, 0, 0},
        {"001/2/004/001", false, 0, 0, 0, 0},
        {"001/2/077/001", false, 0, 0, 0, 0},
        {"001/2/005/077", false, 0, 0, 0, 0},
        {"001/2/000/001", false, 0, 0, 0, 0},
        {"401/2/005/001", false, 0, 0, 0, 0}, // first octal digit above 3
        {"001/2/005/0018", false, 0, 0, 0, 0},
        {"001-2-005-001", false, 0, 0, 0, 0},
        {"01/2/005/001", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting at 9 shows that a failing parse sets every output to zero rather than leaving
        // it as it was.
        uint8_t cobs = 9, lcc = 9, transponder = 9, device = 9;
        EXPECT_EQ(parseElectronicAddress(c.text, cobs, lcc, transponder, device), c.valid) << c.text;
        EXPECT_EQ(cobs, c.valid ? c.cobs : 0) << c.text;
        EXPECT_EQ(lcc, c.valid ? c.lcc : 0) << c.text;
        EXPECT_EQ(transponder, c.valid ? c.transponder : 0) << c.text;
        EXPECT_EQ(device, c.valid ? c.device : 0) << c.text;
    }
}

// The first part is one of a few letters with one to four digits, optionally followed by M. The
// second part is exactly four digits and one of a few suffix letters, some of which may take a
// single trailing digit. Spaces around the text are trimmed.
TEST(ValidationTest, GeographicAddress)
{
    const char *valid[] = {"M25/4321B", "A123M/0123J7", "A1M/0123J7", " B1/0000K ", "M1234/1234L1"};
    const char *invalid[] = {"M25/432B",   "M12345/1234A", "C25/1234A",  "M25/1234A8",  "M25/1234", "M25/12345A",
                             "M25/1234C",  "MM25/1234A",   "M/12345678", "M25M5/1234A", "A1M/0123J77", ""};
    for (const char *text : valid)
        EXPECT_TRUE(isValidGeographicAddress(text)) << text;
    for (const char *text : invalid)
        EXPECT_FALSE(isValidGeographicAddress(text)) << text;
}

// Spaces around the number are trimmed, and signs are rejected. Empty text reads as 0 and passes
// only if 0 is in range. A well-formed number out of range is still written (255 stays), while
// malformed text or overflow writes 0.
TEST(ValidationTest, DecimalInRange)
{
    struct Case {
        const char *text;
        int minimum, maximum;
        bool result;
        int value;
    };
    const Case cases[] = {
        {" 42 ", 1, 254, true, 42},
        {"4 2", 1, 254, false, 0},
        {"", 0, 10, true, 0},
        {"", 1, 10, false, 0},
        {"255", 1, 254, false, 255},
        {"-1", -5, 5, false, 0},
        {"+1", 0, 5, false, 0},
        {"0000000000000000042", 1, 254, true, 42},
        {"2147483647", 0, 2147483647, true, 2147483647},
        // Too large for an int: rejected instead of wrapping round to a small or negative number.
        {"2147483648", -2147483647 - 1, 2147483647, false, 0},
        {"4294967297", 0, 10, false, 0},
        {"99999999999999999999999999", 0, 2147483647, false, 0},
    };
    for (const Case &c : cases) {
        int value = -77;
        EXPECT_EQ(parseDecimalInRange(c.text, value, c.minimum, c.maximum), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }

    // The excluded value fails but is still written (13 stays). Text that is not a number writes
    // 0.
    int value = 0;
    EXPECT_TRUE(parseDecimalInRangeExcept("12", value, 13, 1, 254));
    EXPECT_FALSE(parseDecimalInRangeExcept("13", value, 13, 1, 254));
    EXPECT_EQ(value, 13);
    EXPECT_FALSE(parseDecimalInRangeExcept("x", value, 13, 1, 254));
    EXPECT_EQ(value, 0);
}

// The text is plain hex with no "0x" prefix, and spaces around it are trimmed. Empty text reads as
// 0, and values wider than 32 bits fail.
TEST(ValidationTest, HexInRange)
{
    EXPECT_TRUE(isHexInRange(" 1f ", 0, 255));
    EXPECT_TRUE(isHexInRange("FF", 0, 255));
    EXPECT_FALSE(isHexInRange("100", 0, 255));
    EXPECT_FALSE(isHexInRange("1G", 0, 255));
    EXPECT_FALSE(isHexInRange("0x1F", 0, 255));
    EXPECT_TRUE(isHexInRange("", 0, 255));
    EXPECT_TRUE(isHexInRange("7FFFFFFF", 0, 0x7FFFFFFF));
    // Would wrap round to -1 and then 0 in a 32-bit reader.
    EXPECT_FALSE(isHexInRange("FFFFFFFF", -1, 255));
    EXPECT_FALSE(isHexInRange("100000000", 0, 255));
}

// Modes match only the exact upper-case words DECODE, NMCS1 and TRANS, with no trimming; on
// failure, mode keeps its previous value, 2.
TEST(ValidationTest, CieModeAndEmiMnemonic)
{
    int mode = 7;
    EXPECT_TRUE(parseCieMode("DECODE", mode));
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(parseCieMode("NMCS1", mode));
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(parseCieMode("TRANS", mode));
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(parseCieMode("decode", mode));
    EXPECT_FALSE(parseCieMode(" TRANS", mode));
    EXPECT_EQ(mode, 2);

    // These mnemonics are accepted for the MS3 and MS4 families but not for EMS; the match is
    // case-sensitive, down to the "xx" in EMI94xx.
    for (const char *name : {"EMI442", "EMI443", "EMI444", "EMI445", "EMI446", "EMI447", "EMI94xx"}) {
        EXPECT_TRUE(isValidEmiMnemonic(name, sfMS3)) << name;
        EXPECT_TRUE(isValidEmiMnemonic(name, sfMS4)) << name;
        EXPECT_FALSE(isValidEmiMnemonic(name, sfEMS)) << name;
    }
    EXPECT_FALSE(isValidEmiMnemonic("emi442", sfMS3));
    EXPECT_FALSE(isValidEmiMnemonic("EMI448", sfMS3));
    EXPECT_FALSE(isValidEmiMnemonic("EMI94XX", sfMS4));
}

// The CSV rows end in CR LF. Loading them into the ConfigurationManager singleton lets
// parseSignFamily look names up. The family follows each row's first field rather than the name,
// so the MessageSign row named MS4 gives sfEMS. Names are matched without regard to case, except
// for matrix indicators. An unknown name returns false and sets sfNone. destroyInstance keeps
// these rows from reaching other tests.
TEST(ValidationTest, SignFamilyComesFromTheCatalogue)
{
    TempProgramFolder folder;
    const auto csv = folder.path() / "quarnel.csv";
    std::ofstream(csv) << "MatrixIndicator, EMI442, $1A, yes, no, TRUE, 0\r\n"
                          "MessageSign, ems1, 1, 3, 16, yes, no, 2, no, no\r\n"
                          "MessageSign, MS4, 2, 3, 16, yes, no, 2, no, no\r\n"
                          "VariMsgSign, VMS1, 0, 3, yes, no, no, no\r\n"
                          "MS3, MS3A, 4, 3, 16, 12, 2, no\r\n"
                          "MS4, MS4B, 5, 3, 16, yes, no, 2, no, no, 0\r\n"
                          "IntelligentIndicator, EMI94xx, 6, yes, no, 5\r\n";
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    ASSERT_TRUE(catalogue->load(csv.string())) << catalogue->getErrorText();

    struct Case {
        const char *name;
        bool found;
        int family;
    };
    const Case cases[] = {
        {"EMI442", true, sfEMI}, {"emi442", false, sfNone}, // matrix indicators compare exactly
        {"EMS1", true, sfEMS},   {"MS4", true, sfEMS},      // a message sign is always EMS here
        {"vms1", true, sfVMS},   {"ms3a", true, sfMS3},     {"MS4B", true, sfMS4},
        {"EMI94xx", true, sfEMI94xx}, {"Nothing", false, sfNone},
    };
    for (const Case &c : cases) {
        int family = -1;
        EXPECT_EQ(parseSignFamily(c.name, family), c.found) << c.name;
        EXPECT_EQ(family, c.family) << c.name;
    }
    ConfigurationManager::destroyInstance();
}

} // namespace
