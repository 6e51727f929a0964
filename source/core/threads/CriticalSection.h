#pragma once
#include <mutex>

// A recursive mutual-exclusion object: the thread that holds it may enter it again.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection &) = delete;
    CriticalSection &operator=(const CriticalSection &) = delete;

    void enter() { m_mutex.lock(); }
    void leave() { m_mutex.unlock(); }

    // For condition variables that wait under this section.
    std::recursive_mutex &native() { return m_mutex; }

private:
    std::recursive_mutex m_mutex;
};
