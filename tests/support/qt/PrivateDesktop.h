#pragma once
// A desktop of the test's own, and programs that the desktop starts, for the tests of what the
// windows open with the desktop's programs (the help files, the event viewer's links).

#include "support/FileText.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// A desktop of the test's own for the whole process: where the applications' desktop entries, their
// registrations (mimeapps.list) and the list of file types lie. GIO reads these places
// (XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME, XDG_CONFIG_DIRS) once, at its first use in the
// process, so they are set before it and stay; nothing of the machine's own desktop
// (/usr/share/applications, ~/.config/mimeapps.list, its file types) is seen, and the cases give the
// same result on any machine. Its file types are the two that the program opens, known by name.
class PrivateDesktop {
public:
    static const PrivateDesktop &instance()
    {
        static const PrivateDesktop desktop;
        return desktop;
    }
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

    std::filesystem::path applications() const { return m_root / "data" / "applications"; }
    std::filesystem::path registrations() const { return m_root / "config" / "mimeapps.list"; }

    // No application and no registration.
    void clear() const
    {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(applications(), ec))
            std::filesystem::remove(entry.path(), ec);
        std::filesystem::remove(registrations(), ec);
    }
    // A desktop entry, and the registrations in place of the last ones (none when empty); each
    // written whole, as a package manager puts it in place.
    void install(const std::string &id, const std::string &entry) const
    {
        writeWhole(applications() / id, entry);
    }
    void registerAs(const std::string &mimeapps) const
    {
        std::error_code ec;
        if (mimeapps.empty())
            std::filesystem::remove(registrations(), ec);
        else
            writeWhole(registrations(), mimeapps);
    }
    // The id of the application the desktop (GIO) gives as the type's default; empty for none. GIO
    // watches the folders, and a test waits until it has seen a change.
    static std::string defaultFor(const std::string &type);

private:
    PrivateDesktop()
    {
        m_root = makeTempFolder("quarnel-desktop");
        std::error_code ec;
        for (const char *folder : {"data/applications", "data/mime", "data-dirs", "config", "config-dirs"})
            std::filesystem::create_directories(m_root / folder, ec);
        std::ofstream(m_root / "data" / "mime" / "globs2")
            << "50:application/pdf:*.pdf\n50:text/plain:*.txt\n";
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (m_root / "data-dirs").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_root / "config-dirs").c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    ~PrivateDesktop()
    {
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    static void writeWhole(const std::filesystem::path &path, const std::string &text)
    {
        const std::filesystem::path part = path.string() + ".part";
        std::ofstream(part, std::ios::binary) << text;
        std::filesystem::rename(part, path);
    }
    std::filesystem::path m_root;
};

// A program for a desktop entry to name: started, it notes its process and what it was given (whole,
// by a rename), then waits until the test lets it go (boundedly, should the test end first) and
// ends with an error.
class NotingProgram {
public:
    explicit NotingProgram(std::filesystem::path program)
        : m_program(std::move(program)), m_given(m_program.string() + ".given"),
          m_release(m_program.string() + ".release")
    {
        std::error_code ec;
        std::filesystem::remove(m_given, ec);
        std::filesystem::remove(m_release, ec);
        ::mkfifo(m_release.c_str(), 0600);
        {
            std::ofstream(m_program, std::ios::binary)
                << "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$1\" > '" << m_given.string() << ".part'\n/bin/mv '"
                << m_given.string() << ".part' '" << m_given.string() << "'\n/usr/bin/timeout 60 /bin/cat '"
                << m_release.string() << "' > /dev/null\nexit 1\n";
        }
        std::filesystem::permissions(m_program, std::filesystem::perms::owner_all, ec);
    }

    const std::filesystem::path &path() const { return m_program; }
    bool started() const { return std::filesystem::exists(m_given); }
    // Its process and the argument it was given, once started.
    pid_t pid() const { return static_cast<pid_t>(std::atol(line(0).c_str())); }
    std::string argument() const { return line(1); }
    // Lets it go: true once it was waiting for it.
    bool letGo() const
    {
        const int fd = ::open(m_release.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

private:
    std::string line(int index) const
    {
        std::istringstream notes(readFile(m_given));
        std::string line;
        for (int i = 0; i <= index; ++i)
            if (!std::getline(notes, line))
                return std::string();
        return line;
    }
    std::filesystem::path m_program;
    std::filesystem::path m_given;
    std::filesystem::path m_release;
};

// A program the desktop started, not a child of ours: whether it has ended, through a descriptor
// of its own (readable once it has ended, reaped or not), and what it was started with.
class StartedProgram {
public:
    explicit StartedProgram(pid_t pid) : m_pid(pid), m_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)))
    {
    }
    ~StartedProgram()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;
    bool ended() const
    {
        // Gone before it could be asked: reaped already.
        if (m_fd < 0)
            return errno == ESRCH;
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    pid_t session() const { return ::getsid(m_pid); }
    // What its open descriptors lead to, by number.
    std::vector<std::pair<int, std::string>> descriptors() const
    {
        std::vector<std::pair<int, std::string>> open;
        std::error_code ec;
        for (const auto &fd :
             std::filesystem::directory_iterator("/proc/" + std::to_string(m_pid) + "/fd", ec)) {
            std::error_code gone;
            open.emplace_back(std::atoi(fd.path().filename().c_str()),
                              std::filesystem::read_symlink(fd.path(), gone).string());
        }
        return open;
    }

private:
    pid_t m_pid;
    int m_fd;
};

// While it lives, our standard input is a pipe (as a terminal would be, something a started program
// must not get) and a descriptor that a program started without closing its descriptors would
// inherit is open on a file of the given name.
class InheritableDescriptors {
public:
    explicit InheritableDescriptors(const std::filesystem::path &marker) : m_marker(marker)
    {
        int ends[2] = {-1, -1};
        m_savedInput = ::dup(0);
        if (::pipe(ends) == 0) {
            ::dup2(ends[0], 0);
            ::close(ends[0]);
            m_writeEnd = ends[1];
        }
        std::ofstream(m_marker) << "ours\n";
        m_markerFd = ::open(m_marker.c_str(), O_RDONLY);
    }
    ~InheritableDescriptors()
    {
        if (m_savedInput >= 0) {
            ::dup2(m_savedInput, 0);
            ::close(m_savedInput);
        }
        if (m_writeEnd >= 0)
            ::close(m_writeEnd);
        if (m_markerFd >= 0)
            ::close(m_markerFd);
    }
    InheritableDescriptors(const InheritableDescriptors &) = delete;
    InheritableDescriptors &operator=(const InheritableDescriptors &) = delete;
    const std::filesystem::path &marker() const { return m_marker; }

private:
    std::filesystem::path m_marker;
    int m_savedInput = -1;
    int m_writeEnd = -1;
    int m_markerFd = -1;
};
