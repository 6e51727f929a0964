#include "UdevPortRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where an administrator's udev rules live, below the root folder.
constexpr const char *kRulesFolder = "etc/udev/rules.d";
// The /dev/serial folders whose names udev makes for USB converters, and the form a rule matches
// them in (without "/dev/").
constexpr std::array<const char *, 2> kStableFolders = {"/dev/serial/by-id/", "/dev/serial/by-path/"};
constexpr std::size_t kDevPrefixLength = 5; // "/dev/"
// A tty name is at most 63 characters; udev's names of converters stay well below this.
constexpr std::size_t kMaxNameLength = 255;
// Pellvane's file is a few lines per port; a larger one is not its own and is not replaced.
constexpr off_t kMaxFileSize = 1 << 20;
constexpr mode_t kFileMode = 0644;

// The receive FIFO trigger levels and the latency timer's range, as the sliders offer them.
constexpr std::array<int, 4> kReceiveTriggerLevels = {1, 4, 8, 14};
constexpr int kFirstLatency = 1;
constexpr int kLastLatency = 255;

constexpr const char *kReceiveTriggerAttribute = "ATTR{rx_trig_bytes}";
// The latency timer belongs to the converter's usb-serial device, the tty's parent.
constexpr const char *kLatencyAttribute = "ATTR{device/latency_timer}";

const char *const kHeader =
    "# Serial port settings kept by Pellvane: udev sets them again each time the port\n"
    "# appears. Pellvane replaces its own lines; other lines stay as they are.\n";

bool validReceiveTrigger(int bytes)
{
    return std::find(kReceiveTriggerLevels.begin(), kReceiveTriggerLevels.end(), bytes) !=
           kReceiveTriggerLevels.end();
}

bool validLatency(int milliseconds)
{
    return milliseconds >= kFirstLatency && milliseconds <= kLastLatency;
}

// Characters that can neither end a quoted rule value (quote, backslash, line end) nor make it a
// pattern (* ? [ |) nor call a substitution ($ %): those udev itself allows in a device link name.
bool safeNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("#+-.:=@_", c) != nullptr;
}

bool safeName(const std::string &name)
{
    return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".." &&
           std::all_of(name.begin(), name.end(), safeNameCharacter);
}

// One key of a rule line: KEY or KEY{attribute}, an operator and a quoted value.
struct RuleKey {
    std::string name;
    std::string op;
    std::string value;
};

// The keys of a line in the plain form Pellvane writes (no escapes in values); empty for anything
// else, which is then never read as values.
std::optional<std::vector<RuleKey>> parseLine(const std::string &line)
{
    std::vector<RuleKey> keys;
    std::size_t at = 0;
    const auto skipSeparators = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ','))
            ++at;
    };
    skipSeparators();
    while (at < line.size()) {
        RuleKey key;
        while (at < line.size() && std::isupper(static_cast<unsigned char>(line[at])))
            key.name += line[at++];
        if (key.name.empty())
            return std::nullopt;
        if (at < line.size() && line[at] == '{') {
            const std::size_t close = line.find('}', at);
            if (close == std::string::npos)
                return std::nullopt;
            key.name += line.substr(at, close + 1 - at);
            at = close + 1;
        }
        while (at < line.size() && std::strchr("=!+-:", line[at]) != nullptr)
            key.op += line[at++];
        if (key.op.empty() || at >= line.size() || line[at] != '"')
            return std::nullopt;
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string::npos)
            return std::nullopt;
        key.value = line.substr(at + 1, close - at - 1);
        if (key.value.find('\\') != std::string::npos)
            return std::nullopt;
        at = close + 1;
        keys.push_back(std::move(key));
        skipSeparators();
    }
    return keys;
}

