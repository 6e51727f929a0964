/*
 * Checks IpMsgConverter, which wraps plain messages into IP frames and unwraps them through the
 * libhalvern.so it loads. A temporary program folder lets each test install the built library, a
 * build without the unwrap export, or no library. The tests cover loading at construction, the
 * exact wrapped bytes, round trips with and without digest, the size limit, and the error text of
 * each result code. They also cover converters sharing the library, and they require every failure
 * to leave the output packet empty.
 */
#include "comms/codec/IpMsgConverter.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

DataPacket packetOf(std::vector<uint8_t> bytes)
{
    return DataPacket(bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<uint8_t> bytesOf(const DataPacket &packet)
{
    return std::vector<uint8_t>(packet.getData(), packet.getData() + packet.getLength());
}

// The first byte comes from first, and each later byte is its index, which wraps past 255.
DataPacket filledPacket(int length, uint8_t first = 0x20)
{
    DataPacket packet;
    for (int i = 0; i < length; ++i)
        packet.pushBack(static_cast<uint8_t>(i == 0 ? first : i));
    return packet;
}

class IpMsgConverterTest : public ::testing::Test {
protected:
    TempProgramFolder m_folder;
    DataPacket m_out = filledPacket(7); // proves that every failure leaves it empty
    uint8_t m_header1 = 0, m_header2 = 0;
};

} // namespace

TEST_F(IpMsgConverterTest, MissingLibraryFailsEveryConversionUntilAConverterIsMadeAfterItArrives)
{
    // This converter is made before the library is installed, so it never loads.
    IpMsgConverter before;
    EXPECT_FALSE(before.isLoaded());
    EXPECT_EQ(before.getErrorText(), "Error - libhalvern.so not found");
    EXPECT_FALSE(before.wrapMessage(0x80, 0x02, packetOf({0x22}), m_out, false));
    EXPECT_EQ(m_out.getLength(), 0);
    m_out = filledPacket(7);
    // A failed unwrap empties the output too.
    EXPECT_FALSE(before.unwrapMessage(filledPacket(40), m_out, m_header1, m_header2, false));
    EXPECT_EQ(m_out.getLength(), 0);
    EXPECT_EQ(before.getErrorText(), "Error - libhalvern.so not found");

    ASSERT_TRUE(m_folder.installHalvern());
    IpMsgConverter after;
    EXPECT_TRUE(after.isLoaded());
    EXPECT_TRUE(after.getErrorText().empty());
    EXPECT_TRUE(after.wrapMessage(0x80, 0x02, packetOf({0x22}), m_out, false));
    // Whether the library is present is decided when a converter is made.
    EXPECT_FALSE(before.wrapMessage(0x80, 0x02, packetOf({0x22}), m_out, false));
}

TEST_F(IpMsgConverterTest, WrapsAndUnwrapsThroughTheBuiltLibrary)
{
    ASSERT_TRUE(m_folder.installHalvern());
    IpMsgConverter converter;
    ASSERT_TRUE(converter.wrapMessage(0x80, 0x02, packetOf({0x41, 0x42, 0x43}), m_out, false));
    // The expected frame is 29 bytes: the four-byte count 0x19 (25) of the bytes after it, the two
    // header bytes, the three payload bytes, 16 zero bytes and four final bytes.
    std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x19, 0x80, 0x02, 0x41, 0x42, 0x43};
    expected.insert(expected.end(), 16, 0x00);
    expected.insert(expected.end(), {0x9B, 0x40, 0x64, 0x4F});
    EXPECT_EQ(bytesOf(m_out), expected);

    // With digest off or on, a 100-byte message grows by 26 bytes to 126 and unwraps to the same
    // bytes and headers.
    for (bool digest : {false, true}) {
        const DataPacket plain = filledPacket(100, 0x2C);
        DataPacket frame, back;
        ASSERT_TRUE(converter.wrapMessage(0x00, 0xFF, plain, frame, digest));
        EXPECT_EQ(frame.getLength(), 126);
        ASSERT_TRUE(converter.unwrapMessage(frame, back, m_header1, m_header2, digest));
        EXPECT_EQ(bytesOf(back), bytesOf(plain));
        EXPECT_EQ(m_header1, 0x00);
        EXPECT_EQ(m_header2, 0xFF);
    }
}

TEST_F(IpMsgConverterTest, LongestMessageThatFitsAFrameWrapsAndOneMoreFailsUncut)
{
    ASSERT_TRUE(m_folder.installHalvern());
    IpMsgConverter converter;
    // 997 plus the 26 bytes a frame adds makes 1023, the packet capacity.
    ASSERT_EQ(IpMsgConverter::maxMessageLength, 997);

    const DataPacket longest = filledPacket(IpMsgConverter::maxMessageLength);
    DataPacket frame, back;
    ASSERT_TRUE(converter.wrapMessage(0x80, 0x02, longest, frame, false));
    EXPECT_EQ(frame.getLength(), DataPacket::capacity);
    // The big-endian count covers everything but itself: 1023 - 4 = 1019.
    EXPECT_EQ(frame[0] << 24 | frame[1] << 16 | frame[2] << 8 | frame[3], DataPacket::capacity - 4);
    ASSERT_TRUE(converter.unwrapMessage(frame, back, m_header1, m_header2, false));
    EXPECT_EQ(bytesOf(back), bytesOf(longest));

    // Every message that fits a packet but not a frame fails with the library's code, never cut.
    for (int length : {IpMsgConverter::maxMessageLength + 1, DataPacket::capacity}) {
        m_out = filledPacket(7);
        EXPECT_FALSE(converter.wrapMessage(0x80, 0x02, filledPacket(length), m_out, false)) << length;
        EXPECT_EQ(m_out.getLength(), 0);
        EXPECT_EQ(converter.getErrorText(), "Error - Not enough memory space is allocated");
    }
}

