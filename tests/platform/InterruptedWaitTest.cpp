#include "platform/PollFor.h"
#include "platform/SerialLine.h"
#include "support/InterruptingSignal.h"
#include "support/Patience.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// What a test waits on: a descriptor that becomes readable once the test makes it so.
class EventFd {
public:
    EventFd() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~EventFd() { ::close(m_fd); }
    EventFd(const EventFd &) = delete;
    EventFd &operator=(const EventFd &) = delete;
    int fd() const { return m_fd; }
    void signal() const
    {
        const uint64_t one = 1;
        ASSERT_EQ(::write(m_fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }

private:
    int m_fd;
};

constexpr std::chrono::milliseconds patientWait{patientWaitMs};

// More than a pty holds between its two ends (its buffer and the far end's line discipline take
// some 68 KiB): a write of it waits for room, however much the kernel has moved on meanwhile.
constexpr size_t moreThanAPtyHolds = 1 << 20;

// Reads what has reached the far end of the pty, without waiting.
void drainFarEnd(int far)
{
    uint8_t bytes[4096];
    pollfd p{far, POLLIN, 0};
    while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) && ::read(far, bytes, sizeof bytes) > 0) {
    }
}

} // namespace

// A wait that a handled signal interrupts again and again (with SA_RESTART or without: poll is
// never restarted) goes on, and ends with its event once that comes: the interruptions are neither
// a failure nor a time-out.
TEST(InterruptedWaitTest, WaitsGoOnThroughSignalsUntilTheirEventComes)
{
    struct Wait {
        std::function<bool()> wait;
        // Brings the event the wait waits for.
        std::function<void()> happen;
    };
    struct Case {
        const char *name;
        std::function<Wait()> make;
    };
    PtyPair pty;
    ASSERT_FALSE(pty.path().empty());
    std::unique_ptr<platform::SerialLine> line = platform::createPosixSerialLine();
    ASSERT_TRUE(line->open(pty.path()));
    line->configure(platform::SerialLineSettings{}); // a pty refuses the modem lines: not fatal
    const Case cases[] = {
        {"poll",
         [] {
             auto event = std::make_shared<EventFd>();
             return Wait{[event] {
                             pollfd p{event->fd(), POLLIN, 0};
                             return platform::pollFor(&p, 1, patientWait) == 1 && p.revents == POLLIN;
                         },
                         [event] { event->signal(); }};
         }},
        {"serial line, a byte",
         [&] {
             line->purge(true, true);
             return Wait{[&] { return line->waitReadable(patientWaitMs * 1000u); },
                         [&] {
                             const uint8_t byte = 0x42;
                             ASSERT_EQ(::write(pty.far(), &byte, 1), 1);
                         }};
         }},
        // The far end reads nothing until the test lets it: the write waits for room, then sends
        // all it was given.
        {"serial line, room to write",
         [&] {
             auto written = std::make_shared<std::atomic<bool>>(false);
             return Wait{[&, written] {
                             const std::vector<uint8_t> block(moreThanAPtyHolds, 0x55);
                             const bool all = line->write(block.data(), static_cast<int>(block.size()),
                                                          patientWaitMs) == static_cast<int>(block.size());
                             *written = true;
                             return all;
                         },
                         [&, written] {
                             EXPECT_TRUE(waitUntil([&] {
                                 drainFarEnd(pty.far());
                                 return written->load();
                             }));
                         }};
         }},
    };
    for (const Case &c : cases) {
        for (const bool restart : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (restart ? ", SA_RESTART" : ""));
            InterruptingSignal signal(restart);
            const Wait w = c.make();
            WaitingThread waiting(w.wait);
            constexpr int interruptions = 5;
            EXPECT_EQ(waiting.interrupt(interruptions), interruptions) << "an interruption ended the wait";
            w.happen();
            EXPECT_TRUE(waiting.result());
        }
    }
}

// A wait interrupted without a pause still ends at its time: it goes on for the time it has left,
// never its whole time again.
TEST(InterruptedWaitTest, AWaitInterruptedWithoutPauseEndsAtItsTime)
{
    InterruptingSignal signal(false);
    EventFd never;
    pollfd p{never.fd(), POLLIN, 0};
    int ready = -2;
    WaitingThread waiting([&] {
        ready = platform::pollFor(&p, 1, std::chrono::milliseconds(300));
        return true;
    });
    EXPECT_TRUE(waiting.interruptUntilEnded());
    EXPECT_TRUE(waiting.result());
    EXPECT_EQ(ready, 0);
}
