/*
 * Tests SerialPort through a FakeSerialLine handed to it at construction. The fixture writes a
 * [Ports] section into a temporary program folder's configuration file, so port numbers can map to
 * device paths. Each test builds a port with makePort, drives open, configure, write, readByte and
 * setRts, and then checks what the fake line recorded. The Configuration singleton is destroyed
 * before the file is written and again on teardown, so each test reads only its own file.
 */
#include "support/FakeSerialLine.h"
#include "support/TempProgramFolder.h"

#include "comms/link/SerialPort.h"
#include "core/settings/Configuration.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    SerialPortTest()
    {
        // Dropping the singleton first makes the next Configuration access load the file written
        // below, not one cached by an earlier test.
        Configuration::destroyInstance();
        // Binary mode writes the \r\n line endings exactly as given.
        std::ofstream ini(m_folder.path() / Configuration::fileName, std::ios::binary);
        ini << "[Ports]\r\nCOM3=/dev/serial/by-id/usb-test\r\nCOM4=/dev/ttyUSB9\r\n";
    }
    ~SerialPortTest() override { Configuration::destroyInstance(); }

    // A port as the RS485 driver makes it, over a fake line the test keeps a view of.
    SerialPort makePort(int number, int rtsControl = SerialPort::controlToggle)
    {
        // The port owns the line, so m_line is only a view that stays valid while the returned
        // port lives. Each call replaces it, so inside a loop it follows the latest port only.
        auto line = std::make_unique<FakeSerialLine>();
        m_line = line.get();
        // Every port here runs at 2400 baud with 8 data bits and parity 2, as
        // LineSettingsReachTheLineOnlyWhenOpened checks; only the number and RTS control vary.
        return SerialPort(number, 2400, 8, 2, 0, 0, 25, 0xFFFFFFFF, SerialPort::controlEnable, rtsControl,
                          false, false, false, std::move(line));
    }

    TempProgramFolder m_folder;
    FakeSerialLine *m_line = nullptr;
};

} // namespace

TEST_F(SerialPortTest, PortNumbersMapToDevicePaths)
{
    SerialPort port = makePort(0);
    // Port 0 fails without touching the line, which the open count of 0 confirms.
    EXPECT_FALSE(port.open()) << "port 0 is no port";
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(m_line->openCount(), 0);

    EXPECT_TRUE(port.openPort(3));
    EXPECT_EQ(m_line->openedPath(), "/dev/serial/by-id/usb-test");
    // Port 12 opens /dev/ttyS11, so the standard name counts from zero.
    EXPECT_TRUE(port.openPort(12)); // no [Ports] key: the standard name
    EXPECT_EQ(m_line->openedPath(), "/dev/ttyS11");
    EXPECT_EQ(m_line->openCount(), 2);
    EXPECT_EQ(port.getPortNumber(), 12);

    // With the line refusing to open, openPort(4) fails even though COM4 has a mapped path, and
    // the closed port refuses both write and readByte.
    m_line->setOpenable(false);
    port.close();
    EXPECT_FALSE(port.openPort(4));
    EXPECT_FALSE(port.isOpen());
    const uint8_t frame[] = {1, 0x22, 0, 0, 0x23};
    uint8_t byte = 0;
    EXPECT_FALSE(port.write(frame, 5));
    EXPECT_FALSE(port.readByte(byte));
}

TEST_F(SerialPortTest, LineSettingsReachTheLineOnlyWhenOpened)
{
    SerialPort port = makePort(3);
    ASSERT_TRUE(port.open());
    EXPECT_EQ(m_line->settings().baudRate, 2400);
    EXPECT_EQ(m_line->settings().parity, 2);
    EXPECT_EQ(m_line->settings().rtsControl, SerialPort::controlToggle);

    // configure on an open port only stores the new values; they reach the line at the next open.
    port.configure(3, 9600, 7, 1, 2, 0, 25, 0xFFFFFFFF, 0, 0, false, false, false);
    EXPECT_EQ(m_line->settings().baudRate, 2400) << "an open port keeps its line";
    ASSERT_TRUE(port.open());
    EXPECT_EQ(m_line->settings().baudRate, 9600);
    EXPECT_EQ(m_line->settings().dataBits, 7);
    EXPECT_EQ(m_line->settings().parity, 1);
    EXPECT_EQ(m_line->settings().stopBits, 2);
}

