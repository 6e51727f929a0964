#pragma once
#include "core/threads/CriticalSection.h"
#include "core/threads/Lock.h"

#include <cstddef>
#include <deque>

// A double-ended queue guarded by its own lock. Each operation is atomic; a front-then-pop
// sequence is not, so every queue has exactly one consumer thread.
template <typename T> class ThreadSafeDeQue {
public:
    void pushBack(const T &value)
    {
        Lock lock(m_lock);
        m_queue.push_back(value);
    }
    bool hasItems() const
    {
        Lock lock(m_lock);
        return !m_queue.empty();
    }
    bool front(T &out) const
    {
        Lock lock(m_lock);
        if (m_queue.empty())
            return false;
        out = m_queue.front();
        return true;
    }
    // Copies the oldest element out and removes it, in one step.
    bool popFront(T &out)
    {
        Lock lock(m_lock);
        if (m_queue.empty())
            return false;
        out = m_queue.front();
        m_queue.pop_front();
        return true;
    }
    bool popFront()
    {
        Lock lock(m_lock);
        if (m_queue.empty())
            return false;
        m_queue.pop_front();
        return true;
    }
    std::size_t size() const
    {
        Lock lock(m_lock);
        return m_queue.size();
    }
    // Callers test the index against size() first; an index out of range yields a
    // default-constructed value rather than reading outside the queue.
    T at(std::size_t index) const
    {
        Lock lock(m_lock);
        if (index >= m_queue.size())
            return T{};
        return m_queue[index];
    }
    void clear()
    {
        Lock lock(m_lock);
        m_queue.clear();
    }

private:
    mutable CriticalSection m_lock;
    std::deque<T> m_queue;
};
