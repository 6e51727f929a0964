#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The event through which a driver tells whoever changed the link settings that its thread has
// applied them (the port reopened). Each request gets a generation number; a waiter is released
// only by the application that began after its request, never by an earlier one still under way.
//
// The main window creates one and hands it to every driver and to the script interpreter.
class SettingsEvent {
public:
    SettingsEvent() = default;
    SettingsEvent(const SettingsEvent &) = delete;
    SettingsEvent &operator=(const SettingsEvent &) = delete;

    // Called before the driver is asked to apply: the generation to wait for.
    uint64_t request();
    // The newest generation asked for; the driver reads it before it reads the settings.
    uint64_t getRequested() const;
    // The driver has applied the settings of every request up to this generation.
    void complete(uint64_t generation);
    // The driver stopped before it applied them: waiters of these generations give up.
    void abandon(uint64_t generation);

    // True once the generation has been applied (a generation of 0 is applied already). False
    // when the time runs out, the generation was abandoned, or the calling thread's worker is asked
    // to stop (looked at every pollMs).
    bool wait(uint64_t generation, uint32_t timeoutMs, uint32_t pollMs = 20);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_requested = 0;
    uint64_t m_completed = 0;
    uint64_t m_abandoned = 0;
};