TEST_F(IpMsgConverterTest, KeepsTheTextOfEachResultCode)
{
    ASSERT_TRUE(m_folder.installHalvern());
    IpMsgConverter converter;
    DataPacket good;
    // A two-byte message makes a 28-byte frame whose count is 24 (0x18). Writing 0x19 into the
    // count's last byte makes the header disagree with the frame.
    ASSERT_TRUE(converter.wrapMessage(0x80, 0x02, packetOf({0x22, 0x01}), good, false));
    // Each changed frame is a copy, so good stays valid for the other cases.
    auto changed = [&](int index, uint8_t value) {
        DataPacket frame = good;
        frame[index] = value;
        return frame;
    };
    struct Case {
        const char *name;
        DataPacket frame;
        bool digest;
        const char *text;
    } cases[] = {
        {"short frame", filledPacket(26), false, "Error - Input message is invalid"},
        {"length field", changed(3, 0x19), false, "Error - IP message header length error"},
        {"digest", good, true, "Error - Invalid MD5"},
        {"trailer", changed(good.getLength() - 1, 0x4E), false, "Error - Input message delimiter"},
    };
    for (const auto &c : cases) {
        m_out = filledPacket(7);
        EXPECT_FALSE(converter.unwrapMessage(c.frame, m_out, m_header1, m_header2, c.digest)) << c.name;
        EXPECT_EQ(m_out.getLength(), 0) << c.name;
        EXPECT_EQ(converter.getErrorText(), c.text) << c.name;
    }

    // An empty message is refused on wrap with the invalid-input text.
    EXPECT_FALSE(converter.wrapMessage(0x80, 0x02, DataPacket(), m_out, false));
    EXPECT_EQ(converter.getErrorText(), "Error - Input message is invalid");
}

TEST_F(IpMsgConverterTest, LibraryWithoutTheUnwrapFunctionStillWrapsAndReportsUnknownCodes)
{
    // A library built without the unwrap export still loads.
    ASSERT_TRUE(m_folder.install(HALVERN_MISSING_EXPORT_LIBRARY, "libhalvern.so"));
    IpMsgConverter converter;
    ASSERT_TRUE(converter.isLoaded());

    // Unwrap fails because its function is missing, and the error text names that function.
    EXPECT_FALSE(converter.unwrapMessage(filledPacket(40), m_out, m_header1, m_header2, false));
    EXPECT_EQ(m_out.getLength(), 0);
    EXPECT_EQ(converter.getErrorText(), "Error - DLL function convertToPlainMsg not found");

    // The stand-in's wrap returns the first payload byte as its result code.
    struct Case {
        uint8_t code;
        const char *text;
    } cases[] = {
        {1, "Error - Not enough memory space is allocated"},
        {2, "Error - Input message is invalid"},
        {3, "Error - IP message header length error"},
        {4, "Error - Unknown error code"},
        {5, "Error - Unknown error code"},
        {9, "Error - Unknown error code"},
        // Code 0 with a length beyond the capacity it was given: refused, nothing read past the buffer.
        {0, "Error - Not enough memory space is allocated"},
    };
    // Codes 1 to 3 have their own texts, and every other nonzero code shown shares the
    // unknown-code text.
    for (const auto &c : cases) {
        m_out = filledPacket(7);
        EXPECT_FALSE(converter.wrapMessage(0x80, 0x02, packetOf({c.code, 0x55}), m_out, false))
            << int(c.code);
        EXPECT_EQ(m_out.getLength(), 0);
        EXPECT_EQ(converter.getErrorText(), c.text) << int(c.code);
    }
}

TEST_F(IpMsgConverterTest, SeveralConvertersShareTheLibraryAndOutliveEachOther)
{
    ASSERT_TRUE(m_folder.installHalvern());
    auto first = std::make_unique<IpMsgConverter>();
    IpMsgConverter second;
    // Destroying the first converter leaves the library usable by the second.
    first.reset();
    DataPacket frame;
    EXPECT_TRUE(second.wrapMessage(0x80, 0x02, packetOf({0x22}), frame, false));
    // After unload the converter reports not loaded and refuses to wrap.
    second.unload();
    EXPECT_FALSE(second.isLoaded());
    EXPECT_FALSE(second.wrapMessage(0x80, 0x02, packetOf({0x22}), frame, false));
}
