#include "platform/SerialLine.h"
#include "support/Patience.h"
#include "support/TtyAccess.h"

#include "support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The far end of a pty: what a device on the line would see and send.
class Pty {
public:
    Pty()
    {
        char name[128] = {};
        int slave = -1;
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            termios t{};
            ::tcgetattr(slave, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
            ::close(slave);
            m_path = name;
        }
    }
    ~Pty() { closeMaster(); }
    const std::string &path() const { return m_path; }
    void send(const std::vector<uint8_t> &bytes)
    {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::vector<uint8_t> receive(std::size_t n)
    {
        std::vector<uint8_t> bytes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
        while (bytes.size() < n && std::chrono::steady_clock::now() < end) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                uint8_t buffer[64];
                const ssize_t got = ::read(m_master, buffer, sizeof buffer);
                if (got > 0)
                    bytes.insert(bytes.end(), buffer, buffer + got);
            }
        }
        return bytes;
    }
    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    std::string m_path;
};

std::unique_ptr<platform::SerialLine> openLine(const Pty &pty)
{
    auto line = platform::createPosixSerialLine();
    EXPECT_TRUE(line->open(pty.path()));
    platform::SerialLineSettings settings;
    settings.baudRate = 9600;
    settings.parity = 2;
    settings.rtsControl = 3;
    line->configure(settings); // a pty refuses the modem lines: not fatal
    return line;
}

std::vector<uint8_t> readAll(platform::SerialLine &line, std::size_t n)
{
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
    while (bytes.size() < n && std::chrono::steady_clock::now() < end) {
        uint8_t byte = 0;
        uint32_t errors = 0;
        if (line.readByte(byte, errors) == platform::LineRead::byte) {
            EXPECT_EQ(errors, 0u);
            bytes.push_back(byte);
        } else {
            line.waitReadable(20000);
        }
    }
    return bytes;
}

} // namespace

TEST(PosixSerialLineTest, DataBytesThatLookLikeErrorMarksArriveUnchanged)
{
    Pty pty;
    auto line = openLine(pty);
    const std::vector<uint8_t> bytes = {0x05, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x21, 0xFF};
    pty.send(bytes);
    EXPECT_EQ(readAll(*line, bytes.size()), bytes);
    uint8_t byte = 0;
    uint32_t errors = 0;
    EXPECT_EQ(line->readByte(byte, errors), platform::LineRead::empty);
}

TEST(PosixSerialLineTest, WritesReachTheFarEnd)
{
    Pty pty;
    auto line = openLine(pty);
    const uint8_t frame[] = {0x05, 0x22, 0x00, 0x00, 0x27};
    EXPECT_EQ(line->write(frame, 5, 100), 5);
    EXPECT_TRUE(line->drain(100));
    EXPECT_EQ(pty.receive(5), std::vector<uint8_t>(frame, frame + 5));
}

// Each refusal keeps its reason, and the engineer reads it with what to do about it.
TEST(PosixSerialLineTest, OpenedExclusivelyAndARefusalSaysWhy)
{
    Pty pty;
    auto line = openLine(pty);
    auto second = platform::createPosixSerialLine();
    EXPECT_FALSE(second->open(pty.path()));
    EXPECT_EQ(second->getOpenError(), EBUSY);
    EXPECT_FALSE(second->open("/nonexistent/tty"));
    EXPECT_EQ(second->getOpenError(), ENOENT);
    EXPECT_FALSE(second->open("/dev/null")) << "not a terminal";
    EXPECT_EQ(second->getOpenError(), ENOTTY);
    line->close();
    EXPECT_TRUE(second->open(pty.path()));
    EXPECT_EQ(second->getOpenError(), 0);
    second->close();

    // A device whose mode refuses the user.
    ASSERT_EQ(::chmod(pty.path().c_str(), 0), 0);
    {
        WithoutFileOverride noOverride;
        EXPECT_FALSE(second->open(pty.path()));
    }
    EXPECT_EQ(second->getOpenError(), EACCES);
    // The test's own pty with its bits off: its owner is told to turn them on.
    EXPECT_EQ(
        platform::serialOpenErrorText(pty.path(), EACCES),
        "Permission denied - the user owns it, but its mode (c---------) does not let the owner read and "
        "write it (chmod u+rw " +
            pty.path() + ")");
    EXPECT_EQ(platform::serialOpenErrorText("/nonexistent/tty", EACCES),
              "Permission denied - the user must be in the group that owns the device (dialout on Debian) "
              "(sudo usermod -aG dialout $USER, then log in again)");
    EXPECT_EQ(platform::serialOpenErrorText(pty.path(), EBUSY),
              "Device or resource busy - another program has the port open");
    EXPECT_EQ(
        platform::serialOpenErrorText("/dev/ttyUSB7", ENOENT),
        "No such file or directory - no device at this path (not plugged in, or a wrong [Ports] entry)");
}

