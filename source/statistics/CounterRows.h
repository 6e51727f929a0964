#pragma once
#include "core/threads/Lock.h"
#include "statistics/ClassLock.h"

#include <array>
#include <cstdint>

// One table of per-address counters of the statistics class Owner: Width counters for each RS485
// address, row 0 the total over all addresses. Entries are checked before the class lock is taken:
// one outside the row counts nothing and reads 0, so no other counter is ever touched.
template <class Owner, int Width> class CounterRows {
public:
    static constexpr bool holds(int entry) { return entry >= 0 && entry < Width; }

    // Adds 1 to the address's row and to row 0 (row 0 alone for address 0).
    void add(uint8_t address, int entry)
    {
        if (!holds(entry))
            return;
        Lock lock(statistics::classLock<Owner>());
        if (address != 0)
            ++m_rows[address][entry];
        ++m_rows[0][entry];
    }

    uint64_t get(uint8_t address, int entry) const
    {
        if (!holds(entry))
            return 0;
        Lock lock(statistics::classLock<Owner>());
        return m_rows[address][entry];
    }

    // The caller holds the class lock, so that all the class's tables clear together.
    void clear()
    {
        for (auto &row : m_rows)
            row.fill(0);
    }

private:
    std::array<std::array<uint64_t, Width>, statistics::rowCount> m_rows{};
};
