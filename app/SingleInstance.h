#pragma once
#include <string>

// One running copy per user: an exclusive lock on a file in a folder that only this user can
// create files in, the user's own ~/.cache/quarnel, named for the user id. It is the same file in
// every session of the user, whatever runtime or cache folder the session's environment names. The
// lock goes with the process, so a copy that crashed never blocks the next start.
class SingleInstance {
public:
    enum class Outcome {
        Acquired,      // this process now holds the lock
        HeldElsewhere, // another copy holds it
        Failed,        // the lock could not be made; error() says why
    };

    // lockPath empty: the default file for this user.
    explicit SingleInstance(std::string lockPath = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Outcome acquire();
    void release();
    const std::string &path() const { return m_path; }
    // "cannot create the lock <path>: <reason>" after a failed acquire; empty otherwise.
    const std::string &error() const { return m_error; }

    // The default lock file; empty, with folderError saying why, when no private folder is there.
    static std::string defaultLockPath(std::string &folderError);

private:
    std::string m_path;
    // Why there is no default path, when there is none.
    std::string m_folderError;
    std::string m_error;
    int m_fd = -1;
};
