/*
 * Exercises Rs485Decoder on Nmcs2 packets in two forms. The serial form is exactly five bytes:
 * address, control byte, two data bytes and a check byte. The IP form starts at the control byte,
 * has no address or check byte, and carries a payload that may run past two bytes. Tests read
 * packets through the frame getters and every typed accessor, apply per-sign-type data rules, and
 * pair requests with replies. All tests except the ControlField one use the fixture, whose
 * Nmcs2TestCatalogue supplies sign types and combination counts and must load before any case
 * runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Nmcs2TestSupport.h"
#include "comms/codec/ControlField.h"
#include "comms/codec/Rs485Decoder.h"

namespace {

// The ASSERT in SetUp is fatal, so gtest skips the test body when the catalogue failed to load. No
// case then runs against an empty catalogue.
class Nmcs2DecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_catalogue.loaded()); }
    // Holds the sign types and counts that isDataValid and the SAC range checks read.
    Nmcs2TestCatalogue m_catalogue;
};

TEST(ControlFieldTest, EveryByteMapsToItsCodeOrIllegal)
{
    // Thirteen defined codes: 0x20 to 0x27, 0x2A to 0x2C, 0x30 and 0x31. Each maps to an enum
    // value equal to the byte. Every other byte, such as the gap at 0x28, maps to CF_ILLEGAL.
    const std::set<int> legal = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,
                                 0x27, 0x2A, 0x2B, 0x2C, 0x30, 0x31};
    for (int byte = 0; byte < 256; ++byte) {
        const ControlField field = toControlField(static_cast<uint8_t>(byte));
        if (legal.count(byte))
            EXPECT_EQ(field, byte);
        else
            EXPECT_EQ(field, CF_ILLEGAL) << byte;
    }
    EXPECT_STREQ(controlFieldName(CF_MULTI_MESSAGE_INCOMPLETE), "Multi-Message (Incomplete)");
    EXPECT_STREQ(controlFieldName(CF_DEVICE_MODIFICATION_REPLY), "Device Modification Reply");
    EXPECT_STREQ(controlFieldName(CF_ILLEGAL), "Illegal");
    // controlFieldName accepts a raw value outside the defined codes and names it Illegal.
    EXPECT_STREQ(controlFieldName(0x28), "Illegal");
}

// One row per packet, holding the value each frame-level getter must return for it.
struct FrameCase {
    const char *what;
    Bytes bytes;
    bool ipMode;
    uint8_t address;
    // checkedField is what getControlField(true) gives, which is 255 once length or check byte
    // fails. rawField is what getControlField(false) gives: it ignores those faults but still
    // returns 255 for an undefined code.
    int checkedField;
    int rawField;
    uint8_t data1;
    uint8_t data2;
    uint8_t checksum;
    bool valid;
    bool validLength;
    // A packet is at most one of request, reply and broadcast, so one letter covers all three
    // flags.
    char kind; // 'q' request, 'r' reply, 'b' broadcast, '-' none
    const char *name;
    std::string payload;
};

TEST_F(Nmcs2DecoderTest, FrameLevelOperationsReadBothForms)
{
    // In each serial row the check byte equals the XOR of the four bytes before it. For example
    // 0x12 ^ 0x22 ^ 0 ^ 0 = 0x30, and 0x05 ^ 0x21 ^ 0xFF ^ 0xDA = 0x01. Validity depends only on
    // length and check byte, so the undefined 0x28 frame is valid yet has no kind or name. IP rows
    // read address and check byte as 0, take the data bytes from the payload, and need at least
    // three bytes.
    const FrameCase cases[] = {
        {"serial status request",
         {0x12, 0x22, 0x00, 0x00, 0x30},
         false,
         0x12,
         0x22,
         0x22,
         0,
         0,
         0x30,
         true,
         true,
         'q',
         "Status Request",
         ""},
        {"serial acknowledgement",
         {0x05, 0x21, 0xFF, 0xDA, 0x01},
         false,
         0x05,
         0x21,
         0x21,
         0xFF,
         0xDA,
         0x01,
         true,
         true,
         'r',
         "Acknowledgement",
         ""},
        {"serial luminance broadcast", frame(0xFF, 0x2A, 1, 7), false, 0xFF, 0x2A, 0x2A, 1, 7, 0xD3, true,
         true, 'b', "Luminance", ""},
        {"serial bad check byte",
         {0x12, 0x22, 0x00, 0x00, 0x31},
         false,
         0x12,
         255,
         0x22,
         0,
         0,
         0x31,
         false,
         true,
         '-',
         "Illegal",
         ""},
        {"serial four bytes",
         {0x12, 0x22, 0x00, 0x00},
         false,
         0x12,
         255,
         0x22,
         0,
         0,
         0,
         false,
         false,
         '-',
         "Illegal",
         ""},
        {"serial six bytes",
         {0x12, 0x22, 0x00, 0x00, 0x30, 0x00},
         false,
         0x12,
         255,
         0x22,
         0,
         0,
         0x30,
         false,
         false,
         '-',
         "Illegal",
         ""},
        {"serial undefined code", frame(0x05, 0x28, 0, 0), false, 0x05, 255, 255, 0, 0, 0x2D, true, true, '-',
         "Illegal", ""},
        {"empty packet", {}, false, 0, 255, 255, 0, 0, 0, false, false, '-', "Illegal", ""},
        {"ip status request",
         {0x22, 0x00, 0x00},
         true,
         0,
         0x22,
         0x22,
         0,
         0,
         0,
         true,
         true,
         'q',
         "Status Request",
         std::string("\0\0", 2)},
        {"ip two bytes",
         {0x22, 0x00},
         true,
         0,
         255,
         0x22,
         0,
         0,
         0,
         false,
         false,
         '-',
         "Illegal",
         std::string("\0", 1)},
        {"ip long test result",
         {0x26, 0x05, 0x00, 0x07, 0x01},
         true,
         0,
         0x26,
         0x26,
         0x05,
         0x00,
         0,
         true,
         true,
         'r',
         "Test Result",
         std::string("\x05\x00\x07\x01", 4)},
        {"ip flasher synchronisation",
         {0x27, 0x01, 0x00},
         true,
         0,
         0x27,
         0x27,
         1,
         0,
         0,
         true,
         true,
         'b',
         "Flasher Synchronisation",
         std::string("\x01\x00", 2)},
    };
    // Every getter is checked on every row, so a getter that misreads one form shows up even where
    // the row targets another.
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.what);
        const DataPacket packet = packetOf(c.bytes);
        // IP rows also pass an endpoint string, and serial rows pass an empty one.
        const Rs485Decoder decoder(&packet, c.ipMode, c.ipMode ? "127.0.0.1:5000" : "");
        EXPECT_EQ(decoder.getAddress(), c.address);
        EXPECT_EQ(decoder.getControlField(true), c.checkedField);
        EXPECT_EQ(decoder.getControlField(false), c.rawField);
        // getControlByte returns the raw second serial byte or first IP byte, even for an invalid
        // packet. An empty packet gives 0.
        EXPECT_EQ(decoder.getControlByte(), c.bytes.empty() ? 0 : c.bytes[c.ipMode ? 0 : 1]);
        EXPECT_EQ(decoder.getDataByte1(), c.data1);
        EXPECT_EQ(decoder.getDataByte2(), c.data2);
        EXPECT_EQ(decoder.getChecksum(), c.checksum);
        EXPECT_EQ(decoder.isValid(), c.valid);
        EXPECT_EQ(decoder.hasValidLength(), c.validLength);
        EXPECT_EQ(decoder.isRequest(), c.kind == 'q');
        EXPECT_EQ(decoder.isReply(), c.kind == 'r');
        EXPECT_EQ(decoder.isBroadcast(), c.kind == 'b');
        EXPECT_EQ(decoder.getControlFieldName(), c.name);
        // The payload is empty for serial frames; over IP it is every byte after the control byte.
        EXPECT_EQ(decoder.getPayload(), c.payload);
    }
}

TEST_F(Nmcs2DecoderTest, CheckByteIsJudgedOnlyOnTheSerialLine)
{
    const DataPacket serial = packetOf({0x12, 0x22, 0x00, 0x00, 0x31});
    const DataPacket ip = packetOf({0x22, 0x00, 0x00});
    // The check byte here is 0x31, one off from the XOR value 0x30, so the serial frame fails. The
    // IP packet carries no check byte and passes.
    EXPECT_FALSE(Rs485Decoder(&serial, false).isChecksumValid());
    EXPECT_TRUE(Rs485Decoder(&ip, true).isChecksumValid());
    EXPECT_TRUE(Rs485Decoder(&ip, true).isStatusRequest());
}

TEST_F(Nmcs2DecoderTest, HexTextJoinsBytesWithSingleBlanks)
{
    const DataPacket request = packetOf({0x12, 0x22, 0x00, 0x00, 0x30});
    const DataPacket empty;
    const DataPacket one = packetOf({0xAB});
    // Bytes print as two upper-case hex digits joined by one blank, with no blank at either end.
    // An empty packet prints as an empty string.
    EXPECT_EQ(Rs485Decoder(&request, false).getHexText(), "12 22 00 00 30");
    EXPECT_EQ(Rs485Decoder(&empty, false).getHexText(), "");
    EXPECT_EQ(Rs485Decoder(&one, true).getHexText(), "AB");
}

TEST_F(Nmcs2DecoderTest, MissingPacketReadsAsEmpty)
{
    // A null packet pointer reads like an empty packet: invalid, CF_ILLEGAL and empty hex text.
    const Rs485Decoder decoder(nullptr, false);
    EXPECT_FALSE(decoder.isValid());
    EXPECT_EQ(decoder.getControlField(true), CF_ILLEGAL);
    EXPECT_EQ(decoder.getHexText(), "");
}

// Calls every typed accessor and returns the names of those that succeeded. An accessor that
// fails must leave its outputs as they were (the three that clear their outputs first are checked
// for that instead).
std::set<std::string> acceptedAccessors(const Rs485Decoder &d)
{
    // Sentinel put into each output before a call. An output still holding it after a failed call
    // was left alone.
    constexpr uint8_t s = 0x5A;
    std::set<std::string> names;
    // Records a success by name. On failure, the caller's unchanged flag must hold. The
    // is-accessors have no outputs, so they always pass true.
    auto note = [&](const char *name, bool ok, bool unchanged) {
        if (ok)
            names.insert(name);
        else
            EXPECT_TRUE(unchanged) << name << " changed its outputs although it failed";
    };
    {
        uint8_t a = s, b = s;
        const bool ok = d.getAcknowledgement(a, b);
        note("getAcknowledgement", ok, a == s && b == s);
    }
    {
        // The output packet starts with three bytes, so a failed call must have emptied it rather
        // than left it as it was.
        DataPacket out = packetOf({1, 2, 3});
        const bool ok = d.getIpAcknowledgement(out);
        note("getIpAcknowledgement", ok, out.getLength() == 0);
    }
    {
        uint8_t a = s, b = s;
        const bool ok = d.getDeviceModificationReply(a, b);
        note("getDeviceModificationReply", ok, a == s && b == s);
    }
    note("isDeviceModificationRequest", d.isDeviceModificationRequest(), true);
    {
        int bright = s;
        const bool ok = d.getFlasherSynchronisation(bright);
        note("getFlasherSynchronisation", ok, bright == s);
    }
    {
        bool given = true;
        int bright = s;
        uint8_t level = s;
        const bool ok = d.getLuminance(given, bright, level);
        note("getLuminance", ok, given && bright == s && level == s);
    }
    {
        bool red = true, amber = true;
        int bright = s;
        uint8_t code = s;
        const bool ok = d.getSetCommand(red, amber, bright, code);
        // A Set with red and amber both on fills the outputs and fails.
        const bool isSet = d.getControlField(true) == CF_SET;
        note("getSetCommand", ok, isSet || (red && amber && bright == s && code == s));
    }
    {
        bool lanterns = true;
        const bool ok = d.getLanternOverride(lanterns);
        note("getLanternOverride", ok, lanterns);
    }
    {
        uint8_t sac = s;
        const bool ok = d.getSetAspectCode(sac);
        // A Set with an SAC out of range fills it and fails.
        note("getSetAspectCode", ok, d.getControlField(true) == CF_SET || sac == s);
    }
    note("isStatusRequest", d.isStatusRequest(), true);
    {
        bool a = true, b = true, c = true, e = true, f = true, h = true;
        int bright = s;
        uint8_t code = s;
        const bool ok = d.getEmiStatusReply(a, b, c, e, f, bright, h, code);
        note("getEmiStatusReply", ok, a && b && c && e && f && h && bright == s && code == s);
    }
    {
        bool a = true, b = true, c = true, e = true;
        uint16_t crc = 0xBEEF;
        const bool ok = d.getEmsStatusReply(a, b, c, e, crc);
        note("getEmsStatusReply", ok, a && b && c && e && crc == 0xBEEF);
    }
    {
        uint8_t face = s;
        int bright = s;
        bool a = true, b = true;
        const bool ok = d.getCieDecodeModeStatus(face, bright, a, b);
        note("getCieDecodeModeStatus", ok, face == s && bright == s && a && b);
    }
    {
        uint8_t face = s;
        bool a = true, b = true;
        const bool ok = d.getCieNmcs1ModeStatus(face, a, b);
        note("getCieNmcs1ModeStatus", ok, face == s && a && b);
    }
    {
        bool a = true, b = true, c = true, e = true;
        uint16_t crc = 0xBEEF;
        const bool ok = d.getVmsMultiMessageStatusReply(a, b, c, e, crc);
        note("getVmsMultiMessageStatusReply", ok, a && b && c && e && crc == 0xBEEF);
    }
    {
        uint8_t face = s;
        bool f[9] = {true, true, true, true, true, true, true, true, true};
        const bool ok = d.getVmsSetStatusReply(face, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
        bool all = face == s;
        for (bool flag : f)
            all = all && flag;
        note("getVmsSetStatusReply", ok, all);
    }
    {
        bool f[7] = {true, true, true, true, true, true, true};
        int bright = s;
        uint8_t sac = s;
        const bool ok = d.getEmi94xxStatusReply(f[0], f[1], f[2], bright, f[3], f[4], f[5], f[6], sac);
        bool all = bright == s && sac == s;
        for (bool flag : f)
            all = all && flag;
        note("getEmi94xxStatusReply", ok, all);
    }
    {
        bool red = true, amber = true;
        uint8_t code = s;
        const bool ok = d.getTestCommand(red, amber, code);
        note("getTestCommand", ok, red && amber && code == s);
    }
    {
        uint8_t code = s;
        const bool ok = d.getTestCode(code);
        note("getTestCode", ok, code == s);
    }
    {
        uint8_t sac = s;
        const bool ok = d.getTestAspectCode(sac);
        note("getTestAspectCode", ok, sac == s);
    }
    note("isRequestTestResult", d.isRequestTestResult(), true);
    {
        bool passed = true;
        const bool ok = d.getTestPassed(passed);
        note("getTestPassed", ok, passed);
    }
    {
        bool f[8] = {true, true, true, true, true, true, true, true};
        const bool ok = d.getEmsTestResult(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
        bool all = true;
        for (bool flag : f)
            all = all && flag;
        note("getEmsTestResult", ok, all);
    }
    {
        uint8_t sac = s;
        bool passed = true;
        const bool ok = d.getEmi94xxTestResult(sac, passed);
        note("getEmi94xxTestResult", ok, sac == s && passed);
    }
    {
        int count = -1;
        // count starts at -1 so that a failure which resets it to 0 can be told apart from one
        // that never wrote it.
        uint8_t sacs[MessageDecoder::maxIpTestResults] = {};
        bool passed[MessageDecoder::maxIpTestResults] = {};
        const bool ok = d.getIpTestResults(count, sacs, passed);
        note("getIpTestResults", ok, count == 0);
    }
    {
        uint8_t a = s, b = s;
        const bool ok = d.getMultiMessagePart(a, b);
        note("getMultiMessagePart", ok, a == s && b == s);
    }
    {
        bool lanterns = true;
        uint16_t crc = 0xBEEF;
        const bool ok = d.getMultiMessageEnd(lanterns, crc);
        note("getMultiMessageEnd", ok, lanterns && crc == 0xBEEF);
    }
    {
        // Starts as "old" so that the clearing of the text on failure can be seen.
        std::string bytes = "old";
        bool lanterns = true;
        uint16_t crc = 0xBEEF;
        const bool ok = d.getIpMultiMessage(bytes, lanterns, crc);
        note("getIpMultiMessage", ok, bytes.empty() && lanterns && crc == 0xBEEF);
    }
    return names;
}

struct AccessorCase {
    const char *what;
    Bytes bytes;
    bool ipMode;
    std::set<std::string> accepted;
};

TEST_F(Nmcs2DecoderTest, EachAccessorAcceptsOnlyValidMessagesOfItsCodeAndMode)
{
    // Every valid message is accepted by the two accessors that read "any valid message".
    const std::set<std::string> any = {"getEmi94xxTestResult", "getIpTestResults"};
    // Adds the given accessor names to the two accessors that accept any valid message.
    auto with = [&](std::initializer_list<const char *> names) {
        std::set<std::string> all = any;
        all.insert(names.begin(), names.end());
        return all;
    };
    // A status reply is read by each of the seven device-specific status accessors, since its bits
    // are only interpreted by the caller's choice.
    const std::set<std::string> statusReplies =
        with({"getEmiStatusReply", "getEmsStatusReply", "getCieDecodeModeStatus", "getCieNmcs1ModeStatus",
              "getVmsMultiMessageStatusReply", "getVmsSetStatusReply", "getEmi94xxStatusReply"});
    // Data 2 of 0x02 gives a Set with aspect code 2. 0x25 is outside 1 to combinationCount, so
    // getSetAspectCode fails. 0xC1 has both red and amber, so getSetCommand fails too. A bad
    // length or check byte is refused by every accessor, while the undefined 0x28 passes only the
    // two any-accessors. Over IP, a 0x2B part is read by no typed accessor. An odd test-result
    // payload makes getIpTestResults fail, so that row is written without with.
    const AccessorCase cases[] = {
        {"set", frame(5, 0x20, 0, 0x02), false,
         with({"getSetCommand", "getLanternOverride", "getSetAspectCode"})},
        {"set, SAC out of range", frame(5, 0x20, 0, 0x25), false,
         with({"getSetCommand", "getLanternOverride"})},
        {"set, red and amber", frame(5, 0x20, 0, 0xC1), false, with({"getLanternOverride"})},
        {"acknowledgement", frame(5, 0x21, 0xFF, 0xDA), false, with({"getAcknowledgement"})},
        {"status request", frame(5, 0x22, 0, 0), false, with({"isStatusRequest"})},
        {"status reply", frame(5, 0x23, 0x40, 0x83), false, statusReplies},
        {"test", frame(5, 0x24, 0, 0x85), false,
         with({"getTestCommand", "getTestCode", "getTestAspectCode"})},
        {"request test result", frame(5, 0x25, 0, 0), false, with({"isRequestTestResult"})},
        {"test result", frame(5, 0x26, 0x81, 0), false, with({"getTestPassed", "getEmsTestResult"})},
        {"flasher synchronisation", frame(255, 0x27, 1, 0), false, with({"getFlasherSynchronisation"})},
        {"luminance", frame(255, 0x2A, 0xFF, 3), false, with({"getLuminance"})},
        {"multi-message part", frame(5, 0x2B, 'A', 'B'), false, with({"getMultiMessagePart"})},
        {"multi-message end", frame(5, 0x2C, 0x8A, 0xBC), false, with({"getMultiMessageEnd"})},
        {"device modification request", frame(5, 0x30, 0, 0), false, with({"isDeviceModificationRequest"})},
        {"device modification reply", frame(5, 0x31, 7, 9), false, with({"getDeviceModificationReply"})},
        {"undefined code", frame(5, 0x28, 0, 0), false, any},
        {"bad check byte", {5, 0x22, 0, 0, 0}, false, {}},
        {"four bytes", {5, 0x22, 0, 0}, false, {}},
        {"six bytes", {5, 0x22, 0, 0, 0x27, 0}, false, {}},
        {"ip acknowledgement",
         {0x21, 0xDF, 0xFF},
         true,
         with({"getAcknowledgement", "getIpAcknowledgement"})},
        {"ip multi-message part", {0x2B, 'A', 'B'}, true, any},
        {"ip multi-message", {0x2C, 'A', 0x03, 0x8A, 0xBC}, true, with({"getIpMultiMessage"})},
        {"ip test result pairs", {0x26, 5, 0, 7, 1}, true, with({"getTestPassed", "getEmsTestResult"})},
        {"ip test result odd",
         {0x26, 5, 0, 7},
         true,
         {"getTestPassed", "getEmsTestResult", "getEmi94xxTestResult"}},
        {"ip two bytes", {0x22, 0}, true, {}},
    };
    for (const AccessorCase &c : cases) {
        SCOPED_TRACE(c.what);
        const DataPacket packet = packetOf(c.bytes);
        // No endpoint string is passed, so the constructor's default is used for both forms.
        const Rs485Decoder decoder(&packet, c.ipMode);
        EXPECT_EQ(acceptedAccessors(decoder), c.accepted);
    }
}

TEST_F(Nmcs2DecoderTest, SetAccessorsReadDataTwo)
{
    // Data 2 0xA5 is 1010 0101: bit 7 gives red on, bit 6 clear gives amber off, bit 5 gives
    // brightness 1, and the low bits give code 5.
    const DataPacket set = packetOf(frame(5, 0x20, 0, 0xA5));
    const Rs485Decoder decoder(&set, false);
    bool red = false, amber = true, lanterns = true;
    int bright = 0;
    uint8_t code = 0, sac = 0;
    ASSERT_TRUE(decoder.getSetCommand(red, amber, bright, code));
    EXPECT_TRUE(red);
    EXPECT_FALSE(amber);
    EXPECT_EQ(bright, 1);
    EXPECT_EQ(code, 5);
    ASSERT_TRUE(decoder.getLanternOverride(lanterns));
    EXPECT_FALSE(lanterns);

    // 0xC3 has red and amber both set. getSetCommand still fills red, amber, brightness 0 and code
    // 3 before returning false.
    const DataPacket both = packetOf(frame(5, 0x20, 0, 0xC3));
    EXPECT_FALSE(Rs485Decoder(&both, false).getSetCommand(red, amber, bright, code));
    EXPECT_TRUE(red && amber);
    EXPECT_EQ(bright, 0);
    EXPECT_EQ(code, 3);

    // Checks both edges of the range 1 to combinationCount over IP. sac is written even when the
    // value is refused, as 0 and combinationCount + 1 show.
    for (int value : {0, 1, Nmcs2TestCatalogue::combinationCount, Nmcs2TestCatalogue::combinationCount + 1}) {
        const DataPacket aspect = packetOf({0x20, 0, static_cast<uint8_t>(value)});
        EXPECT_EQ(Rs485Decoder(&aspect, true).getSetAspectCode(sac),
                  value >= 1 && value <= Nmcs2TestCatalogue::combinationCount)
            << value;
        EXPECT_EQ(sac, value);
    }
}

TEST_F(Nmcs2DecoderTest, StatusRepliesReadEveryDeviceKindsBits)
{
    {
        // Matrix indicator showing an aspect: bit 5 is dim/bright, the heater flag is not touched.
        const DataPacket lit = packetOf(frame(5, 0x23, 0x80, 0x63));
        // Data 1 0x80 gives flasher on and lamp off. Data 2 0x63 is 0110 0011: red off, amber on,
        // bit 5 set, and code 3 from the low bits.
        bool flasher = false, lamp = true, red = true, amber = false, shown = false, heater = true;
        int bright = 0;
        uint8_t code = 0;
        ASSERT_TRUE(Rs485Decoder(&lit, false)
                        .getEmiStatusReply(flasher, lamp, red, amber, shown, bright, heater, code));
        EXPECT_TRUE(flasher);
        EXPECT_FALSE(lamp);
        EXPECT_FALSE(red);
        EXPECT_TRUE(amber);
        EXPECT_TRUE(shown);
        EXPECT_EQ(bright, 1);
        EXPECT_TRUE(heater);
        EXPECT_EQ(code, 3);
        // Blank indicator: bit 5 is the heater, the brightness is not touched.
        const DataPacket blank = packetOf(frame(5, 0x23, 0x40, 0x00));
        bright = 7;
        ASSERT_TRUE(Rs485Decoder(&blank, false)
                        .getEmiStatusReply(flasher, lamp, red, amber, shown, bright, heater, code));
        EXPECT_TRUE(lamp);
        EXPECT_FALSE(shown);
        EXPECT_FALSE(heater);
        EXPECT_EQ(bright, 7);
        EXPECT_EQ(code, 0);
    }
    {
        // Data 1 0xA5 is 1010 0101, so bits 7 to 4 give lantern on, pixel off, message on and
        // power off. Its low nibble 5 joined with data 2 0xBC forms the 12-bit value 0x5BC.
        const DataPacket reply = packetOf({0x23, 0xA5, 0xBC});
        const Rs485Decoder decoder(&reply, true);
        bool lantern = false, pixel = true, message = false, power = true;
        uint16_t crc = 0;
        ASSERT_TRUE(decoder.getEmsStatusReply(lantern, pixel, message, power, crc));
        EXPECT_TRUE(lantern);
        EXPECT_FALSE(pixel);
        EXPECT_TRUE(message);
        EXPECT_FALSE(power);
        EXPECT_EQ(crc, 0x5BC);
        crc = 0;
        // The VMS multi-message reply reads the same bits, so the same 0x5BC comes back.
        ASSERT_TRUE(decoder.getVmsMultiMessageStatusReply(lantern, pixel, message, power, crc));
        EXPECT_EQ(crc, 0x5BC);
    }
    {
        // Data 2 0x0B comes back whole as the face, and data 1 0x83 yields brightness 1 with both
        // flags on.
        const DataPacket reply = packetOf(frame(5, 0x23, 0x83, 0x0B));
        const Rs485Decoder decoder(&reply, false);
        uint8_t face = 0;
        int bright = 0;
        bool lanterns = false, flasher = false;
        // The outputs start false, so each flag that reads true was written by the call.
        ASSERT_TRUE(decoder.getCieDecodeModeStatus(face, bright, lanterns, flasher));
        EXPECT_EQ(face, 0x0B);
        EXPECT_EQ(bright, 1);
        EXPECT_TRUE(lanterns);
        EXPECT_TRUE(flasher);
        lanterns = false;
        ASSERT_TRUE(decoder.getCieNmcs1ModeStatus(face, lanterns, flasher));
        EXPECT_TRUE(lanterns);
    }
    {
        // Data 1 bits 7..0: flasher, lanterns, message, lighting, data, heater/fan, maintenance, dimmer.
        const DataPacket reply = packetOf(frame(5, 0x23, 0b10101010, 0x8F));
        uint8_t face = 0;
        bool f[9] = {};
        ASSERT_TRUE(Rs485Decoder(&reply, false)
                        .getVmsSetStatusReply(face, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]));
        EXPECT_EQ(face, 0x0F);
        const bool expected[9] = {true, false, true, false, true, false, false, true, true};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(f[i], expected[i]) << i;
    }
    {
        // Data 1 bits 0..7: set correct, adaptation, faulty, bright, red, amber, flasher, heater.
        const DataPacket reply = packetOf({0x23, 0b01010110, 0x02});
        // Trace of 0b01010110: bit 0 clear reads as set incorrect, bits 1 and 2 give adaptation
        // and faulty, and bit 3 clear gives brightness 0. Bit 4 gives red, bit 5 clear gives amber
        // off, bit 6 gives flasher, and bit 7 clear gives heater off. Data 2 is SAC 2.
        bool setIncorrect = false, adaptation = false, faulty = false, red = false, amber = false,
             flasher = false, heater = true;
        int bright = 0;
        uint8_t sac = 0;
        ASSERT_TRUE(Rs485Decoder(&reply, true)
                        .getEmi94xxStatusReply(setIncorrect, adaptation, faulty, bright, red, amber, flasher,
                                               heater, sac));
        EXPECT_TRUE(setIncorrect);
        EXPECT_TRUE(adaptation);
        EXPECT_TRUE(faulty);
        EXPECT_EQ(bright, 0);
        EXPECT_TRUE(red);
        EXPECT_FALSE(amber);
        EXPECT_TRUE(flasher);
        EXPECT_FALSE(heater);
        EXPECT_EQ(sac, 2);
    }
}

TEST_F(Nmcs2DecoderTest, BroadcastTestAndMultiMessageAccessorsReadTheirFields)
{
    int bright = 5;
    const DataPacket flasher = packetOf(frame(255, 0x27, 1, 0));
    // Data 1 of 1 gives brightness 1; the luminance case below then overwrites it.
    ASSERT_TRUE(Rs485Decoder(&flasher, false).getFlasherSynchronisation(bright));
    EXPECT_EQ(bright, 1);

    bool given = true;
    uint8_t level = 0;
    // 0xFF in both data bytes means no state is given. Brightness is written as 0 and the level is
    // returned as 0xFF.
    const DataPacket noState = packetOf({0x2A, 0xFF, 0xFF});
    ASSERT_TRUE(Rs485Decoder(&noState, true).getLuminance(given, bright, level));
    EXPECT_FALSE(given);
    EXPECT_EQ(bright, 0);
    EXPECT_EQ(level, 0xFF);

    bool red = false, amber = true;
    uint8_t code = 0;
    // 0x92 is 1001 0010: red from bit 7, amber off from bit 6, and code 0x12 from the low six
    // bits. getTestCode returns the whole byte 0x92 instead.
    const DataPacket test = packetOf(frame(5, 0x24, 0, 0x92));
    ASSERT_TRUE(Rs485Decoder(&test, false).getTestCommand(red, amber, code));
    EXPECT_TRUE(red);
    EXPECT_FALSE(amber);
    EXPECT_EQ(code, 0x12);
    ASSERT_TRUE(Rs485Decoder(&test, false).getTestCode(code));
    EXPECT_EQ(code, 0x92);

    bool f[8] = {};
    // The EMS flags follow data 1 from bit 7 down, so 0b11001001 gives 1 1 0 0 1 0 0 1.
    // getEmi94xxTestResult returns that same byte whole as its SAC.
    const DataPacket result = packetOf(frame(5, 0x26, 0b11001001, 0x01));
    ASSERT_TRUE(
        Rs485Decoder(&result, false).getEmsTestResult(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
    const bool expected[8] = {true, true, false, false, true, false, false, true};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f[i], expected[i]) << i;
    bool passed = true;
    ASSERT_TRUE(Rs485Decoder(&result, false).getTestPassed(passed));
    EXPECT_FALSE(passed);
    uint8_t sac = 0;
    ASSERT_TRUE(Rs485Decoder(&result, false).getEmi94xxTestResult(sac, passed));
    EXPECT_EQ(sac, 0b11001001);

    bool lanterns = false;
    uint16_t crc = 0;
    // 0x8A sets bit 7 for lanterns, and its low nibble A joined with 0xBC gives 0xABC.
    const DataPacket end = packetOf(frame(0x10, 0x2C, 0x8A, 0xBC));
    ASSERT_TRUE(Rs485Decoder(&end, false).getMultiMessageEnd(lanterns, crc));
    EXPECT_TRUE(lanterns);
    EXPECT_EQ(crc, 0xABC);

    std::string text;
    // The last two payload bytes are the trailer: 0x0A gives lanterns off, and with 0xBC the value
    // 0xABC. Every byte before them, 0x20 included, is message text.
    const DataPacket ipMessage = packetOf({0x2C, 'H', 'I', 0x03, 0x20, 0x0A, 0xBC});
    ASSERT_TRUE(Rs485Decoder(&ipMessage, true).getIpMultiMessage(text, lanterns, crc));
    EXPECT_EQ(text, std::string("HI\x03\x20"));
    EXPECT_FALSE(lanterns);
    EXPECT_EQ(crc, 0xABC);
    // The shortest IP multi-message carries no data, only the trailer.
    const DataPacket noData = packetOf({0x2C, 0x81, 0x23});
    ASSERT_TRUE(Rs485Decoder(&noData, true).getIpMultiMessage(text, lanterns, crc));
    EXPECT_EQ(text, "");
    EXPECT_EQ(crc, 0x123);

    DataPacket acknowledged;
    // The payload after the control byte is copied into the given packet and compared by its hex
    // text.
    const DataPacket ipAck = packetOf({0x21, 0xD3, 0xBE, 0xB6});
    ASSERT_TRUE(Rs485Decoder(&ipAck, true).getIpAcknowledgement(acknowledged));
    EXPECT_EQ(acknowledged.toHexText(), packetOf({0xD3, 0xBE, 0xB6}).toHexText());
}

TEST_F(Nmcs2DecoderTest, IpTestResultsReadPairsAndStopAtTheCallersRoom)
{
    int count = -1;
    uint8_t sacs[MessageDecoder::maxIpTestResults] = {};
    bool passed[MessageDecoder::maxIpTestResults] = {};

    // The payload holds pairs of SAC then result, and a 0 result counts as passed. So 5,0 passes
    // and 7,1 fails.
    const DataPacket two = packetOf({0x26, 0x05, 0x00, 0x07, 0x01});
    ASSERT_TRUE(Rs485Decoder(&two, true).getIpTestResults(count, sacs, passed));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(sacs[0], 5);
    EXPECT_EQ(sacs[1], 7);
    EXPECT_TRUE(passed[0]);
    EXPECT_FALSE(passed[1]);

    // An odd payload fails and resets the count to 0 rather than leaving the earlier 2.
    const DataPacket odd = packetOf({0x26, 0x05, 0x00, 0x07});
    EXPECT_FALSE(Rs485Decoder(&odd, true).getIpTestResults(count, sacs, passed));
    EXPECT_EQ(count, 0);

    const DataPacket other = packetOf({0x22, 0x00, 0x00});
    // Preset to 9 to show that a valid message of another code succeeds and sets the count to 0.
    count = 9;
    EXPECT_TRUE(Rs485Decoder(&other, true).getIpTestResults(count, sacs, passed));
    EXPECT_EQ(count, 0);

    // A peer that sends more pairs than the tables hold (the fullest packet carries 511): the
    // first maxIpTestResults are kept, nothing is written past the tables.
    DataPacket many;
    many.pushBack(0x26);
    // Pair k carries SAC k and a result of 0 for even k and 1 for odd k. The loop stops at the
    // first failing pushBack, so the packet ends full.
    for (int i = 0; many.pushBack(static_cast<uint8_t>(i / 2)) && many.pushBack(i % 4 == 0 ? 0 : 1); i += 2) {
    }
    ASSERT_EQ(many.getLength(), DataPacket::capacity);
    ASSERT_TRUE(Rs485Decoder(&many, true).getIpTestResults(count, sacs, passed));
    EXPECT_EQ(count, MessageDecoder::maxIpTestResults);
    EXPECT_EQ(sacs[0], 0);
    // Pair 255 carries SAC 255 before the uint8_t cast wraps. Pair 1 has result 1, so it reads as
    // failed.
    EXPECT_EQ(sacs[255], 255);
    EXPECT_TRUE(passed[0]);
    EXPECT_FALSE(passed[1]);
}

struct DataCase {
    const char *what;
    Bytes bytes;
    bool ipMode;
    const char *signType;
    bool valid;
};

TEST_F(Nmcs2DecoderTest, DataRulesDependOnControlFieldAndSignType)
{
    // The sign type adds rules to a Set. Red is invalid for EMI443 but fine for EMI442. Red with
    // amber is invalid for both, yet passes for UNKNOWN. The EMI94xx SAC range of 1 to 3 is
    // matched by exact name, so "emi94xx" skips it, even for SAC 0.
    const DataCase cases[] = {
        {"red on a type without red lanterns", frame(5, 0x20, 0, 0x83), false, "EMI443", false},
        {"amber on a type without red lanterns", frame(5, 0x20, 0, 0x43), false, "EMI443", true},
        {"red on a type with red lanterns", frame(5, 0x20, 0, 0x83), false, "EMI442", true},
        {"red and amber, red type", frame(5, 0x20, 0, 0xC3), false, "EMI442", false},
        {"red and amber, no red type", frame(5, 0x20, 0, 0xC3), false, "EMI443", false},
        {"red and amber, no indicator kind", frame(5, 0x20, 0, 0xC3), false, "UNKNOWN", true},
        {"set with data 1 not 0", frame(5, 0x20, 1, 0x03), false, "UNKNOWN", false},
        {"SAC 0", frame(5, 0x20, 0, 0), false, "EMI94xx", false},
        {"SAC at the combination count", frame(5, 0x20, 0, 3), false, "EMI94xx", true},
        {"SAC above the combination count", frame(5, 0x20, 0, 4), false, "EMI94xx", false},
        {"intelligent indicator name is exact", frame(5, 0x20, 0, 0), false, "emi94xx", true},
        {"acknowledgement", frame(5, 0x21, 0x12, 0x34), false, "EMI442", true},
        {"status request 0 0", frame(5, 0x22, 0, 0), false, "EMI442", true},
        {"status request 0 1", frame(5, 0x22, 0, 1), false, "EMI442", false},
        {"status reply", frame(5, 0x23, 0xFF, 0xFF), false, "EMI442", true},
        {"test", frame(5, 0x24, 0xFF, 0xFF), false, "EMI442", true},
        {"request test result", frame(5, 0x25, 0, 0), false, "EMI94xx", true},
        {"all results over IP", {0x25, 0xFF, 0xFF}, true, "EMI94xx", true},
        {"all results on the serial line", frame(5, 0x25, 0xFF, 0xFF), false, "EMI94xx", false},
        {"all results from a matrix indicator", {0x25, 0xFF, 0xFF}, true, "EMI442", false},
        {"half of all results", {0x25, 0xFF, 0x00}, true, "EMI94xx", false},
        {"ip test result, odd payload", {0x26, 5, 0, 7}, true, "EMI94xx", false},
        {"ip test result, pairs", {0x26, 5, 0, 7, 1}, true, "EMI94xx", true},
        {"ip test result, odd, matrix indicator", {0x26, 5, 0, 7}, true, "EMI442", true},
        {"flasher bright", frame(255, 0x27, 1, 0), false, "UNKNOWN", true},
        {"flasher data 2 not 0", frame(255, 0x27, 1, 1), false, "UNKNOWN", false},
        {"flasher data 1 of 2", frame(255, 0x27, 2, 0), false, "UNKNOWN", false},
        {"luminance 2", frame(255, 0x2A, 2, 0), false, "UNKNOWN", false},
        {"luminance without state or level", frame(255, 0x2A, 0xFF, 0xFF), false, "UNKNOWN", true},
        {"luminance level 15", frame(255, 0x2A, 1, 15), false, "UNKNOWN", true},
        {"luminance level 16", frame(255, 0x2A, 1, 16), false, "UNKNOWN", false},
        {"multi-message part", frame(5, 0x2B, 0xFF, 0xFF), false, "UNKNOWN", true},
        {"multi-message end", frame(5, 0x2C, 0xFF, 0xFF), false, "UNKNOWN", true},
        {"device modification request 1 0", frame(5, 0x30, 1, 0), false, "UNKNOWN", false},
        {"device modification reply", frame(5, 0x31, 1, 2), false, "UNKNOWN", true},
        {"undefined code", frame(5, 0x28, 0, 0), false, "UNKNOWN", false},
        {"bad check byte", {5, 0x22, 0, 0, 0}, false, "UNKNOWN", false},
    };
    for (const DataCase &c : cases) {
        SCOPED_TRACE(c.what);
        const DataPacket packet = packetOf(c.bytes);
        // Other rows: a request for all results (0xFF 0xFF) is valid only over IP to EMI94xx, and
        // an odd IP test-result payload is refused only for EMI94xx. Luminance allows levels up to
        // 15 and the no-state pair 0xFF 0xFF. A bad check byte is invalid whatever the sign type.
        EXPECT_EQ(Rs485Decoder(&packet, c.ipMode).isDataValid(c.signType), c.valid);
    }
}

struct ReplyCase {
    const char *what;
    Bytes request;
    Bytes reply;
    bool ipMode;
    bool matches;
};

TEST_F(Nmcs2DecoderTest, ReplyMatchingFollowsTheRequestsControlField)
{
    // An acknowledgement answers a Set, a Test or a serial multi-message frame. It must come from
    // the same address, with each data byte complemented (0x00 0x25 against 0xFF 0xDA), and pass
    // its own length and check byte. A status request needs a status reply and a test-result
    // request a test result. Broadcasts, replies and undefined codes match nothing.
    const ReplyCase cases[] = {
        {"set acknowledged", {0x05, 0x20, 0x00, 0x25, 0x00}, {0x05, 0x21, 0xFF, 0xDA, 0x01}, false, true},
        {"other address", {0x05, 0x20, 0x00, 0x25, 0x00}, {0x06, 0x21, 0xFF, 0xDA, 0x02}, false, false},
        {"data not complemented",
         {0x05, 0x20, 0x00, 0x25, 0x00},
         {0x05, 0x21, 0x00, 0x25, 0x01},
         false,
         false},
        {"reply with bad check byte",
         {0x05, 0x20, 0x00, 0x25, 0x00},
         {0x05, 0x21, 0xFF, 0xDA, 0x00},
         false,
         false},
        {"short reply", {0x05, 0x20, 0x00, 0x25, 0x00}, {0x05, 0x21, 0xFF, 0xDA}, false, false},
        {"test acknowledged", frame(5, 0x24, 0, 0x85), frame(5, 0x21, 0xFF, 0x7A), false, true},
        {"test answered by status", frame(5, 0x24, 0, 0x85), frame(5, 0x23, 0xFF, 0x7A), false, false},
        {"status request", frame(5, 0x22, 0, 0), frame(5, 0x23, 0x40, 0x83), false, true},
        {"status request acknowledged", frame(5, 0x22, 0, 0), frame(5, 0x21, 0xFF, 0xFF), false, false},
        {"request test result", frame(5, 0x25, 0, 0), frame(5, 0x26, 0, 0), false, true},
        {"multi-message part", frame(5, 0x2B, 'A', 'B'), frame(5, 0x21, 0xBE, 0xBD), false, true},
        {"multi-message end", frame(5, 0x2C, 0x8A, 0xBC), frame(5, 0x21, 0x75, 0x43), false, true},
        {"device modification", frame(5, 0x30, 0, 0), frame(5, 0x31, 4, 2), false, true},
        {"broadcast is never answered", frame(255, 0x27, 1, 0), frame(255, 0x21, 0xFE, 0xFF), false, false},
        {"undefined request", frame(5, 0x28, 0, 0), frame(5, 0x21, 0xFF, 0xFF), false, false},
        {"reply to a reply", frame(5, 0x21, 0, 0), frame(5, 0x21, 0xFF, 0xFF), false, false},
        {"ip status", {0x22, 0, 0}, {0x23, 0x00, 0x05}, true, true},
        {"ip set", {0x20, 0x00, 0x25}, {0x21, 0xFF, 0xDA}, true, true},
        {"ip all results", {0x25, 0xFF, 0xFF}, {0x26, 1, 0, 2, 0, 3, 1}, true, true},
        {"ip one result, long reply", {0x25, 0x00, 0x00}, {0x26, 1, 0, 2, 0, 3, 1}, true, false},
        {"ip one result", {0x25, 0x00, 0x00}, {0x26, 1, 0}, true, true},
        {"ip all results, status reply", {0x25, 0xFF, 0xFF}, {0x23, 1, 0, 2, 0, 3, 1}, true, false},
        {"ip multi-message part", {0x2B, 'A', 'B'}, {0x21, 0xBE, 0xBD}, true, false},
        {"ip multi-message", {0x2C, 'A', 0x03, 0x8A, 0xBC}, {0x21, 0xBE, 0xFC, 0x75, 0x43}, true, true},
        {"ip multi-message, first byte wrong",
         {0x2C, 'A', 0x03, 0x8A, 0xBC},
         {0x21, 0xBF, 0xFC, 0x75, 0x43},
         true,
         false},
        {"ip multi-message, last byte wrong",
         {0x2C, 'A', 0x03, 0x8A, 0xBC},
         {0x21, 0xBE, 0xFC, 0x75, 0x42},
         true,
         false},
        {"ip multi-message, short reply",
         {0x2C, 'A', 0x03, 0x8A, 0xBC},
         {0x21, 0xBE, 0xFC, 0x75},
         true,
         false},
        {"ip two-byte reply", {0x22, 0, 0}, {0x23, 0}, true, false},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Over IP the whole multi-message payload is complemented byte for byte. A request for all
        // results takes any number of pairs, while a single-result request takes exactly one pair.
        // A 0x2B part never matches.
        EXPECT_EQ(Rs485Decoder::isReplyTo(packetOf(c.request), packetOf(c.reply), c.ipMode), c.matches);
    }
}

} // namespace
