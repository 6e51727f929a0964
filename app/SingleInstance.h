#pragma once
#include "app/AccountDatabase.h"

#include <string>

// One running copy per user: an exclusive lock on a file in a folder that only this user can
// create files in, the user's own ~/.cache/quarnel, named for the user id. .cache and quarnel must
// each be a folder of this user (or a link to one, judged by the folder it leads to) that no one
// else may write; its group may write it only when that group is this user's alone (no other user
// has it as primary group or in its member list, and it has this user as a member) and the folder
// has no access list, as with per-user groups and umask 002. The home is the one the password
// database gives the user, so it is the same file in every session of the user, whatever home,
// runtime or cache folder the session's environment names. Only when no such folder can be had
// there (the home is missing, cannot be written or is not this user's, as root's home is to the
// root of a user namespace, or a folder is refused) is the folder made under the home that HOME
// names: one copy per HOME then, as sessions with other HOMEs take other locks, and
// fallbackNotice() says why. When neither holds one, the program starts without a lock. The lock
// goes with the process, so a copy that crashed never blocks the next start.
class SingleInstance {
public:
    enum class Outcome {
        Acquired,      // this process now holds the lock
        HeldElsewhere, // another copy holds it
        Failed,        // the lock could not be made; error() says why
    };

    // The lock of this user, whose home the password database gives as databaseHome (empty: it
    // gives none); tests name a home of their own.
    explicit SingleInstance(const std::string &databaseHome = passwordDatabaseHome());
    // The lock of a user whose home is the folder given; accounts answers who is in a group.
    static SingleInstance inHome(const std::string &home,
                                 const AccountDatabase &accounts = AccountDatabase::system());
    // The lock of a user whose home in the password database is userHome and whose session's HOME
    // is sessionHome (empty: not set); under sessionHome only when userHome cannot hold it.
    static SingleInstance inHomes(const std::string &userHome, const std::string &sessionHome,
                                  const AccountDatabase &accounts = AccountDatabase::system());
    // The lock file given.
    static SingleInstance at(const std::string &lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Outcome acquire();
    void release();
    const std::string &path() const { return m_path; }
    // "cannot create the lock <path>: <reason>" after a failed acquire; empty otherwise.
    const std::string &error() const { return m_error; }
    // What the program says after its name when the lock failed and it starts without it.
    std::string startsWithoutLockText() const;
    // What the program says after its name when the lock is under HOME: why the user's home did
    // not hold it. Empty when the lock is in the user's home.
    const std::string &fallbackNotice() const { return m_fallbackNotice; }

    // This user's home folder as the password database gives it; empty when it gives none.
    static std::string passwordDatabaseHome();
    // The home of a user whose home the password database gives as databaseHome: that one when
    // it is an absolute path, else the one HOME names (absolute only); empty when there is none.
    static std::string userHome(const std::string &databaseHome = passwordDatabaseHome());
    // The lock file of a user whose home is given; empty, with folderError saying why, when no
    // private folder can be had there.
    static std::string lockPathIn(const std::string &home, std::string &folderError,
                                  const AccountDatabase &accounts = AccountDatabase::system());

private:
    SingleInstance(std::string lockPath, std::string folderError, std::string fallbackNotice);

    std::string m_path;
    // Why there is no lock path, when there is none.
    std::string m_folderError;
    std::string m_fallbackNotice;
    std::string m_error;
    int m_fd = -1;
};