std::optional<int> number(const std::string &text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The attribute and value of a line of exactly Pellvane's form for this match, whatever the value.
std::optional<RuleKey> ownSetting(const std::string &line, const PortMatch &match)
{
    const std::optional<std::vector<RuleKey>> keys = parseLine(line);
    if (!keys || keys->size() != 4)
        return std::nullopt;
    const RuleKey &action = (*keys)[0], &subsystem = (*keys)[1], &port = (*keys)[2], &set = (*keys)[3];
    if (action.name != "ACTION" || action.op != "==" || action.value != "add" ||
        subsystem.name != "SUBSYSTEM" || subsystem.op != "==" || subsystem.value != "tty" ||
        port.name != match.key || port.op != "==" || port.value != match.value || set.op != "=" ||
        (set.name != kReceiveTriggerAttribute && set.name != kLatencyAttribute))
        return std::nullopt;
    return set;
}

// The value such a line keeps; none for a value out of its range.
KeptValues keptBy(const RuleKey &set)
{
    KeptValues kept;
    const std::optional<int> value = number(set.value);
    if (!value)
        return kept;
    if (set.name == kReceiveTriggerAttribute && validReceiveTrigger(*value))
        kept.receiveTrigger = value;
    else if (set.name == kLatencyAttribute && validLatency(*value))
        kept.latencyTimer = value;
    return kept;
}

std::string ruleLine(const PortMatch &match, const char *attribute, int value)
{
    std::string line = "ACTION==\"add\", SUBSYSTEM==\"tty\", ";
    line.append(match.key).append("==\"").append(match.value).append("\", ");
    line.append(attribute).append("=\"").append(std::to_string(value)).append("\"\n");
    return line;
}

// How the file is reached: reading follows a link at the file's place, as udev does (users and
// tools link rules files in, and a link to /dev/null turns one off); a write never goes through a
// link, since the file is replaced by a rename, which would replace the link and not what it leads to.
enum class AtLink { Follow, Refuse };

const char *const kDevNullReason = "is a link to /dev/null, which turns it off";

bool isDevNull(const struct stat &info)
{
    struct stat null {};
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           info.st_rdev == null.st_rdev;
}

// The file's text; an absent file is empty. Never opens anything but a regular file, whatever a
// link leads to: a FIFO or a device there would hold the open or the read, or act on being opened.
// On a failure, reason (when given) says why the file is not used.
int readText(const fs::path &file, std::string &text, AtLink atLink, std::string *reason = nullptr)
{
    text.clear();
    const auto refuse = [&](int error, const std::string &why) {
        if (reason)
            *reason = file.string() + " " + why;
        return error;
    };
    const auto cannotRead = [&](int error) {
        return refuse(error, "cannot be read: " + std::generic_category().message(error));
    };
    const auto checkKind = [&](const struct stat &info, bool throughLink) {
        if (throughLink && isDevNull(info))
            return refuse(ENODEV, kDevNullReason);
        if (S_ISDIR(info.st_mode))
            return refuse(EISDIR,
                          throughLink ? "is a link to a folder, not a file" : "is a folder, not a file");
        if (!S_ISREG(info.st_mode))
            return refuse(EINVAL, throughLink ? "is a link to something that is not a regular file"
                                              : "is not a regular file");
        if (info.st_size > kMaxFileSize)
            return refuse(EFBIG,
                          "is too large to be Pellvane's rules (" + std::to_string(info.st_size) + " bytes)");
        return 0;
    };
    // A write refused at a link says what the link does: one to /dev/null turns the file off.
    const auto refuseLink = [&] {
        struct stat target {};
        const bool off = ::stat(file.c_str(), &target) == 0 && isDevNull(target);
        return refuse(ELOOP, off ? kDevNullReason : "is a link, which Pellvane does not write through");
    };
    // Looked at before it is opened, so that a device is never opened at all.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : cannotRead(errno);
    const bool link = S_ISLNK(info.st_mode);
    if (link && atLink == AtLink::Refuse)
        return refuseLink();
    if (link && ::stat(file.c_str(), &info) != 0)
        return errno == ENOENT ? refuse(ENOENT, "is a link to a file that is not there") : cannotRead(errno);
    if (const int error = checkKind(info, link); error != 0)
        return error;
    // Non-blocking, so that a FIFO put in the file's place meanwhile cannot hold the open.
    const int noFollow = atLink == AtLink::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(file.c_str(), O_RDONLY | noFollow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !link)
            return 0;
        return error == ELOOP && noFollow != 0 ? refuseLink() : cannotRead(error);
    }
    // What was opened is what is checked.
    int result = ::fstat(fd, &info) != 0 ? cannotRead(errno) : checkKind(info, link);
    char buffer[4096];
    while (result == 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result = cannotRead(errno);
        else if (got == 0)
            break;
        else if (text.size() + static_cast<std::size_t>(got) > static_cast<std::size_t>(kMaxFileSize))
            result = refuse(EFBIG, "is too large to be Pellvane's rules");
        else
            text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (result != 0)
        text.clear();
    return result;
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int writeAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// Writes the text to a new file beside `file` and renames it over `file`.
int replaceFile(const fs::path &file, const std::string &text)
{
    // A name that udev does not read as rules (it reads only *.rules). Appended piece by piece: GCC 12
    // at -O2 takes "." + string for an overlapping copy (-Wrestrict), which two separate strings
    // cannot be.
    std::string hidden = ".";
    hidden.append(file.filename().string()).append(".XXXXXX");
    std::string temporary = (file.parent_path() / hidden).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = ::fchmod(fd, kFileMode) != 0 ? errno : 0;
    if (result == 0)
        result = writeAll(fd, text);
    if (result == 0 && ::fsync(fd) != 0)
        result = errno;
    if (::close(fd) != 0 && result == 0)
        result = errno;
    if (result == 0 && ::rename(temporary.c_str(), file.c_str()) != 0)
        result = errno;
    if (result != 0)
        ::unlink(temporary.c_str());
    return result;
}

} // namespace

UdevPortRules::UdevPortRules(fs::path root) : m_folder(std::move(root) / kRulesFolder) {}

fs::path UdevPortRules::file() const
{
    return m_folder / kFileName;
}

PortMatch UdevPortRules::byKernelName(const std::string &port)
{
    if (!safeName(port))
        return {};
    return {"KERNEL", port};
}

PortMatch UdevPortRules::byStableName(const std::string &path)
{
    for (const char *folder : kStableFolders) {
        const std::string prefix = folder;
        if (path.compare(0, prefix.size(), prefix) == 0 && safeName(path.substr(prefix.size())))
            return {"SYMLINK", path.substr(kDevPrefixLength)};
    }
    return {};
}

std::string UdevPortRules::problem() const
{
    std::string text;
    std::string reason;
    return readText(file(), text, AtLink::Follow, &reason) == 0 ? std::string() : reason;
}

KeptValues UdevPortRules::read(const PortMatch &match) const
{
    KeptValues kept;
    std::string text;
    if (match.empty() || readText(file(), text, AtLink::Follow) != 0)
        return kept;
    for (const std::string &line : splitLines(text)) {
        if (const std::optional<RuleKey> set = ownSetting(line, match)) {
            const KeptValues values = keptBy(*set);
            if (values.receiveTrigger)
                kept.receiveTrigger = values.receiveTrigger;
            if (values.latencyTimer)
                kept.latencyTimer = values.latencyTimer;
        }
    }
    return kept;
}

int UdevPortRules::write(const PortMatch &match, const KeptValues &values, std::string *reason) const
{
    // Checked again here, so that no line is ever made of anything else.
    const bool knownMatch = !match.empty() && (byKernelName(match.value) == match ||
                                               byStableName("/dev/" + match.value) == match);
    if (!knownMatch)
        return EINVAL;
    if ((values.receiveTrigger && !validReceiveTrigger(*values.receiveTrigger)) ||
        (values.latencyTimer && !validLatency(*values.latencyTimer)))
        return EINVAL;
    std::string old;
    if (const int error = readText(file(), old, AtLink::Refuse, reason); error != 0)
        return error;

    std::string lines;
    if (values.receiveTrigger)
        lines += ruleLine(match, kReceiveTriggerAttribute, *values.receiveTrigger);
    if (values.latencyTimer)
        lines += ruleLine(match, kLatencyAttribute, *values.latencyTimer);
    // The port's new lines take the place of its first old one (whatever value that held); every
    // other line stays.
    std::string text = old.empty() ? kHeader : "";
    bool placed = false;
    for (const std::string &line : splitLines(old)) {
        if (!ownSetting(line, match)) {
            text.append(line).append("\n");
        } else if (!placed) {
            text += lines;
            placed = true;
        }
    }
    if (!placed)
        text += lines;
    return replaceFile(file(), text);
}
