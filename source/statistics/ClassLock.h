#pragma once
#include "core/threads/CriticalSection.h"

namespace statistics {

// One row for each address a byte can hold; row 0 is the total over all addresses.
inline constexpr int rowCount = 256;

// The lock of one statistics class: every operation that reads or changes that class's counters holds
// it for its whole duration. One lock for each Owner, built on first use rather than at start-up, so
// no start-up order can meet it unbuilt.
template <class Owner> CriticalSection &classLock()
{
    static CriticalSection lock;
    return lock;
}

} // namespace statistics
