#include "core/events/EventLink.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool startsWithNoCase(const std::string &text, const std::string &prefix)
{
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool hasControlCharacter(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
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
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            ok = false;
            return {};
        }
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

EventLink refused(const std::string &reason)
{
    EventLink link;
    link.reason = reason;
    return link;
}

EventLink document(const std::string &path)
{
    std::error_code error;
    const fs::path file(path);
    if (!file.is_absolute())
        return refused("Only web pages and documents with a full path can be opened.");
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::is_regular_file(status))
        return refused("The document '" + path + "' was not found.");
    const fs::perms executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if ((status.permissions() & executable) != fs::perms::none)
        return refused("'" + path + "' is a program and is not opened.");
    EventLink link;
    link.kind = EventLink::Kind::Document;
    link.path = file.lexically_normal().string();
    link.url = "file://" + link.path;
    return link;
}

} // namespace

EventLink EventLink::classify(const std::string &target)
{
    if (target.empty() || hasControlCharacter(target))
        return refused("The link holds no web page or document.");
    if (startsWithNoCase(target, "http://") || startsWithNoCase(target, "https://")) {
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
        if (rest.empty() || rest[0] != '/')
            return refused("Only documents on this computer can be opened.");
        bool ok = false;
        const std::string path = percentDecoded(rest, ok);
        if (!ok || hasControlCharacter(path))
            return refused("The link holds no web page or document.");
        return document(path);
    }
    // Any other scheme (mailto:, javascript:, smb: ...) is refused; a plain text is a path.
    const std::size_t colon = target.find(':');
    const std::size_t slash = target.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return refused("Only web pages (http, https) and documents can be opened.");
    return document(target);
}

std::string EventLink::confirmationText(const EventLink &link)
{
    return "This will open \"" + link.url + "\".\n\nAre you sure you want to continue?";
}
