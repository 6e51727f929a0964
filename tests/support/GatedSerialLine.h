#pragma once
#include "support/ForwardingSerialLine.h"
#include "support/Patience.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// Where the thread that opens a gated line stops while the test holds the gate: the test then acts
// while that thread stands still in the middle of what it was doing (a driver applying its
// settings). A gate never holds a thread for longer than the test's patience, so a test that fails
// before it lets go still ends.
class SerialLineGate {
public:
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_holding = false;
        }
        m_changed.notify_all();
    }
    // True once a thread waits at the gate.
    bool waitUntilHeld(int timeoutMs = patientWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_waiting > 0; });
    }
    // The line's side.
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_holding)
            return;
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [&] { return !m_holding; });
        --m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    int m_waiting = 0;
};

// A serial line that opens through a gate and otherwise is the line it wraps.
class GatedSerialLine : public ForwardingSerialLine {
public:
    GatedSerialLine(std::unique_ptr<platform::SerialLine> line, std::shared_ptr<SerialLineGate> gate)
        : ForwardingSerialLine(std::move(line)), m_gate(std::move(gate))
    {
    }
    bool open(const std::string &path) override
    {
        m_gate->pass();
        return ForwardingSerialLine::open(path);
    }

private:
    std::shared_ptr<SerialLineGate> m_gate;
};
