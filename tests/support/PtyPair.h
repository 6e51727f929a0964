#pragma once
#include <string>

#include <pty.h>
#include <unistd.h>

// A pseudo-terminal for a test, as a virtual serial port (socat's) is one: its far end held open
// for the test's life, and the path of its near end; with holdNear, a descriptor of the near end
// too, as a second program holding the port would have.
class PtyPair {
public:
    explicit PtyPair(bool holdNear = false)
    {
        char name[128] = {};
        if (::openpty(&m_far, &m_near, name, nullptr, nullptr) != 0)
            return;
        m_path = name;
        if (!holdNear) {
            ::close(m_near);
            m_near = -1;
        }
    }
    ~PtyPair()
    {
        if (m_near >= 0)
            ::close(m_near);
        if (m_far >= 0)
            ::close(m_far);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // /dev/pts/5; empty when no pty could be made.
    const std::string &path() const { return m_path; }
    // Its path below /dev: "pts/5".
    std::string underDev() const { return m_path.substr(std::string("/dev/").size()); }
    // The held descriptor of the near end; -1 without holdNear.
    int near() const { return m_near; }
    // The far end, where a device on the line writes.
    int far() const { return m_far; }

private:
    int m_far = -1;
    int m_near = -1;
    std::string m_path;
};
