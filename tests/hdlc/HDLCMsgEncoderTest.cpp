/*
 * Checks the encoder in both directions. Each request is encoded as the field a frame carries and
 * as the message form used for logging. Long site and device data are cut into numbered parts,
 * with a CRC at the end of the message. Frames of one kind are joined back into a message, and
 * frames of any other kind are refused.
 */
#include "comms/hdlc/HDLCMsgEncoder.h"
#include "comms/hdlc/SDLCFrame.h"
#include "core/base/Crc.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HDLCMsgEncoder, SingleFrameRequestsInBothForms)
{
    ByteSequence field;
    ByteSequence message;
    // The field starts with all four leading arguments (5, 2, 0, 7) ahead of the CI byte, while
    // the message keeps only the first two. The last flag picks the final byte: true gives 0x00
    // and false gives 0xFF.
    HDLCMsgEncoder::encodeFaultReport(field, message, 5, 2, 0, 7, 1, 3, 4, 9, true);
    EXPECT_EQ(field, (ByteSequence{5, 2, 0, 7, 0x1D, 1, 3, 4, 9, 0x00}));
    EXPECT_EQ(message, (ByteSequence{5, 2, 0x1D, 1, 3, 4, 9, 0x00}));
    HDLCMsgEncoder::encodeFaultReport(field, message, 5, 2, 0, 7, 1, 3, 4, 9, false);
    EXPECT_EQ(message.back(), 0xFF);
    // Update time and dim carry no addresses in the field; their message form is led by 255 and
    // the second argument.
    HDLCMsgEncoder::encodeUpdateTime(field, message, 2, 14, 3, 7);
    EXPECT_EQ(field, (ByteSequence{0x10, 14, 3, 7}));
    EXPECT_EQ(message, (ByteSequence{255, 2, 0x10, 14, 3, 7}));
    HDLCMsgEncoder::encodeDimSignals(field, message, 3);
    EXPECT_EQ(field, (ByteSequence{0x47}));
    EXPECT_EQ(message, (ByteSequence{255, 3, 0x47}));
}

TEST(HDLCMsgEncoder, SiteDataIsSplitAtTheFrameLength)
{
    // bytes is the number of values, fits is what encodeSiteData should return, and partSizes and
    // cis hold the expected length and CI of each part in order.
    struct Case {
        int bytes;
        bool fits;
        std::vector<std::size_t> partSizes; // header included
        std::vector<uint8_t> cis;
    };
    // Each part has a 5-byte header and up to 59 payload bytes, and the payload ends with the 2
    // CRC bytes. With 57 values, 5 + 57 + 2 = 64 fits in one part. With 58 values, 60 payload
    // bytes split as 59 and 1 over two parts. At 1768 values, 1770 bytes fill exactly 30 parts,
    // and 1769 would need a 31st.
    const Case cases[] = {
        {0, true, {7}, {0x39}}, {57, true, {64}, {0x39}}, {58, true, {64, 6}, {0x38, 0x39}},
        {1768, true, {}, {}},   {1769, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        // Every value is 0x1234, but only its low byte 0x34 is kept, as the CRC over a run of 0x34
        // bytes below shows.
        std::vector<int> values(static_cast<std::size_t>(c.bytes), 0x1234);
        ByteSequence parts[HDLCMsgEncoder::maxParts];
        ByteSequence message;
        int count = 0;
        EXPECT_EQ(
            HDLCMsgEncoder::encodeSiteData(parts, message, 5, 2, 0, 9, values.data(), c.bytes, 68, count),
            c.fits);
        if (!c.fits)
            continue;
        // The message is two addresses and the CI, one byte per value, then the two CRC bytes.
        EXPECT_EQ(message.size(), 3u + c.bytes + 2u);
        const ByteSequence data(static_cast<std::size_t>(c.bytes), 0x34);
        const uint16_t crc = calculateCrc16(data);
        // The CRC is stored high byte first.
        EXPECT_EQ(message[message.size() - 2], crc >> 8);
        EXPECT_EQ(message.back(), crc & 0xFF);
        if (c.bytes == 1768) {
            EXPECT_EQ(count, 30);
        }
        // Only the last part carries 0x39; any part before it carries 0x38.
        for (std::size_t i = 0; i < c.partSizes.size(); ++i) {
            EXPECT_EQ(parts[i].size(), c.partSizes[i]);
            // Byte 2 counts parts from 0, and byte 3 repeats the ninth argument (9) in every part.
            EXPECT_EQ(parts[i][2], i); // PSN
            EXPECT_EQ(parts[i][3], 9); // MSN
            EXPECT_EQ(parts[i][4], c.cis[i]);
        }
    }
}

TEST(HDLCMsgEncoder, DeviceDataCarriesItsCrcAndLanterns)
{
    // 118 payload bytes at 59 per part make exactly two parts.
    const std::string text(115, 'A'); // with the address and the two CRC bytes: 118
    ByteSequence parts[HDLCMsgEncoder::maxParts];
    ByteSequence message;
    int count = 0;
    ASSERT_TRUE(HDLCMsgEncoder::encodeDeviceData(parts, message, 5, 2, 0, 1, 0x21, text, true, 68, count));
    ASSERT_EQ(count, 2);
    // Device data uses its own pair of CIs: 0x49 for the part that is followed by another and 0x4A
    // for the last.
    EXPECT_EQ(parts[0][4], 0x49);
    EXPECT_EQ(parts[1][4], 0x4A);
    EXPECT_EQ(parts[0][5], 0x21);
    const uint16_t crc = calculateCrc12(text.data(), static_cast<int>(text.size()));
    // The CRC is 12 bits long; its upper four bits share the high byte with the 0x80 bit.
    EXPECT_EQ(message[message.size() - 2], 0x80 | ((crc >> 8) & 0x0F));
    EXPECT_EQ(message.back(), crc & 0xFF);
}

TEST(HDLCMsgEncoder, AssemblingJoinsPartsOfItsOwnKindOnly)
{
    ByteSequence buffer;
    const SDLCFrame first({5, 0x10, 2, 5, 0, 0, 0x1C, 0xA1}, false);
    const SDLCFrame last({5, 0x10, 2, 5, 1, 0, 0x1D, 0xB2}, false);
    // The station status assembler refuses a 0x1C frame, and the fault report assembler refuses a
    // frame too short to hold a CI. Neither touches the buffer.
    EXPECT_FALSE(HDLCMsgEncoder::assembleStationStatusData(first, buffer, 2));
    EXPECT_FALSE(HDLCMsgEncoder::assembleFaultReport(SDLCFrame({5, 0x73}, false), buffer, 2));
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(HDLCMsgEncoder::assembleFaultReport(first, buffer, 2));
    EXPECT_TRUE(HDLCMsgEncoder::assembleFaultReport(last, buffer, 2));
    // Not for the station (destination 2 is not the frame's address 5): the source names it.
    EXPECT_EQ(buffer, (ByteSequence{5, 2, 0x1D, 0xA1, 0xB2}));
    buffer.clear();
    // A broadcast update time arrives in one frame, and the assembled buffer equals that frame's
    // bytes.
    EXPECT_TRUE(HDLCMsgEncoder::assembleUpdateTime(SDLCFrame({255, 0x00, 0x10, 12, 0, 1}, false), buffer, 0));
    EXPECT_EQ(buffer, (ByteSequence{255, 0, 0x10, 12, 0, 1}));
}
