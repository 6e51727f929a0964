/*
 * Checks DataPacket, a byte buffer of fixed capacity that keeps its own length. The tests cover
 * the empty packet, the capacity limit on single and bulk appends, copy and assignment, and reads
 * past the length, which give 0 instead of reaching outside the buffer. They also check that the
 * byte just after the data reads as zero.
 */
#include "core/base/DataPacket.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DataPacket, NewPacketIsEmpty)
{
    DataPacket packet;
    EXPECT_EQ(packet.getLength(), 0);
    EXPECT_EQ(packet.toHexText(), "");
    EXPECT_EQ(packet.at(0), 0);
}

TEST(DataPacket, PushBackStopsAtCapacity)
{
    DataPacket packet;
    // All capacity pushes succeed and the length ends at 1023, so capacity is 1023. One more push
    // is refused and leaves the stored bytes as they were.
    for (int i = 0; i < DataPacket::capacity; ++i)
        ASSERT_TRUE(packet.pushBack(static_cast<uint8_t>(i)));
    EXPECT_FALSE(packet.pushBack(0xAA));
    EXPECT_EQ(packet.getLength(), 1023);
    EXPECT_EQ(packet.at(1022), static_cast<uint8_t>(1022));
    // The byte after the last stored one stays zero even with the packet full.
    EXPECT_EQ(packet.getData()[1023], 0);
}

TEST(DataPacket, BulkAppendThatDoesNotFitIsRefusedWhole)
{
    std::vector<uint8_t> bytes(1024, 0x55);
    DataPacket packet;
    // 1024 bytes exceed the capacity, so nothing is appended: a bulk append is all or nothing.
    packet.appendBytes(bytes.data(), 1024);
    EXPECT_EQ(packet.getLength(), 0);
    packet.appendBytes(bytes.data(), 1020);
    // After 1020 bytes fit, the next 10 would reach 1030, so they are refused whole. That leaves
    // exactly 3 bytes of room.
    packet.appendBytes(bytes.data(), 10);
    EXPECT_EQ(packet.getLength(), 1020);
    EXPECT_TRUE(packet.fits(3));
    EXPECT_FALSE(packet.fits(4));
    packet.appendBytes(bytes.data(), 3);
    EXPECT_EQ(packet.getLength(), 1023);
}

TEST(DataPacket, AppendReadsExactlyCountBytes)
{
    const uint8_t source[8] = {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE};
    // Only the first five source bytes are copied; the 0xEE bytes after them never enter the
    // packet.
    DataPacket packet(source, 5);
    EXPECT_EQ(packet.getLength(), 5);
    EXPECT_EQ(packet.getData()[5], 0);
    EXPECT_EQ(packet.toHexText(), "01 02 03 04 05");
}

TEST(DataPacket, CopiesAndSelfAssignment)
{
    const uint8_t bytes[] = {0x12, 0x22, 0x00, 0x00, 0x30};
    DataPacket packet(bytes, 5);
    DataPacket copy(packet);
    EXPECT_EQ(copy.getLength(), 5);
    EXPECT_EQ(copy.toHexText(), "12 22 00 00 30");
    // Assigning a packet to itself keeps its contents intact.
    copy = copy;
    EXPECT_EQ(copy.toHexText(), "12 22 00 00 30");

    // Assigning a shorter packet leaves nothing of the longer one behind.
    DataPacket shorter(bytes, 2);
    packet = shorter;
    EXPECT_EQ(packet.getLength(), 2);
    // Byte 4, which held 0x30 before, now reads 0 both through at and through the raw data.
    EXPECT_EQ(packet.at(4), 0);
    EXPECT_EQ(packet.getData()[4], 0);
}

TEST(DataPacket, ReadsPastTheLengthGiveZeroAndNeverLeaveTheBuffer)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    DataPacket packet(bytes, 5);
    packet.clear();
    EXPECT_EQ(packet.getLength(), 0);
    EXPECT_EQ(packet.at(3), 0);
    // A negative index is out of range too and gives 0.
    EXPECT_EQ(packet.at(-1), 0);
    EXPECT_EQ(packet.at(5000), 0);
    // A write through a reference past the length is discarded.
    packet[10] = 0x77;
    EXPECT_EQ(packet.at(10), 0);
    EXPECT_EQ(packet.getLength(), 0);
}
