/*
 * Opens and reads data files only when they are regular files within a size bound. The file is
 * checked once by path before opening and again on the opened descriptor, so a device or FIFO is
 * never waited on. read() builds on open() and holds the bytes actually read to the same bound.
 * Every refusal message starts with the file's last path part, as nameOf gives it.
 */
#include "platform/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool isMissing(int error)
{
    // A missing file and a path part that is not a folder both count as Missing; every other errno
    // counts as Refused.
    return error == ENOENT || error == ENOTDIR;
}

std::string refusal(const std::string &path, const std::string &reason)
{
    return DataFile::nameOf(path) + ": " + reason;
}

// Why a file that exists is not read, or empty when it may be.
std::string check(const std::string &path, const struct stat &info, long long limit)
{
    if (!S_ISREG(info.st_mode))
        return refusal(path, S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file");
    // The bound is inclusive: a file of exactly limit bytes passes, and one byte more is refused.
    if (info.st_size > limit)
        return refusal(path, "is too large to be read (" + std::to_string(info.st_size) + " bytes, at most " +
                                 std::to_string(limit) + ")");
    return {};
}

} // namespace

std::string DataFile::nameOf(const std::string &path)
{
    std::string name = path;
    // Trailing slashes are dropped first, but a lone "/" is kept. So "a/b/" gives "b", "/" stays
    // "/", and a name without a slash comes back whole.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}

DataFile::Status DataFile::open(const std::string &path, int &fd, long long &size, std::string &error,
                                long long limit)
{
    // The outputs are reset first, so every failing return leaves fd at -1 and size at 0.
    fd = -1;
    size = 0;
    if (path.empty()) {
        error = "no file named";
        return Status::Refused;
    }
    // Looked at before it is opened, so that a device is never opened at all.
    struct stat info {};
    // stat follows links, so a link to a regular file is accepted and a link to a device is
    // refused here, before any open.
    if (::stat(path.c_str(), &info) != 0) {
        const int failure = errno;
        error = refusal(path, std::strerror(failure));
        return isMissing(failure) ? Status::Missing : Status::Refused;
    }
    error = check(path, info, limit);
    if (!error.empty())
        return Status::Refused;
    // Non-blocking, so that a FIFO put in the file's place meanwhile cannot hold the open.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        const int failure = errno;
        error = refusal(path, std::strerror(failure));
        return isMissing(failure) ? Status::Missing : Status::Refused;
    }
    // What was opened is what is checked.
    if (::fstat(opened, &info) != 0) {
        error = refusal(path, std::strerror(errno));
        ::close(opened);
        return Status::Refused;
    }
    error = check(path, info, limit);
    if (!error.empty()) {
        ::close(opened);
        return Status::Refused;
    }
    // Blocking is switched back on for the reads that follow; if the flags cannot be read, the
    // descriptor stays non-blocking.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0)
        ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    size = static_cast<long long>(info.st_size);
    return Status::Opened;
}

DataFile::Status DataFile::read(const std::string &path, std::string &data, std::string &error,
                                long long limit)
{
    int fd = -1;
    long long size = 0;
    const Status status = open(path, fd, size, error, limit);
    if (status != Status::Opened)
        return status;
    std::string text;
    // The reservation uses the size fstat gave, but the loop reads until end of file, so the text
    // is whatever the file holds at that time.
    text.reserve(static_cast<size_t>(size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = refusal(path, std::strerror(errno));
            ::close(fd);
            return Status::Refused;
        }
        if (got == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        if (static_cast<long long>(text.size()) + got > limit) {
            error = refusal(path, "is too large to be read (more than " + std::to_string(limit) + " bytes)");
            ::close(fd);
            return Status::Refused;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    data = std::move(text);
    return Status::Opened;
}

} // namespace platform
