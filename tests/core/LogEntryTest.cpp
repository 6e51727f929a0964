/*
 * Checks that each of LogEntry's three constructors (serial, IP and HDLC) fills every accessor,
 * including the placeholder texts a link kind lacks. Serial and IP entries keep their bytes in a
 * DataPacket and leave the raw bytes empty. HDLC entries keep raw bytes, an empty packet and
 * family 7. A table test works out getControlField and getCi for each link. A last test checks
 * that copy construction and assignment still hold their values after the source object is
 * destroyed.
 */
#include "core/log/LogEntry.h"
#include "support/LogDescriptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Lets test tables write frames inline; the length is cast because DataPacket takes it as an int.
DataPacket packetOf(std::vector<uint8_t> bytes)
{
    return DataPacket(bytes.data(), static_cast<int>(bytes.size()));
}

// Copies the packet's bytes into a vector so a whole packet can be compared with EXPECT_EQ against
// the byte tables.
std::vector<uint8_t> bytesOf(const DataPacket &packet)
{
    return std::vector<uint8_t>(packet.getData(), packet.getData() + packet.getLength());
}

const DateTimestamp noon(12, 0, 1, 230);

// A serial Set to address 5 with a correct check byte.
const std::vector<uint8_t> serialSet = {0x05, 0x20, 0x00, 0x25, 0x00};

} // namespace

TEST(LogEntry, SerialEntryKeepsItsDeviceAndHasNoIpTexts)
{
    const LogEntry entry(7, LogEntry::received, ltRS485, 2, "MS3A", packetOf(serialSet), noon, "EMI442", 6,
                         true, false, true, true, nmcs2Describer());
    EXPECT_EQ(entry.getDirection(), LogEntry::received);
    EXPECT_EQ(entry.getLinkType(), ltRS485);
    EXPECT_EQ(entry.getDeviceFamily(), 2);
    EXPECT_EQ(entry.getMnemonic(), "MS3A");
    EXPECT_EQ(entry.getIndicatorMnemonic(), "EMI442");
    EXPECT_EQ(entry.getIndicatorAddress(), 6);
    // A serial entry has no IP address, so both IP texts come back as the fixed "UNKNOWN IP
    // ADDRESS" rather than empty.
    EXPECT_EQ(entry.getIpAddress(), "UNKNOWN IP ADDRESS");
    EXPECT_EQ(entry.getIndicatorIpAddress(), "UNKNOWN IP ADDRESS");
    EXPECT_EQ(bytesOf(entry.getPacket()), serialSet);
    // Serial bytes live only in the packet; getRawBytes is filled only by the HDLC constructor.
    EXPECT_TRUE(entry.getRawBytes().empty());
    EXPECT_TRUE(entry.hasBreak());
    EXPECT_FALSE(entry.hasFramingError());
    EXPECT_TRUE(entry.hasParityError());
    EXPECT_TRUE(entry.isValid());
    EXPECT_TRUE(entry.isAspectNotAsSet());
    EXPECT_EQ(entry.getTimestamp().getTimeText(), "12:00:01.23");
}

TEST(LogEntry, IpEntryIsOnTheIpLinkWithoutAnIndicatorAddress)
{
    // The IP constructor takes no link type, yet the entry reports ltIP. The indicator is given as
    // address text, so the numeric indicator address stays 0. Its flags here are break false,
    // framing true, parity false, aspect false.
    const LogEntry entry(8, LogEntry::transmitted, 3, "MS4A", "127.0.0.1:5000", packetOf({0x22, 0, 0}), noon,
                         "EMI94xx", "127.0.0.1:5001", false, true, false, false, nmcs2Describer());
    EXPECT_EQ(entry.getDirection(), LogEntry::transmitted);
    EXPECT_EQ(entry.getLinkType(), ltIP);
    EXPECT_EQ(entry.getDeviceFamily(), 3);
    EXPECT_EQ(entry.getIpAddress(), "127.0.0.1:5000");
    EXPECT_EQ(entry.getIndicatorIpAddress(), "127.0.0.1:5001");
    EXPECT_EQ(entry.getIndicatorMnemonic(), "EMI94xx");
    EXPECT_EQ(entry.getIndicatorAddress(), 0);
    EXPECT_TRUE(entry.getRawBytes().empty());
    EXPECT_TRUE(entry.hasFramingError());
    EXPECT_TRUE(entry.isValid());
    EXPECT_FALSE(entry.isAspectNotAsSet());
}

TEST(LogEntry, HdlcEntryIsOfTheTransponderWithoutDeviceTextsOrPacket)
{
    // Raw HDLC message; its third byte, 0x21, is where getCi looks.
    const ByteSequence message = {5, 1, 0x21, 0, 0};
    const LogEntry entry(9, LogEntry::received, message, noon, false, nmcs2Describer());
    EXPECT_EQ(entry.getLinkType(), ltRS232HDLC);
    // Family 7 comes from the constructor itself, not from the bytes.
    EXPECT_EQ(entry.getDeviceFamily(), 7);
    EXPECT_EQ(entry.getMnemonic(), "UNKNOWN");
    EXPECT_EQ(entry.getIndicatorMnemonic(), "UNKNOWN");
    EXPECT_EQ(entry.getIndicatorAddress(), 0);
    EXPECT_EQ(entry.getIpAddress(), "UNKNOWN IP ADDRESS");
    EXPECT_EQ(entry.getIndicatorIpAddress(), "UNKNOWN IP ADDRESS");
    // The message is kept in getRawBytes, so the packet has length 0.
    EXPECT_EQ(entry.getPacket().getLength(), 0);
    EXPECT_EQ(entry.getRawBytes(), message);
    EXPECT_FALSE(entry.hasBreak() || entry.hasFramingError() || entry.hasParityError() ||
                 entry.isAspectNotAsSet());
    EXPECT_FALSE(entry.isValid());
}

