#pragma once
#include <chrono>

#include <poll.h>

namespace platform {

// poll() for at most timeout; a negative time-out counts as zero (the descriptors are looked at
// once, where poll's own -1 would wait without end). A handled signal that lands on the waiting
// thread interrupts poll whatever SA_RESTART says; that is neither an error nor the end of the wait:
// it goes on for the time left on the steady clock, and one whose time ran out meanwhile still
// looks at the descriptors once. poll's result: how many descriptors have events, 0 when the time
// ran out, -1 on an error (errno says which).
int pollFor(pollfd *fds, nfds_t count, std::chrono::nanoseconds timeout);

} // namespace platform
