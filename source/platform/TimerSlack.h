#pragma once
#include <cstdint>

namespace platform {

// How late the kernel may wake the calling thread from a timed wait, best effort. The comms
// threads set it from the timer resolution setting.
bool setCurrentThreadTimerSlack(uint32_t microseconds);

} // namespace platform
