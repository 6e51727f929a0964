/*
 * Writes log text into files under the program's LOG folder and makes the names of those files.
 * append() opens the file afresh on every call and translates each text through toFileText as it
 * writes it. If a write fails, it cuts the file back to its starting size; otherwise it reports
 * the new size, which the caller can compare with rotationSize. nextPartName and datedName make
 * the names the caller moves through.
 */
#include "core/log/LogFolder.h"

#include "core/threads/DateTimestamp.h"
#include "platform/ProgramFolder.h"
#include "platform/Trace.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string describeErrno(const std::string &what, const std::string &path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

int openForAppend(const std::string &path)
{
    // O_APPEND makes every write land at the current end even if something else has grown the
    // file. The 0666 mode is narrowed by the process umask.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

} // namespace

std::string LogFolder::path()
{
    return platform::programPath("LOG");
}

std::string LogFolder::toFileText(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 8);
    size_t start = 0;
    // Example: "a\nb" becomes "a\r\nb". Text after the last newline, or the whole text when there
    // is none, is copied unchanged.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        out.append(text, start, end - start);
        out += "\r\n";
        start = end + 1;
    }
    out.append(text, start, std::string::npos);
    return out;
}

long long LogFolder::append(const std::string &fileName, std::span<const std::string> texts,
                            std::string &error)
{
    const std::string folder = path();
    const std::string filePath = folder + "/" + fileName;
    int fd = openForAppend(filePath);
    if (fd < 0 && errno == ENOENT) {
        // The folder is missing (first run, or removed while running): make it and try once more.
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            error = describeErrno("Cannot create the log folder", folder, errno);
            return -1;
        }
        fd = openForAppend(filePath);
    }
    if (fd < 0) {
        error = describeErrno("Cannot open the log file", filePath, errno);
        return -1;
    }
    // The size before writing is the length a failed write is cut back to.
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        error = describeErrno("Cannot write the log file", filePath, errno);
        ::close(fd);
        return -1;
    }
    bool ok = true;
    int failure = 0;
    for (const std::string &text : texts) {
        const std::string fileText = toFileText(text);
        if (!platform::writeAll(fd, fileText.data(), fileText.size())) {
            ok = false;
            failure = errno;
            break;
        }
    }
    // A write cut short (a full disk) is taken back, so the file never ends in half a line.
    if (!ok && ::ftruncate(fd, before.st_size) != 0)
        platform::trace(describeErrno("Cannot cut back the log file", filePath, errno));
    // The offset of the end of the file is its size, which is returned to the caller.
    const off_t end = ok ? ::lseek(fd, 0, SEEK_END) : -1;
    if (ok && end < 0) {
        ok = false;
        failure = errno;
    }
    // A failing close counts as a write failure only when nothing failed before it, so the first
    // errno is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        error = describeErrno("Cannot write the log file", filePath, failure);
        return -1;
    }
    return static_cast<long long>(end);
}

std::string LogFolder::nextPartName(const std::string &fileName, int &part)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "(%d).LOG", part);
    std::string name = fileName;
    // Example: "A(1).LOG" with part 1 becomes "A(2).LOG", and part becomes 2. When the suffix is
    // absent, the whole name is kept and the new suffix is added after it.
    const size_t at = name.find(suffix);
    if (at != std::string::npos)
        name.erase(at);
    ++part;
    std::snprintf(suffix, sizeof suffix, "(%d).LOG", part);
    return name + suffix;
}

std::string LogFolder::datedName(const char *prefix, int part)
{
    const SystemTime now = DateTimestamp::localNow();
    char name[96];
    std::snprintf(name, sizeof name, "%s%04d_%02d_%02d_%02d_%02d_%02d(%d).LOG", prefix, now.year, now.month,
                  now.day, now.hour, now.minute, now.second, part);
    return name;
}
