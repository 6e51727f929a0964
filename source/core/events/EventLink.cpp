/*
 * Decides what a link target may open and, for a document, makes the private copy that is actually
 * opened. classify() sorts a target into a web URL, a document or a refusal with a reason. A file
 * URL is stripped to its path and percent-decoded; it and a plain path both go through document(),
 * which requires an absolute path and a passing checkDocument(), and records the file's identity.
 * checkDocument() opens the file without blocking and rejects anything that is not a regular file,
 * any execute bit, a script or desktop-entry name, and an interpreter or desktop-entry header.
 * copyChecked() later reopens the path, requires that same identity, copies through that one
 * descriptor into a new folder and checks the copied head again.
 */
#include "core/events/EventLink.h"

#include "platform/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How much of a document is looked at for the marks of a program.
constexpr size_t headBytes = 4096;

// Compares after lower-casing each byte through unsigned char, so bytes above 0x7F never reach
// tolower as negative values; a text shorter than the prefix is false before anything is compared.
bool startsWithNoCase(const std::string &text, const std::string &prefix)
{
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool endsWithNoCase(const std::string &text, const std::string &suffix)
{
    // Tests only the last suffix.size() characters, so "Run.SH" ends with ".sh"; the size test
    // comes first because substr would throw when the suffix is longer than the text.
    return text.size() >= suffix.size() && startsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool hasControlCharacter(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x00 to 0x1F and DEL count; bytes 0x80 and above pass, so UTF-8 text is not
        // refused here.
        return u < 0x20 || u == 0x7F;
    });
}

std::string percentDecoded(const std::string &text, bool &ok)
{
    std::string out;
    ok = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two hex digits after it: "%4" at the end, or "%G1", fails the whole text
        // rather than being kept as written.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            ok = false;
            return {};
        }
        // Example: "%20" becomes one space byte; "%00" becomes a NUL byte, which classify() then
        // refuses as a control character.
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

EventLink refused(const std::string &reason)
{
    // Kind stays Refused and url and path stay empty, from the struct's defaults.
    EventLink link;
    link.reason = reason;
    return link;
}

// Names under which the desktop's opener runs a file instead of showing it: desktop entries and
// shell scripts.
bool hasProgramName(const std::string &path)
{
    static constexpr const char *endings[] = {".desktop", ".sh",  ".bash", ".zsh",
                                              ".ksh",     ".csh", ".tcsh", ".fish"};
    // Only the last path component is tested. Its length must exceed the ending, so a hidden file
    // named just ".sh" is not taken as a script, while "x.SH" is.
    const std::string name = fs::path(path).filename().string();
    return std::any_of(std::begin(endings), std::end(endings), [&](const char *ending) {
        const std::string end(ending);
        return name.size() > end.size() && endsWithNoCase(name, end);
    });
}

// The same by content: an interpreter line, or a desktop entry's group header near the start.
bool hasProgramContent(const std::string &head)
{
    // rfind from position 0 matches "#!" only at the very first byte; the group headers are found
    // anywhere in the head that was read.
    if (head.rfind("#!", 0) == 0)
        return true;
    return head.find("[Desktop Entry]") != std::string::npos ||
           head.find("[KDE Desktop Entry]") != std::string::npos;
}

EventLink::Identity identityOf(const struct stat &info)
{
    EventLink::Identity identity;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    identity.size = static_cast<int64_t>(info.st_size);
    // Seconds and nanoseconds folded into one count: 5 s and 250 ns give 5000000250.
    identity.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return identity;
}

// Opens the file without waiting on it and says whether it may be opened as a document; empty
// when it may. The descriptor stays open for the caller when fd is given.
std::string checkDocument(const std::string &path, struct stat &info, int *fd = nullptr)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device; such a file is then rejected by
    // the S_ISREG test below.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A missing file, one that can't be opened or stated, and any non-regular file all get the
    // same not-found text.
    if (opened < 0 || ::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (opened >= 0)
            ::close(opened);
        return "The document '" + path + "' was not found.";
    }
    std::string problem;
    // Any one of the three execute bits marks a program; the content is read only when neither the
    // mode nor the name has decided it.
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || hasProgramName(path)) {
        problem = "'" + path + "' is a program and is not opened.";
    } else {
        char head[headBytes];
        // pread at offset 0 leaves the descriptor's position untouched, so copyChecked() still
        // reads from the first byte. At most headBytes are looked at; an empty or failed read adds
        // no finding.
        const ssize_t got = ::pread(opened, head, sizeof head, 0);
        if (got > 0 && hasProgramContent(std::string(head, static_cast<size_t>(got))))
            problem = "'" + path + "' is a program and is not opened.";
    }
    // The descriptor is handed over only when the file passed; on a refusal, or when no fd was
    // asked for, it is closed here.
    if (problem.empty() && fd != nullptr)
        *fd = opened;
    else
        ::close(opened);
    return problem;
}

