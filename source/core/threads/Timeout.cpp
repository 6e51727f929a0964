#include "core/threads/Timeout.h"

#include "platform/Clock.h"

void Timeout::start()
{
    m_startTick = platform::tickCount();
    m_running = true;
}

void Timeout::startFor(uint32_t ms)
{
    m_duration = ms;
    start();
}

bool Timeout::hasExpired() const
{
    if (!m_running)
        return false;
    return static_cast<uint32_t>(platform::tickCount() - m_startTick) >= m_duration;
}

uint32_t Timeout::getRemaining() const
{
    if (!m_running)
        return 0;
    // Once expired nothing remains (the unsigned difference would otherwise wrap to a huge value).
    const uint32_t elapsed = platform::tickCount() - m_startTick;
    return elapsed >= m_duration ? 0 : m_duration - elapsed;
}
