#pragma once
#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace platform {

// Writes the whole buffer to the descriptor, going on after a partial write or an interrupted one;
// false when a write fails or writes nothing (errno says why when it failed).
inline bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace platform
