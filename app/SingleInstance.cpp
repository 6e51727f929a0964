#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *cannotCreate = "cannot create the lock ";

// A folder that only this user can add files to: its own, a real folder, and writable by no one
// else. Empty when it is; else why not.
std::string privacyProblem(const std::string &folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return folder + " is not a folder";
    if (info.st_uid != ::getuid())
        return folder + " belongs to another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return folder + " can be written by other users";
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
// HOME (an absolute path only). Empty, with folderError naming why each failed, when neither holds it.
std::string lockPathInEither(const std::string &userHome, const std::string &sessionHome,
                             std::string &folderError)
{
    std::string path = SingleInstance::lockPathIn(userHome, folderError);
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
    path = SingleInstance::lockPathIn(sessionHome, sessionError);
    if (path.empty())
        folderError += "; nor under HOME: " + sessionError;
    else
        folderError.clear();
    return path;
}

} // namespace

SingleInstance::SingleInstance(std::string lockPath, std::string folderError)
    : m_path(std::move(lockPath)), m_folderError(std::move(folderError))
{
}

SingleInstance::SingleInstance(const std::string &databaseHome)
{
    const char *session = std::getenv("HOME");
    m_path = lockPathInEither(userHome(databaseHome), session ? session : "", m_folderError);
}

SingleInstance SingleInstance::inHome(const std::string &home)
{
    std::string folderError;
    std::string path = lockPathIn(home, folderError);
    return SingleInstance(std::move(path), std::move(folderError));
}

SingleInstance SingleInstance::inHomes(const std::string &userHome, const std::string &sessionHome)
{
    std::string folderError;
    std::string path = lockPathInEither(userHome, sessionHome, folderError);
    return SingleInstance(std::move(path), std::move(folderError));
}

SingleInstance SingleInstance::at(const std::string &lockPath)
{
    return SingleInstance(lockPath, lockPath.empty() ? "no lock file named" : std::string());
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

std::string SingleInstance::lockPathIn(const std::string &home, std::string &folderError)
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
    folderError = privacyProblem(cache);
    if (!folderError.empty())
        return {};
    const std::string folder = cache + "/quarnel";
    if (!makeFolder(folder, folderError))
        return {};
    folderError = privacyProblem(folder);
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
