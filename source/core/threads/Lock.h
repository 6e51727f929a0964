#pragma once
#include "core/threads/CriticalSection.h"

// Holds a CriticalSection for the length of one block.
class Lock {
public:
    explicit Lock(CriticalSection &section) : m_section(section) { m_section.enter(); }
    ~Lock() { m_section.leave(); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    CriticalSection &m_section;
};
