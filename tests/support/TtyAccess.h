#pragma once
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Who may open a tty, as another program would find it.
namespace ttyaccess {

// Whether the tty behind the descriptor refuses every new open but root's (TIOCEXCL); -1 when the
// kernel cannot tell.
inline int exclusive(int fd)
{
    int flag = 0;
    return ::ioctl(fd, TIOCGEXCL, &flag) == 0 ? (flag != 0) : -1;
}

// Opens the device for reading and writing in a child process that runs as an ordinary user, as a
// second program (picocom, tio) would: as root, the child becomes nobody; in a user namespace it
// stays its root, which the kernel treats as an ordinary user for a tty's exclusive flag. The
// device's mode must let that user in. The errno of the open; 0 when it opened.
inline int openAsOrdinaryUser(const std::string &path)
{
    constexpr uid_t nobody = 65534;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 &&
            ::setuid(nobody) != 0)
            ::_exit(ENOSYS);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::_exit(fd >= 0 ? 0 : (errno & 0xFF));
    }
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace ttyaccess
