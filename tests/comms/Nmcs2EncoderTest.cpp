/*
 * Checks the NMCS2 encoder byte for byte, then against the decoder. A table pairs each
 * MessageEncoder call with the exact bytes it must leave in a DataPacket. Serial frames carry an
 * address and a trailing XOR check byte, while IP forms carry only the control byte and data. The
 * round-trip tests encode into one packet that Rs485Decoder instances are built on once, so each
 * decoder reads whatever the encoder wrote last. A catalogue loaded in the fixture supplies the
 * sign types that isDataValid checks against, and a last test checks which device replies
 * isReplyTo accepts for a request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Nmcs2TestSupport.h"
#include "comms/codec/Rs485Decoder.h"
#include "comms/codec/Rs485Encoder.h"

namespace {

// One row of the encoder table: a label for the failure trace, the call to make on a
// MessageEncoder, and the full packet contents expected afterwards.
struct EncoderCase {
    const char *what;
    std::function<void(MessageEncoder &)> encode;
    Bytes expected;
};

// Each case encodes into a packet already holding other bytes and compares every byte that is
// left.
TEST(Nmcs2EncoderTest, EveryOperationWritesItsBytes)
{
    // The 'bytes' and 'code and bytes' cases copy only the first three and two of these bytes, so
    // the length argument, not the array size, decides what is written. The IP multi-message case
    // uses all four.
    const uint8_t text[] = {'A', 'B', 0x03, 0x20};
    // Given to the IP encoders, but no IP expectation contains it, and the 'any text' case shows
    // the status request bytes do not depend on it.
    const std::string ip = "127.0.0.1:5000";
    // Worked example: the status request to 0x12 is 0x12, 0x22, 0, 0 with check byte 0x12^0x22 =
    // 0x30. Comparing the set rows, data2 uses 0x80 for red, 0x40 for amber, 0x20 for bright and
    // the low bits for the code, so amber, bright and code 3 give 0x63; brightness 2 counts as
    // dim. Multi-message end puts lanterns in bit 7 of data1 and a 12-bit CRC across data1's low
    // nibble and data2, so 0xABC gives 0x8A, 0xBC, and 0xFABC loses its top nibble. Broadcasts use
    // address 0xFF.
    const EncoderCase cases[] = {
        {"status request",
         [](MessageEncoder &e) { e.encodeStatusRequest(0x12); },
         {0x12, 0x22, 0x00, 0x00, 0x30}},
        {"set, bright",
         [](MessageEncoder &e) { e.encodeSet(5, false, true, 1, 3); },
         {0x05, 0x20, 0x00, 0x63, 0x46}},
        {"set, brightness 2 is dim", [](MessageEncoder &e) { e.encodeSet(5, false, true, 2, 3); },
         frame(5, 0x20, 0, 0x43)},
        {"set, red", [](MessageEncoder &e) { e.encodeSet(5, true, false, 0, 7); }, frame(5, 0x20, 0, 0x87)},
        {"set data", [](MessageEncoder &e) { e.encodeSetData(9, 0x02); }, frame(9, 0x20, 0, 0x02)},
        {"flasher bright",
         [](MessageEncoder &e) { e.encodeFlasherSynchronisation(1); },
         {0xFF, 0x27, 0x01, 0x00, 0xD9}},
        {"flasher dim",
         [](MessageEncoder &e) { e.encodeFlasherSynchronisation(0); },
         {0xFF, 0x27, 0x00, 0x00, 0xD8}},
        {"luminance", [](MessageEncoder &e) { e.encodeLuminance(1, 9); }, frame(255, 0x2A, 1, 9)},
        {"luminance level",
         [](MessageEncoder &e) { e.encodeLuminanceLevel(7); },
         {0xFF, 0x2A, 0xFF, 0x07, 0x2D}},
        {"multi-message end",
         [](MessageEncoder &e) { e.encodeMultiMessageEnd(0x10, true, 0xABC); },
         {0x10, 0x2C, 0x8A, 0xBC, 0x0A}},
        {"multi-message restart",
         [](MessageEncoder &e) { e.encodeMultiMessageEnd(0x10, false, 0); },
         {0x10, 0x2C, 0x00, 0x00, 0x3C}},
        {"multi-message end, CRC wider than 12 bits",
         [](MessageEncoder &e) { e.encodeMultiMessageEnd(1, false, 0xFABC); }, frame(1, 0x2C, 0x0A, 0xBC)},
        {"multi-message part", [](MessageEncoder &e) { e.encodeMultiMessagePart(3, 'H', 'I'); },
         frame(3, 0x2B, 'H', 'I')},
        {"frame with wrong check byte",
         [](MessageEncoder &e) { e.encodeFrameWithChecksum(1, 0x22, 0, 0, 0); },
         {0x01, 0x22, 0x00, 0x00, 0x00}},
        {"frame", [](MessageEncoder &e) { e.encodeFrame(1, 0x28, 2, 3); }, frame(1, 0x28, 2, 3)},
        {"acknowledgement",
         [](MessageEncoder &e) { e.encodeAcknowledgement(5, 0xFF, 0xDA); },
         {0x05, 0x21, 0xFF, 0xDA, 0x01}},
        {"device modification request", [](MessageEncoder &e) { e.encodeDeviceModificationRequest(4); },
         frame(4, 0x30, 0, 0)},
        {"device modification reply", [](MessageEncoder &e) { e.encodeDeviceModificationReply(4, 7, 2); },
         frame(4, 0x31, 7, 2)},
        {"status reply",
         [](MessageEncoder &e) { e.encodeStatusReply(6, true, true, false, true, 1, 99, 0x11); },
         frame(6, 0x23, 0xC0, 0x71)},
        {"request test result", [](MessageEncoder &e) { e.encodeRequestTestResult(6); },
         frame(6, 0x25, 0, 0)},
        {"test code", [](MessageEncoder &e) { e.encodeTestCode(6, 2); }, frame(6, 0x24, 0, 2)},
        {"test", [](MessageEncoder &e) { e.encodeTest(6, true, true, 0x05); }, frame(6, 0x24, 0, 0xC5)},
        {"test stage", [](MessageEncoder &e) { e.encodeTestStage(6, 3); }, frame(6, 0x24, 0, 3)},
        {"test passed", [](MessageEncoder &e) { e.encodeTestResult(6, true); }, frame(6, 0x26, 0, 0)},
        {"test failed", [](MessageEncoder &e) { e.encodeTestResult(6, false); }, frame(6, 0x26, 0, 0xFF)},
        {"test result flags",
         [](MessageEncoder &e) { e.encodeTestResultFlags(6, true, true, true, true, true, true, true); },
         frame(6, 0x26, 0xF7, 0)},
        {"one test result flag",
         [](MessageEncoder &e) {
             // The seven flags fill bits 7, 6, 5, 4, 2, 1 and 0 of data1 in argument order. All
             // true gives 0xF7, and this fourth flag alone gives 0x10; bit 3 stays clear.
             e.encodeTestResultFlags(6, false, false, false, true, false, false, false);
         },
         frame(6, 0x26, 0x10, 0)},
        {"set face", [](MessageEncoder &e) { e.encodeSetFace(8, 0x0C, 1, true); }, frame(8, 0x20, 0, 0xAC)},
        {"set face dim, lanterns off", [](MessageEncoder &e) { e.encodeSetFace(8, 0x0C, 0, false); },
         frame(8, 0x20, 0, 0x0C)},
        {"bytes", [&](MessageEncoder &e) { e.encodeBytes(text, 3); }, {'A', 'B', 0x03}},
        {"code and bytes", [&](MessageEncoder &e) { e.encodeCodeAndBytes(0x2C, text, 2); }, {0x2C, 'A', 'B'}},
        {"ip message", [](MessageEncoder &e) { e.encodeIpMessage(0x28, 1, 2); }, {0x28, 1, 2}},
        {"ip status request", [&](MessageEncoder &e) { e.encodeIpStatusRequest(ip); }, {0x22, 0x00, 0x00}},
        {"ip status request, any text",
         [](MessageEncoder &e) { e.encodeIpStatusRequest("not an address"); },
         {0x22, 0x00, 0x00}},
        {"ip device modification",
         [&](MessageEncoder &e) { e.encodeIpDeviceModificationRequest(ip); },
         {0x30, 0, 0}},
        {"ip flasher", [](MessageEncoder &e) { e.encodeIpFlasherSynchronisation(1); }, {0x27, 1, 0}},
        {"ip luminance", [](MessageEncoder &e) { e.encodeIpLuminance(3, 12); }, {0x2A, 0, 12}},
        {"ip set", [&](MessageEncoder &e) { e.encodeIpSet(ip, true, false, 1, 4); }, {0x20, 0, 0xA4}},
        {"ip set data", [&](MessageEncoder &e) { e.encodeIpSetData(ip, 2); }, {0x20, 0, 2}},
        {"ip request test result", [&](MessageEncoder &e) { e.encodeIpRequestTestResult(ip); }, {0x25, 0, 0}},
        {"ip request all test results",
         [&](MessageEncoder &e) { e.encodeIpRequestAllTestResults(ip); },
         {0x25, 0xFF, 0xFF}},
        {"ip test code", [&](MessageEncoder &e) { e.encodeIpTestCode(ip, 1); }, {0x24, 0, 1}},
        {"ip test", [&](MessageEncoder &e) { e.encodeIpTest(ip, false, true, 2); }, {0x24, 0, 0x42}},
        {"ip test stage", [&](MessageEncoder &e) { e.encodeIpTestStage(ip, 3); }, {0x24, 0, 3}},
        {"ip set face", [&](MessageEncoder &e) { e.encodeIpSetFace(ip, 3, 1, true); }, {0x20, 0, 0xA3}},
        {"ip multi-message",
         [&](MessageEncoder &e) { e.encodeIpMultiMessage(ip, text, 4, true, 0x1FF); },
         {0x2C, 'A', 'B', 0x03, 0x20, 0x81, 0xFF}},
        {"ip multi-message without data",
         [&](MessageEncoder &e) { e.encodeIpMultiMessage(ip, text, 0, false, 0x123); },
         {0x2C, 0x01, 0x23}},
    };
    // Each case starts from a fresh eight-byte packet of 0xEE, longer than any frame. A call that
    // appended instead of replacing, or left old bytes behind, would show extra 0xEE bytes.
    for (const EncoderCase &c : cases) {
        SCOPED_TRACE(c.what);
        DataPacket packet = packetOf({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
        // The encoder writes through this pointer into the local packet, and the case's function
        // reaches it only as a MessageEncoder.
        Rs485Encoder encoder(&packet);
        c.encode(encoder);
        // Each call replaces the whole packet.
        EXPECT_EQ(bytesOf(packet), c.expected);
    }
}

// Checks that encoders clip at DataPacket::capacity, and that null data or a negative length leave
// an empty packet.
TEST(Nmcs2EncoderTest, MessagesLongerThanThePacketAreCut)
{
    // Ten bytes more than a packet can hold.
    std::vector<uint8_t> big(DataPacket::capacity + 10, 'X');
    DataPacket packet;
    Rs485Encoder encoder(&packet);

    encoder.encodeBytes(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(packet.getLength(), DataPacket::capacity);

    // The control byte stays first, and the data fills only the remaining capacity - 1 places.
    encoder.encodeCodeAndBytes(0x2C, big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(packet.getLength(), DataPacket::capacity);
    EXPECT_EQ(packet[0], 0x2C);

    // One control byte, capacity - 3 data bytes and two CRC bytes fill the packet exactly. The
    // final 0x23, the low byte of CRC 0x123, shows that the tail is kept when the total equals
    // capacity.
    encoder.encodeIpMultiMessage("", big.data(), DataPacket::capacity - 3, true, 0x123);
    EXPECT_EQ(packet.getLength(), DataPacket::capacity);
    EXPECT_EQ(packet[DataPacket::capacity - 1], 0x23);

    // A null source empties the packet instead of keeping the previous capacity-long contents; a
    // negative length below does the same.
    encoder.encodeBytes(nullptr, 5);
    EXPECT_EQ(packet.getLength(), 0);
    encoder.encodeBytes(big.data(), -1);
    EXPECT_EQ(packet.getLength(), 0);
}

// Encodes each message type and reads it back with the decoder of the same form.
class Nmcs2RoundTripTest : public ::testing::Test {
protected:
    // Every round-trip test needs the catalogue loaded into ConfigurationManager, so the test
    // stops here when it is not.
    void SetUp() override { ASSERT_TRUE(m_catalogue.loaded()); }

    Nmcs2TestCatalogue m_catalogue;
    DataPacket m_packet;
    // Declared after m_packet, so the packet exists before the encoder takes its address.
    // Everything the fixture encodes lands in m_packet.
    Rs485Encoder m_encoder{&m_packet};
};

// Sends every serial request and reply through encode and then decode for three device addresses,
// none of them the broadcast address 255.
TEST_F(Nmcs2RoundTripTest, SerialMessagesDecodeToWhatWasEncoded)
{
    for (int address : {1, 0x12, 254}) {
        SCOPED_TRACE(address);
        const auto a = static_cast<uint8_t>(address);
        // Built once per address on m_packet; each later decode reads the frame the encoder wrote
        // most recently.
        const Rs485Decoder d(&m_packet, false);

        // The three low bits give all eight combinations of red, amber and bright.
        for (int bits = 0; bits < 8; ++bits) {
            const bool red = bits & 1, amber = bits & 2;
            const int brightness = (bits & 4) ? 1 : 0;
            m_encoder.encodeSet(a, red, amber, brightness, 0x15);
            // The outputs start opposite to the expected values, and b starts at -1, so a getter
            // that did not write them would fail the checks.
            bool r = !red, am = !amber;
            int b = -1;
            uint8_t code = 0;
            // getSetCommand returns false when red and amber are both set, but the checks below
            // show it still fills every output in that case.
            EXPECT_EQ(d.getSetCommand(r, am, b, code), !(red && amber));
            EXPECT_EQ(d.getAddress(), a);
            EXPECT_EQ(r, red);
            EXPECT_EQ(am, amber);
            EXPECT_EQ(b, brightness);
            EXPECT_EQ(code, 0x15);
            EXPECT_TRUE(d.isRequest());

            // The flasher and lamp arguments are fed red and amber so that their decoded values
            // can be checked against known inputs.
            m_encoder.encodeStatusReply(a, red, amber, red, amber, brightness, 0, 0x0A);
            bool flasher = false, lamp = false, shown = false, heater = false;
            ASSERT_TRUE(d.getEmiStatusReply(flasher, lamp, r, am, shown, b, heater, code));
            EXPECT_EQ(flasher, red);
            EXPECT_EQ(lamp, amber);
            EXPECT_EQ(r, red);
            EXPECT_EQ(am, amber);
            EXPECT_EQ(b, brightness);
            EXPECT_EQ(code, 0x0A);

            m_encoder.encodeTest(a, red, amber, 0x0B);
            ASSERT_TRUE(d.getTestCommand(r, am, code));
            EXPECT_EQ(r, red);
            EXPECT_EQ(am, amber);
            EXPECT_EQ(code, 0x0B);

            // For the face form, the decoder's first output carries the lanterns flag and the code
            // output carries the face number.
            m_encoder.encodeSetFace(a, 0x0D, brightness, red);
            uint8_t face = 0;
            bool lanterns = !red;
            ASSERT_TRUE(d.getSetCommand(lanterns, am, b, face));
            EXPECT_EQ(lanterns, red);
            EXPECT_EQ(b, brightness);
            EXPECT_EQ(face, 0x0D);
        }

        m_encoder.encodeSetData(a, 2);
        uint8_t sac = 0;
        EXPECT_TRUE(d.getSetAspectCode(sac));
        EXPECT_EQ(sac, 2);
        // 0x40 as set data reads back as lantern override on.
        m_encoder.encodeSetData(a, 0x40);
        bool lanterns = false;
        ASSERT_TRUE(d.getLanternOverride(lanterns));
        EXPECT_TRUE(lanterns);

        m_encoder.encodeAcknowledgement(a, 0x12, 0x34);
        uint8_t d1 = 0, d2 = 0;
        ASSERT_TRUE(d.getAcknowledgement(d1, d2));
        EXPECT_EQ(d1, 0x12);
        EXPECT_EQ(d2, 0x34);

        m_encoder.encodeStatusRequest(a);
        EXPECT_TRUE(d.isStatusRequest());
        // A status request counts as valid for EMI442, which the test catalogue defines.
        EXPECT_TRUE(d.isDataValid("EMI442"));

        m_encoder.encodeDeviceModificationRequest(a);
        EXPECT_TRUE(d.isDeviceModificationRequest());
        m_encoder.encodeDeviceModificationReply(a, 0x33, 0x44);
        ASSERT_TRUE(d.getDeviceModificationReply(d1, d2));
        EXPECT_EQ(d1, 0x33);
        EXPECT_EQ(d2, 0x44);

        m_encoder.encodeRequestTestResult(a);
        EXPECT_TRUE(d.isRequestTestResult());
        // Both outcomes are encoded, and p starts at the opposite value each time.
        for (bool passed : {true, false}) {
            m_encoder.encodeTestResult(a, passed);
            bool p = !passed;
            ASSERT_TRUE(d.getTestPassed(p));
            EXPECT_EQ(p, passed);
        }
        m_encoder.encodeTestCode(a, 3);
        uint8_t code = 0;
        ASSERT_TRUE(d.getTestCode(code));
        EXPECT_EQ(code, 3);
        m_encoder.encodeTestStage(a, 2);
        ASSERT_TRUE(d.getTestAspectCode(code));
        EXPECT_EQ(code, 2);

        // Each pass sets one flag. Bit 3 has no encoder argument, so it is skipped, and f[3] must
        // read false on every pass.
        for (int flag = 0; flag < 8; ++flag) {
            if (flag == 3)
                continue; // bit 3 is never written
            // True only for the bit under test, so exactly one argument is set.
            const auto on = [&](int bit) { return bit == flag; };
            m_encoder.encodeTestResultFlags(a, on(7), on(6), on(5), on(4), on(2), on(1), on(0));
            bool f[8] = {};
            ASSERT_TRUE(d.getEmsTestResult(f[7], f[6], f[5], f[4], f[3], f[2], f[1], f[0]));
            for (int bit = 0; bit < 8; ++bit)
                EXPECT_EQ(f[bit], bit == flag) << flag << " " << bit;
        }

        m_encoder.encodeMultiMessagePart(a, 'Q', 0x03);
        ASSERT_TRUE(d.getMultiMessagePart(d1, d2));
        EXPECT_EQ(d1, 'Q');
        EXPECT_EQ(d2, 0x03);
        // 0, 0x5A5 and 0xFFF all fit in 12 bits and must read back whole. Lanterns is tied to a
        // non-zero CRC only so that it varies too.
        for (int crc : {0, 0x5A5, 0xFFF}) {
            m_encoder.encodeMultiMessageEnd(a, crc != 0, crc);
            uint16_t c = 0;
            ASSERT_TRUE(d.getMultiMessageEnd(lanterns, c));
            EXPECT_EQ(lanterns, crc != 0);
            EXPECT_EQ(c, crc);
        }
    }
}

// Broadcast messages are read through a serial and an IP decoder on the same packet, each checking
// the form that was just written.
TEST_F(Nmcs2RoundTripTest, BroadcastsDecodeToWhatWasEncoded)
{
    const Rs485Decoder serial(&m_packet, false);
    const Rs485Decoder ip(&m_packet, true);
    for (int brightness : {0, 1}) {
        int b = -1;
        m_encoder.encodeFlasherSynchronisation(brightness);
        ASSERT_TRUE(serial.getFlasherSynchronisation(b));
        EXPECT_EQ(b, brightness);
        // Serial broadcasts carry nmcs2BroadcastAddress in place of a device address.
        EXPECT_EQ(serial.getAddress(), nmcs2BroadcastAddress);
        EXPECT_TRUE(serial.isBroadcast());
        EXPECT_TRUE(serial.isDataValid("UNKNOWN"));
        m_encoder.encodeIpFlasherSynchronisation(brightness);
        ASSERT_TRUE(ip.getFlasherSynchronisation(b));
        EXPECT_EQ(b, brightness);

        bool given = false;
        uint8_t level = 0;
        m_encoder.encodeLuminance(brightness, 15);
        ASSERT_TRUE(serial.getLuminance(given, b, level));
        EXPECT_TRUE(given);
        EXPECT_EQ(b, brightness);
        EXPECT_EQ(level, 15);
        EXPECT_TRUE(serial.isDataValid("UNKNOWN"));
        m_encoder.encodeIpLuminance(brightness, 4);
        ASSERT_TRUE(ip.getLuminance(given, b, level));
        EXPECT_EQ(b, brightness);
        EXPECT_EQ(level, 4);
    }
    bool given = true;
    int b = -1;
    uint8_t level = 0;
    // The level-only form reads back with given false, so only the level is checked, not the
    // brightness.
    m_encoder.encodeLuminanceLevel(6);
    ASSERT_TRUE(serial.getLuminance(given, b, level));
    EXPECT_FALSE(given);
    EXPECT_EQ(level, 6);
    EXPECT_TRUE(serial.isDataValid("UNKNOWN"));
}

// IP requests must decode for a decoder bound to the same address text, and a reply built the way
// a device answers must be matched to its request.
TEST_F(Nmcs2RoundTripTest, IpMessagesDecodeToWhatWasEncodedAndMatchTheirReplies)
{
    const std::string ip = "127.0.0.1:5000";
    const Rs485Decoder d(&m_packet, true, ip);
    bool red = false, amber = false;
    int bright = 0;
    uint8_t code = 0;

    m_encoder.encodeIpSet(ip, true, false, 1, 9);
    ASSERT_TRUE(d.getSetCommand(red, amber, bright, code));
    EXPECT_TRUE(red);
    EXPECT_FALSE(amber);
    EXPECT_EQ(bright, 1);
    EXPECT_EQ(code, 9);
    m_encoder.encodeIpSetData(ip, 3);
    ASSERT_TRUE(d.getSetAspectCode(code));
    EXPECT_EQ(code, 3);
    m_encoder.encodeIpSetFace(ip, 5, 0, true);
    ASSERT_TRUE(d.getSetCommand(red, amber, bright, code));
    EXPECT_TRUE(red);
    EXPECT_EQ(bright, 0);
    EXPECT_EQ(code, 5);

    m_encoder.encodeIpStatusRequest(ip);
    EXPECT_TRUE(d.isStatusRequest());
    m_encoder.encodeIpDeviceModificationRequest(ip);
    EXPECT_TRUE(d.isDeviceModificationRequest());
    m_encoder.encodeIpRequestTestResult(ip);
    EXPECT_TRUE(d.isRequestTestResult());
    m_encoder.encodeIpRequestAllTestResults(ip);
    EXPECT_TRUE(d.isRequestTestResult());
    // After the request for all test results, the data counts as valid for the intelligent
    // indicator type but not for EMI442.
    EXPECT_TRUE(d.isDataValid("EMI94xx"));
    EXPECT_FALSE(d.isDataValid("EMI442"));

    m_encoder.encodeIpTest(ip, false, true, 7);
    ASSERT_TRUE(d.getTestCommand(red, amber, code));
    EXPECT_FALSE(red);
    EXPECT_TRUE(amber);
    EXPECT_EQ(code, 7);
    m_encoder.encodeIpTestCode(ip, 1);
    ASSERT_TRUE(d.getTestCode(code));
    EXPECT_EQ(code, 1);
    m_encoder.encodeIpTestStage(ip, 2);
    ASSERT_TRUE(d.getTestAspectCode(code));
    EXPECT_EQ(code, 2);

    // Built with an explicit length so that the embedded 0x00 stays in the string and must survive
    // the round trip along with the 0x03 bytes.
    const std::string data = std::string("HELLO\x03\x00\x03", 8);
    m_encoder.encodeIpMultiMessage(ip, reinterpret_cast<const uint8_t *>(data.data()),
                                   static_cast<int>(data.size()), true, 0xA5C);
    std::string back;
    bool lanterns = false;
    uint16_t crc = 0;
    ASSERT_TRUE(d.getIpMultiMessage(back, lanterns, crc));
    EXPECT_EQ(back, data);
    EXPECT_TRUE(lanterns);
    EXPECT_EQ(crc, 0xA5C);

    // The device's acknowledgement complements every byte after the control byte.
    const DataPacket request = m_packet;
    DataPacket reply;
    reply.pushBack(CF_ACKNOWLEDGEMENT);
    // Starting from index 1 gives the reply the request's length; getIpAcknowledgement then yields
    // one byte fewer, the bytes after the control byte.
    for (int i = 1; i < request.getLength(); ++i)
        reply.pushBack(static_cast<uint8_t>(~request[i]));
    EXPECT_TRUE(Rs485Decoder::isReplyTo(request, reply, true));
    DataPacket acknowledged;
    // A separate decoder reads the reply packet.
    ASSERT_TRUE(Rs485Decoder(&reply, true).getIpAcknowledgement(acknowledged));
    EXPECT_EQ(acknowledged.getLength(), request.getLength() - 1);
}

// A second encoder writes device replies into their own packet, so m_packet keeps the request that
// isReplyTo compares against.
TEST_F(Nmcs2RoundTripTest, SerialRequestsMatchTheAcknowledgementsADeviceWouldSend)
{
    DataPacket reply;
    Rs485Encoder device(&reply);
    const Rs485Decoder request(&m_packet, false);

    m_encoder.encodeSet(7, false, true, 1, 2);
    // The acknowledgement carries the complement of each request data byte, read back from
    // m_packet.
    device.encodeAcknowledgement(7, static_cast<uint8_t>(~request.getDataByte1()),
                                 static_cast<uint8_t>(~request.getDataByte2()));
    EXPECT_TRUE(Rs485Decoder::isReplyTo(m_packet, reply, false));
    // Same data but address 8 instead of 7, so isReplyTo must reject it.
    device.encodeAcknowledgement(8, static_cast<uint8_t>(~request.getDataByte1()),
                                 static_cast<uint8_t>(~request.getDataByte2()));
    EXPECT_FALSE(Rs485Decoder::isReplyTo(m_packet, reply, false));

    m_encoder.encodeStatusRequest(7);
    // A status reply, a test result and a device modification reply each count as the answer to
    // their own request type.
    device.encodeStatusReply(7, false, false, false, true, 1, 0, 2);
    EXPECT_TRUE(Rs485Decoder::isReplyTo(m_packet, reply, false));

    m_encoder.encodeRequestTestResult(7);
    device.encodeTestResult(7, true);
    EXPECT_TRUE(Rs485Decoder::isReplyTo(m_packet, reply, false));

    m_encoder.encodeDeviceModificationRequest(7);
    device.encodeDeviceModificationReply(7, 1, 2);
    EXPECT_TRUE(Rs485Decoder::isReplyTo(m_packet, reply, false));
}

} // namespace