// The message-code filters of the logger key on both codes of every entry, so each link gives 255
// for the code it does not carry.
TEST(LogEntry, ControlFieldAndCiByLink)
{
    // Each row owns its LogEntry by value, built once when the array is initialised.
    struct Case {
        const char *what;
        LogEntry entry;
        int controlField;
        int ci;
    };
    // Worked cases: serialSet's check byte 0x00 equals 05^20^00^25, so its control field 0x20 is
    // read. Changing only the check byte to 0x01, cutting the frame to two bytes, or logging the
    // same Set on ltRS232 all give 255. An IP packet needs three bytes for its first byte to
    // count. For HDLC, the third byte is the CI when it is a known code (0x44 still counts with
    // trailing bytes), and 0x2A or a missing third byte gives 255.
    const Case cases[] = {
        {"serial Set",
         LogEntry(0, 0, ltRS485, 0, "EMI442", packetOf(serialSet), noon, "EMI442", 0, false, false, false,
                  false, nmcs2Describer()),
         0x20, 255},
        {"serial frame with a wrong check byte",
         LogEntry(0, 0, ltRS485, 0, "EMI442", packetOf({0x05, 0x20, 0x00, 0x25, 0x01}), noon, "EMI442", 0,
                  false, false, false, false, nmcs2Describer()),
         255, 255},
        {"short serial frame",
         LogEntry(0, 0, ltRS485, 0, "EMI442", packetOf({0x05, 0x22}), noon, "EMI442", 0, false, false, false,
                  false, nmcs2Describer()),
         255, 255},
        {"RS232 link",
         LogEntry(0, 0, ltRS232, 0, "EMI442", packetOf(serialSet), noon, "EMI442", 0, false, false, false,
                  false, nmcs2Describer()),
         255, 255},
        {"IP Status Reply",
         LogEntry(0, 0, 1, "EMS16", "127.0.0.1:5000", packetOf({0x23, 0, 0}), noon, "UNKNOWN", "UNKNOWN",
                  false, false, false, false, nmcs2Describer()),
         0x23, 255},
        {"IP message too short",
         LogEntry(0, 0, 1, "EMS16", "127.0.0.1:5000", packetOf({0x23, 0}), noon, "UNKNOWN", "UNKNOWN", false,
                  false, false, false, nmcs2Describer()),
         255, 255},
        {"HDLC FAULT REPORT", LogEntry(0, 0, ByteSequence{5, 1, 0x1D}, noon, true, nmcs2Describer()), 255,
         0x1D},
        {"HDLC incomplete code", LogEntry(0, 0, ByteSequence{5, 1, 0x44, 1, 2}, noon, true, nmcs2Describer()),
         255, 0x44},
        {"HDLC illegal code", LogEntry(0, 0, ByteSequence{5, 1, 0x2A}, noon, true, nmcs2Describer()), 255,
         255},
        {"HDLC message without a CI", LogEntry(0, 0, ByteSequence{5, 1}, noon, false, nmcs2Describer()), 255,
         255},
        {"empty HDLC message", LogEntry(0, 0, ByteSequence{}, noon, false, nmcs2Describer()), 255, 255},
    };
    // The row's text labels any failure, because all rows run in one test.
    for (const Case &c : cases) {
        EXPECT_EQ(c.entry.getControlField(), c.controlField) << c.what;
        EXPECT_EQ(c.entry.getCi(), c.ci) << c.what;
    }
}

TEST(LogEntry, CopiesAreIndependentOfTheirSource)
{
    // Heap allocation lets reset() destroy each source before its copy is read, so a copy that
    // still pointed into its source would fail here.
    auto serial = std::make_unique<LogEntry>(1, 1, ltRS485, 2, "MS3A", packetOf(serialSet), noon, "EMI442", 6,
                                             false, false, false, true, nmcs2Describer());
    auto hdlc = std::make_unique<LogEntry>(2, 0, ByteSequence{5, 1, 0x29, 0x10, 0x80, 1}, noon, true,
                                           nmcs2Describer());
    LogEntry serialCopy(*serial);
    // hdlcCopy starts as a serial entry and is then assigned an HDLC one, so assignment must
    // replace every field: the link, the now-empty packet, the mnemonic and the CI.
    LogEntry hdlcCopy(*serial);
    hdlcCopy = *hdlc;
    serial.reset();
    hdlc.reset();

    EXPECT_EQ(serialCopy.getMnemonic(), "MS3A");
    EXPECT_EQ(serialCopy.getIndicatorMnemonic(), "EMI442");
    EXPECT_EQ(serialCopy.getIndicatorAddress(), 6);
    EXPECT_EQ(bytesOf(serialCopy.getPacket()), serialSet);
    EXPECT_TRUE(serialCopy.isAspectNotAsSet());
    EXPECT_EQ(serialCopy.getControlField(), 0x20);

    EXPECT_EQ(hdlcCopy.getLinkType(), ltRS232HDLC);
    EXPECT_EQ(hdlcCopy.getRawBytes(), (ByteSequence{5, 1, 0x29, 0x10, 0x80, 1}));
    EXPECT_EQ(hdlcCopy.getPacket().getLength(), 0);
    EXPECT_EQ(hdlcCopy.getMnemonic(), "UNKNOWN");
    EXPECT_EQ(hdlcCopy.getCi(), 0x29);

    // Changing what an accessor handed out leaves the entry as it was.
    ByteSequence bytes = hdlcCopy.getRawBytes();
    // Index 2 is the CI byte; changing this local copy must leave the entry's CI at 0x29.
    bytes[2] = 0x10;
    EXPECT_EQ(hdlcCopy.getCi(), 0x29);
}
