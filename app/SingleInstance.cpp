#include "app/SingleInstance.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(std::string lockPath)
    : m_path(lockPath.empty() ? defaultLockPath() : std::move(lockPath))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

std::string SingleInstance::defaultLockPath()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime ? runtime : "/tmp";
    return folder + "/quarnel-" + std::to_string(getuid()) + ".lock";
}

bool SingleInstance::acquire()
{
    if (m_fd >= 0)
        return true;
    // O_NOFOLLOW: a link planted under the shared /tmp name does not redirect the open.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
