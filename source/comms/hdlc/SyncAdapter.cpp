/*
 * Gives the adapter back-ends their shared behaviour. A factory picks the tty or emulated back-end
 * by name, and the settings calls store driver-held values only while the device is open. Waits
 * are built on an eventfd: waitOn polls the back-end's descriptor together with it, so wake() from
 * another thread ends a wait early.
 */
#include "comms/hdlc/SyncAdapter.h"

#include "comms/hdlc/EmulatedSyncAdapter.h"
#include "comms/hdlc/TtyHdlcAdapter.h"
#include "platform/PollFor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Non-blocking, so neither wake nor the drain in waitOn can stall; if eventfd fails, m_wake stays
// negative and waits poll the device alone.
SyncAdapter::SyncAdapter() : m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SyncAdapter::~SyncAdapter()
{
    if (m_wake >= 0)
        ::close(m_wake);
}

std::unique_ptr<SyncAdapter> SyncAdapter::create(const std::string &deviceName)
{
    // rfind at position 0 is a prefix test: "/dev/ttyS0" gives the tty back-end, "card1" the
    // emulated one.
    if (deviceName.rfind(TtyHdlcAdapter::devicePrefix, 0) == 0)
        return std::make_unique<TtyHdlcAdapter>();
    return std::make_unique<EmulatedSyncAdapter>();
}

bool SyncAdapter::readConfig(ConfigBlock &block)
{
    if (!isOpen())
        return false;
    block = m_block;
    return true;
}

bool SyncAdapter::writeConfig(const ConfigBlock &block)
{
    if (!isOpen())
        return false;
    m_block = block;
    return true;
}

bool SyncAdapter::setTransmitKey(uint32_t value)
{
    if (!isOpen())
        return false;
    // Each key value is appended, so the sequence of keying and releasing stays visible through
    // transmitKeys().
    m_keys.push_back(value);
    return true;
}

bool SyncAdapter::getLine(SyncLineSettings &line)
{
    if (!isOpen())
        return false;
    line = m_line;
    return true;
}

bool SyncAdapter::setLine(const SyncLineSettings &line)
{
    if (!isOpen())
        return false;
    m_line = line;
    return true;
}

bool SyncAdapter::getTimeouts(SyncTimeouts &timeouts)
{
    if (!isOpen())
        return false;
    timeouts = m_timeouts;
    return true;
}

bool SyncAdapter::setTimeouts(const SyncTimeouts &timeouts)
{
    if (!isOpen())
        return false;
    m_timeouts = timeouts;
    return true;
}

bool SyncAdapter::setRts(bool on)
{
    if (!isOpen())
        return false;
    m_rts = on;
    return true;
}

bool SyncAdapter::setDtr(bool on)
{
    if (!isOpen())
        return false;
    m_dtr = on;
    return true;
}

void SyncAdapter::wake()
{
    if (m_wake < 0)
        return;
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

bool SyncAdapter::waitOn(int fd, int ms)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    // Without a wake descriptor, only the first entry is polled.
    const int ready = platform::pollFor(fds, m_wake >= 0 ? 2 : 1, std::chrono::milliseconds(ms));
    if (ready <= 0)
        return false;
    // Reading the eventfd resets its counter to zero, so one wake ends one wait and not every
    // later one.
    if (m_wake >= 0 && (fds[1].revents & POLLIN)) {
        uint64_t value = 0;
        (void)!::read(m_wake, &value, sizeof value);
    }
    // A wake alone returns false; a hang-up returns true like data, so the caller goes on to read.
    return (fds[0].revents & (POLLIN | POLLHUP)) != 0;
}