TEST_F(SerialPortTest, LineErrorsOfTheLastReadAndClearedByAWrite)
{
    SerialPort port = makePort(3);
    ASSERT_TRUE(port.open());
    // Each pushed item is a byte together with the error flags reported for it.
    m_line->push({{0x41, SerialPort::errorFraming}, {0x42, 0}});
    uint8_t byte = 0;
    bool lineBreak, framing, io, overrun, overflow, parity, full;
    ASSERT_TRUE(port.readByte(byte));
    EXPECT_EQ(byte, 0x41);
    EXPECT_TRUE(port.getLineErrors(lineBreak, framing, io, overrun, overflow, parity, full));
    EXPECT_TRUE(framing);
    EXPECT_FALSE(lineBreak || io || overrun || overflow || parity || full);

    ASSERT_TRUE(port.readByte(byte));
    EXPECT_EQ(byte, 0x42);
    // The second byte had no flags, so getLineErrors returns false: errors describe only the last
    // byte read.
    EXPECT_FALSE(port.getLineErrors(lineBreak, framing, io, overrun, overflow, parity, full));

    m_line->push({{0x00, SerialPort::errorBreak | SerialPort::errorOverrun}});
    ASSERT_TRUE(port.readByte(byte));
    EXPECT_TRUE(port.getLineErrors(lineBreak, framing, io, overrun, overflow, parity, full));
    EXPECT_TRUE(lineBreak && overrun);
    const uint8_t frame[] = {1, 0x22, 0, 0, 0x23};
    EXPECT_TRUE(port.write(frame, 5));
    // The write clears the errors left by the previous read.
    EXPECT_FALSE(port.getLineErrors(lineBreak, framing, io, overrun, overflow, parity, full));
    EXPECT_FALSE(lineBreak || framing || io || overrun || overflow || parity || full);
    ASSERT_EQ(m_line->writes().size(), 1u);
    EXPECT_EQ(m_line->writes()[0], std::vector<uint8_t>(frame, frame + 5));
}

// What was received before a frame goes is thrown away; what comes once it has left (here a device
// answering at once, behind the frame's echo) is kept for the reader, who knows the frame.
TEST_F(SerialPortTest, WriteThrowsAwayWhatCameBeforeAndKeepsWhatFollowsTheFrame)
{
    SerialPort port = makePort(3);
    ASSERT_TRUE(port.open());
    // 0x55 arrives before the write and must be discarded; with echoes on, the frame itself comes
    // back, followed by the responder's two bytes.
    m_line->push({{0x55, 0}});
    m_line->setEchoes(true);
    m_line->setResponder([](const std::vector<uint8_t> &) {
        return std::vector<FakeSerialLine::Incoming>{{0x01, 0}, {0x23, 0}};
    });
    const uint8_t frame[] = {1, 0x22, 0, 0, 0x23};
    ASSERT_TRUE(port.write(frame, 5));
    std::vector<uint8_t> read;
    uint8_t byte = 0;
    while (port.readByte(byte))
        read.push_back(byte);
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 0x22, 0, 0, 0x23, 0x01, 0x23}));
}

TEST_F(SerialPortTest, RtsByHandExceptUnderHandshake)
{
    // Under handshake the port leaves RTS to the line, so manual changes record nothing.
    for (int control : {SerialPort::controlHandshake, SerialPort::controlToggle, SerialPort::controlEnable}) {
        SCOPED_TRACE(control);
        SerialPort port = makePort(3, control);
        port.setRts(true); // closed: nothing
        ASSERT_TRUE(port.open());
        port.setRts(true);
        port.setRts(false);
        // Only the two calls made after open count; the call on the closed port adds nothing.
        EXPECT_EQ(m_line->lineChanges().size(), control == SerialPort::controlHandshake ? 0u : 2u);
    }
}

TEST_F(SerialPortTest, VanishedDeviceClosesThePort)
{
    SerialPort port = makePort(3);
    ASSERT_TRUE(port.open());
    // After vanish the next read fails, the port closes itself and raises hasVanished; a
    // successful reopen clears the flag.
    m_line->vanish();
    uint8_t byte = 0;
    EXPECT_FALSE(port.readByte(byte));
    EXPECT_TRUE(port.hasVanished());
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(port.open());
    EXPECT_FALSE(port.hasVanished());
}
