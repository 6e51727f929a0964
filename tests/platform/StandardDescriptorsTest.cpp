#include "platform/StandardDescriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a standard descriptor is open on, read into a buffer of its own (nothing is allocated, so
// that it also runs in a forked child); empty when it is closed.
struct Target {
    char path[256] = {};
};
Target target(int fd)
{
    static const char *const links[] = {"/proc/self/fd/0", "/proc/self/fd/1", "/proc/self/fd/2"};
    Target t;
    if (::readlink(links[fd], t.path, sizeof t.path - 1) < 0)
        t.path[0] = '\0';
    return t;
}

// Each closed standard descriptor is opened on /dev/null under its own number, input for reading
// and output and error for writing; one left open keeps what it was open on.
TEST(StandardDescriptorsTest, ClosedOnesAreDevNullAndOpenOnesStayAsTheyWere)
{
    const std::vector<int> closings[] = {{0, 1, 2}, {0, 2}, {1}, {}};
    for (const std::vector<int> &closed : closings) {
        SCOPED_TRACE(testing::PrintToString(closed) + " closed");
        const Target before[] = {target(0), target(1), target(2)};
        // In a process of its own, which may close what the test program needs; its exit status
        // has a bit set for each descriptor that came out wrong.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (const int fd : closed)
                ::close(fd);
            platform::openClosedStandardDescriptors();
            int wrong = 0;
            for (int fd = 0; fd < 3; ++fd) {
                const Target now = target(fd);
                const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
                const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
                const bool devNull = std::strcmp(now.path, "/dev/null") == 0;
                const bool right = wasClosed ? devNull && mode == (fd == 0 ? O_RDONLY : O_WRONLY)
                                             : std::strcmp(now.path, before[fd].path) == 0;
                if (!right)
                    wrong |= 1 << fd;
            }
            ::_exit(wrong);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "wrong descriptors, as bits 0 to 2";
    }
}

} // namespace