// While the line is open nobody else may open the port; once it is closed anybody the device's mode
// lets in may, also while something else keeps the tty alive (here a second descriptor and the pty's
// far end, as a socat bridge or a converter another tool holds would).
TEST(PosixSerialLineTest, AClosedLineLeavesThePortOpenToOthers)
{
    Pty pty;
    ASSERT_EQ(::chmod(pty.path().c_str(), 0666), 0);
    const int held = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto line = openLine(pty);
        EXPECT_EQ(ttyaccess::exclusive(held), 1);
        EXPECT_EQ(ttyaccess::openAsOrdinaryUser(pty.path()), EBUSY);
        line->close();
        EXPECT_EQ(ttyaccess::exclusive(held), 0);
        EXPECT_EQ(ttyaccess::openAsOrdinaryUser(pty.path()), 0);
    }
    ::close(held);
}

TEST(PosixSerialLineTest, WaitsEndOnDataTimeOrInterrupt)
{
    Pty pty;
    auto line = openLine(pty);
    EXPECT_FALSE(line->waitReadable(5000));

    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        line->interrupt();
    });
    // A wait of two minutes, which only the interrupt can end within the test's patience.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(line->waitReadable(120'000'000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(patientWaitMs));
    waker.join();

    pty.send({0x42});
    EXPECT_TRUE(line->waitReadable(2'000'000));
    line->purge(true, true);
    uint8_t byte = 0;
    uint32_t errors = 0;
    EXPECT_EQ(line->readByte(byte, errors), platform::LineRead::empty);
}

// A purge throws away only what still waits to be sent. A pty hands each write to its far end at
// once, so a frame written before the purge (a port closed or set anew at the end of a run) is
// still read there.
TEST(PosixSerialLineTest, APurgeKeepsWhatHasLeft)
{
    Pty pty;
    auto line = openLine(pty);
    const std::vector<uint8_t> frame = {0x0A, 0x22, 0x00, 0x01, 0x29};
    ASSERT_EQ(line->write(frame.data(), static_cast<int>(frame.size()), 1000), 5);
    line->purge(true, true);
    line->close();
    ASSERT_TRUE(line->open(pty.path()));
    platform::SerialLineSettings settings;
    settings.baudRate = 9600;
    settings.parity = 2;
    settings.rtsControl = 3;
    line->configure(settings);
    line->purge(true, true);
    EXPECT_EQ(pty.receive(frame.size()), frame);
}

// A port closed while something else holds the device open (a pty's far end) opens again: its
// exclusive mode went with it. (Root may open an exclusive device anyway; an ordinary user may not.)
TEST(PosixSerialLineTest, AClosedPortOpensAgainWhileTheDeviceIsHeld)
{
    Pty pty;
    const int held = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    auto line = openLine(pty);
    line->close();
    EXPECT_TRUE(line->open(pty.path())) << line->getOpenError();
    ::close(held);
}

TEST(PosixSerialLineTest, FarEndClosingIsReportedAsLost)
{
    Pty pty;
    auto line = openLine(pty);
    pty.closeMaster();
    EXPECT_TRUE(line->waitReadable(1'000'000)) << "a hang-up wakes the wait";
    uint8_t byte = 0;
    uint32_t errors = 0;
    EXPECT_EQ(line->readByte(byte, errors), platform::LineRead::lost);
}
