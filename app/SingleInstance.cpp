#include "app/SingleInstance.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *cannotCreate = "cannot create the lock ";

// The folder as a reason names it: a link as a link, with the folder it leads to.
std::string named(const std::string &folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return folder;
    std::string target;
    if (char *resolved = ::realpath(folder.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    } else {
        // A link that leads nowhere: its text.
        std::vector<char> text(PATH_MAX);
        const ssize_t length = ::readlink(folder.c_str(), text.data(), text.size());
        target = length > 0 ? std::string(text.data(), static_cast<size_t>(length)) : "?";
    }
    return folder + " (a link to " + target + ")";
}

// Why a group that may write a folder of this user's is not this user's alone; empty when it is:
// its one member is this user, whether by primary group or by member list. A group with no member
// at all is not a user's private group (a program's group, say).
std::string groupProblem(gid_t id, const AccountDatabase &accounts)
{
    const std::optional<AccountDatabase::Group> group = accounts.group(id);
    if (!group)
        return "its group " + std::to_string(id) + ", whose members the group database does not give";
    const std::string name = "its group " + (group->name.empty() ? std::to_string(id) : group->name);
    const uid_t me = ::getuid();
    bool mine = false;
    for (const AccountDatabase::User &user : group->primaryOf) {
        if (user.id != me)
            return name + ", which has " +
                   (user.name.empty() ? "user " + std::to_string(user.id) : user.name) + " as a member";
        mine = true;
    }
    if (!group->members.empty()) {
        const std::optional<std::string> myName = accounts.userName(me);
        for (const std::string &member : group->members) {
            if (!myName || member != *myName)
                return name + ", which has " + member + " as a member";
            mine = true;
        }
    }
    return mine ? std::string() : name + ", which has no members";
}

// Whether the folder has an access list, whose entries may let other users write it: its group's
// write bit then stands for the most that any of them may do.
bool hasAccessList(const std::string &folder)
{
    return ::getxattr(folder.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

// A folder that only this user can add files to: its own, a folder (a link is judged by the folder
// it leads to, as ~/.cache is often a link to a folder on another disk), and writable by no one
// else. Its group may write it when that group is this user's alone, as with per-user groups and
// umask 002. Empty when it is such a folder; else why not.
std::string privacyProblem(const std::string &folder, const AccountDatabase &accounts)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        const int failure = errno;
        return named(folder) + ": " + std::strerror(failure);
    }
    if (!S_ISDIR(info.st_mode))
        return named(folder) + " is not a folder";
    if (info.st_uid != ::getuid())
        return named(folder) + " belongs to another user";
    if ((info.st_mode & S_IWOTH) != 0)
        return named(folder) + " can be written by other users";
    if ((info.st_mode & S_IWGRP) == 0)
        return {};
    if (hasAccessList(folder))
        return named(folder) + " can be written by other users (it has an access list)";
    if (const std::string why = groupProblem(info.st_gid, accounts); !why.empty())
        return named(folder) + " can be written by other users (" + why + ")";
    return {};
}

std::string absoluteEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// Makes the folder (mode 0700) when it is missing; its parent must exist.
bool makeFolder(const std::string &folder, std::string &error)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The lock file in the user's home; when no private folder can be had there, under the session's
// HOME (an absolute path only), with fallbackNotice saying why the home did not hold it. Empty, with
// folderError naming why each failed, when neither holds it.
std::string lockPathInEither(const std::string &userHome, const std::string &sessionHome,
                             const AccountDatabase &accounts, std::string &folderError,
                             std::string &fallbackNotice)
{
    fallbackNotice.clear();
    std::string path = SingleInstance::lockPathIn(userHome, folderError, accounts);
    if (!path.empty())
        return path;
    if (sessionHome.empty()) {
        folderError += "; HOME is not set";
        return {};
    }
    if (sessionHome[0] != '/') {
        folderError += "; HOME (" + sessionHome + ") is not an absolute path";
        return {};
    }
    if (sessionHome == userHome)
        return {};
    std::string sessionError;
    path = SingleInstance::lockPathIn(sessionHome, sessionError, accounts);
    if (path.empty()) {
        folderError += "; nor under HOME: " + sessionError;
        return {};
    }
    // One copy per user has become one copy per HOME: the user is told why.
    fallbackNotice = "the lock is under HOME (" + sessionHome + "), as " + userHome +
                     " could not hold it: " + folderError +
                     "; a copy started with another HOME is not kept out";
    folderError.clear();
    return path;
}

} // namespace

