#pragma once
#include <string>

// One running copy per user: an exclusive lock on a file in $XDG_RUNTIME_DIR (else /tmp) named for
// the user. The lock goes with the process, so a copy that crashed never blocks the next start.
class SingleInstance {
public:
    // lockPath empty: the default file for this user.
    explicit SingleInstance(std::string lockPath = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock; false when another copy holds it.
    bool acquire();
    void release();
    const std::string &path() const { return m_path; }

    static std::string defaultLockPath();

private:
    std::string m_path;
    int m_fd = -1;
};