EventLink document(const std::string &path)
{
    const fs::path file(path);
    // Relative paths are refused before the file system is touched, so the result never depends on
    // the working directory.
    if (!file.is_absolute())
        return refused("Only web pages and documents with a full path can be opened.");
    struct stat info {};
    const std::string problem = checkDocument(path, info);
    if (!problem.empty())
        return refused(problem);
    EventLink link;
    link.kind = EventLink::Kind::Document;
    link.path = file.lexically_normal().string();
    link.url = "file://" + link.path;
    // Kept so that copyChecked() can tell whether the path still names the same, unchanged file.
    link.identity = identityOf(info);
    return link;
}

} // namespace

EventLink EventLink::classify(const std::string &target)
{
    if (target.empty() || hasControlCharacter(target))
        return refused("The link holds no web page or document.");
    if (startsWithNoCase(target, "http://") || startsWithNoCase(target, "https://")) {
        // Spaces, quotes, angle brackets and backslashes get an http(s) target refused; anything
        // else after the scheme is kept as given.
        if (target.find_first_of(" \"<>\\") != std::string::npos)
            return refused("The link holds no web page or document.");
        EventLink link;
        link.kind = Kind::Web;
        link.url = target;
        return link;
    }
    if (startsWithNoCase(target, "file://")) {
        std::string rest = target.substr(7);
        // file://localhost/path and file:///path name the same file; another host is refused.
        if (startsWithNoCase(rest, "localhost/"))
            rest = rest.substr(9);
        // After "localhost" (9 characters) is cut, the path keeps its leading '/'; any other host
        // leaves something other than '/' first and is refused here.
        if (rest.empty() || rest[0] != '/')
            return refused("Only documents on this computer can be opened.");
        bool ok = false;
        const std::string path = percentDecoded(rest, ok);
        // Control characters are tested again after decoding, since "%0A" only becomes a line feed
        // here.
        if (!ok || hasControlCharacter(path))
            return refused("The link holds no web page or document.");
        return document(path);
    }
    // Any other scheme (mailto:, javascript:, smb: ...) is refused; a plain text is a path.
    const std::size_t colon = target.find(':');
    const std::size_t slash = target.find('/');
    // A colon before the first slash, or a colon with no slash, reads as a scheme: "mailto:x" is
    // refused, while "/tmp/a:b" goes on as a path.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return refused("Only web pages (http, https) and documents can be opened.");
    return document(target);
}

std::string EventLink::confirmationText(const EventLink &link)
{
    return "This will open \"" + link.url + "\".\n\nAre you sure you want to continue?";
}

bool EventLink::copyChecked(const std::string &folder, std::string &copyPath, std::string &error) const
{
    // Cleared first so that no failing return leaves an earlier path behind.
    copyPath.clear();
    if (kind != Kind::Document) {
        error = "Only a document is copied before it is opened.";
        return false;
    }
    struct stat info {};
    int source = -1;
    error = checkDocument(path, info, &source);
    if (!error.empty())
        return false;
    // Device, inode, size and modification time must all match what classify() recorded; otherwise
    // the descriptor is closed and nothing is copied.
    if (identityOf(info) != identity) {
        ::close(source);
        error = "'" + path + "' changed after it was checked and is not opened.";
        return false;
    }
    std::string made = folder + "/quarnel-link-XXXXXX";
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700, so only this
    // user can enter it.
    if (::mkdtemp(made.data()) == nullptr) {
        ::close(source);
        error = "No private copy of '" + path + "' can be made: " + std::strerror(errno);
        return false;
    }
    const std::string target = made + "/" + fs::path(path).filename().string();
    // O_EXCL and O_NOFOLLOW make the open fail rather than reuse or follow anything already at
    // that name; the copy is readable by its owner only.
    const int copy = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = copy >= 0;
    std::string head;
    char chunk[65536];
    // Copies in 64 KiB chunks until end of file; an interrupted read is retried, while any other
    // read error or a failed write ends the loop with ok false.
    while (ok) {
        const ssize_t got = ::read(source, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        if (head.size() < headBytes)
            head.append(chunk, std::min(static_cast<size_t>(got), headBytes - head.size()));
        ok = platform::writeAll(copy, chunk, static_cast<size_t>(got));
    }
    const int failure = errno;
    ::close(source);
    if (copy >= 0 && ::close(copy) != 0)
        ok = false;
    // The bytes copied are what is opened: they are checked once more.
    const bool program = ok && hasProgramContent(head);
    // On any failure the whole new folder is removed, so no partial or refused copy is left to be
    // opened.
    if (!ok || program) {
        std::error_code ignored;
        fs::remove_all(made, ignored);
        error = program ? "'" + path + "' is a program and is not opened."
                        : "No private copy of '" + path + "' can be made: " + std::strerror(failure);
        return false;
    }
    copyPath = target;
    return true;
}