SingleInstance::SingleInstance(std::string lockPath, std::string folderError, std::string fallbackNotice)
    : m_path(std::move(lockPath)), m_folderError(std::move(folderError)),
      m_fallbackNotice(std::move(fallbackNotice))
{
}

SingleInstance::SingleInstance(const std::string &databaseHome)
{
    const char *session = std::getenv("HOME");
    m_path = lockPathInEither(userHome(databaseHome), session ? session : "", AccountDatabase::system(),
                              m_folderError, m_fallbackNotice);
}

SingleInstance SingleInstance::inHome(const std::string &home, const AccountDatabase &accounts)
{
    std::string folderError;
    std::string path = lockPathIn(home, folderError, accounts);
    return SingleInstance(std::move(path), std::move(folderError), {});
}

SingleInstance SingleInstance::inHomes(const std::string &userHome, const std::string &sessionHome,
                                       const AccountDatabase &accounts)
{
    std::string folderError;
    std::string fallbackNotice;
    std::string path = lockPathInEither(userHome, sessionHome, accounts, folderError, fallbackNotice);
    return SingleInstance(std::move(path), std::move(folderError), std::move(fallbackNotice));
}

SingleInstance SingleInstance::at(const std::string &lockPath)
{
    return SingleInstance(lockPath, lockPath.empty() ? "no lock file named" : std::string(), {});
}

SingleInstance::~SingleInstance()
{
    release();
}

std::string SingleInstance::passwordDatabaseHome()
{
    if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

std::string SingleInstance::userHome(const std::string &databaseHome)
{
    // A session's HOME may name another folder (a login that sets its own, a job started with
    // another): two copies of one user would then take two locks.
    if (!databaseHome.empty() && databaseHome[0] == '/')
        return databaseHome;
    return absoluteEnvironment("HOME");
}

std::string SingleInstance::lockPathIn(const std::string &home, std::string &folderError,
                                       const AccountDatabase &accounts)
{
    folderError.clear();
    // Found the same way in every session of the user: the runtime and cache folders that a
    // session's environment names differ between a desktop, a login over the network and a job
    // started by the system, and a lock in each would let a copy start in each.
    if (home.empty()) {
        folderError = "this user has no home folder";
        return {};
    }
    const std::string cache = home + "/.cache";
    if (!makeFolder(cache, folderError))
        return {};
    // Whoever can change .cache (its owner, the owner of the folder a link leads to, anyone when
    // others may write it, as in a HOME shared like /tmp) could move the lock folder away and let a
    // second copy start, or have it made in a folder of theirs.
    folderError = privacyProblem(cache, accounts);
    if (!folderError.empty())
        return {};
    const std::string folder = cache + "/quarnel";
    if (!makeFolder(folder, folderError))
        return {};
    folderError = privacyProblem(folder, accounts);
    return folderError.empty() ? folder + "/quarnel-" + std::to_string(::getuid()) + ".lock" : std::string();
}

std::string SingleInstance::startsWithoutLockText() const
{
    return m_error + ". It starts all the same, but cannot tell whether another copy is running.";
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_fd >= 0)
        return Outcome::Acquired;
    if (m_path.empty()) {
        m_error = "cannot create the lock: " + m_folderError;
        return Outcome::Failed;
    }
    m_error.clear();
    // O_NOFOLLOW: a link in the lock's place does not redirect the open.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = cannotCreate + m_path + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        m_error = cannotCreate + m_path + ": it is not a file of this user";
        ::close(fd);
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        ::close(fd);
        if (failure == EWOULDBLOCK)
            return Outcome::HeldElsewhere;
        m_error = cannotCreate + m_path + ": " + std::strerror(failure);
        return Outcome::Failed;
    }
    m_fd = fd;
    return Outcome::Acquired;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
