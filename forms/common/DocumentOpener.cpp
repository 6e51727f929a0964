#include "forms/common/DocumentOpener.h"

#include <QString>

// GIO names a member "signals", which Qt's headers (precompiled for the windows) make a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Texts from GIO (a program's name, GLib's own messages) are UTF-8; the boxes show Latin-1.
std::string latin1(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8).toLatin1().toStdString() : std::string();
}

// The type the desktop gives what is at the path, as GIO's own file information gives it: a
// folder is "inode/directory"; anything else is known by its name, and a regular file also by its
// first bytes (a special file is never read). Empty, with the reason, when nothing is there.
std::string contentType(const std::string &path, std::string &why)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        why = errno == ENOENT || errno == ENOTDIR
                  ? std::string("It does not exist.")
                  : std::string("It cannot be reached: ") + std::strerror(errno) + ".";
        return std::string();
    }
    if (S_ISDIR(info.st_mode))
        return "inode/directory";
    std::string data;
    if (S_ISREG(info.st_mode)) {
        // Not blocking, should a special file have taken its place since.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            data.resize(4096);
            const ssize_t got = ::read(fd, data.data(), data.size());
            data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            ::close(fd);
        }
    }
    g_autofree gchar *type = g_content_type_guess(
        path.c_str(), data.empty() ? nullptr : reinterpret_cast<const guchar *>(data.data()), data.size(),
        nullptr);
    return type ? std::string(type) : std::string("application/octet-stream");
}

// The ids of the installed applications' desktop entries ("org.gnome.Evince.desktop"; one in a
// subfolder is named with it, "kde-konsole.desktop"), the user's folder first and then the system's,
// in their order of precedence, by name within each; an id only once, as the first folder has it.
std::vector<std::string> installedEntries()
{
    std::vector<std::string> folders{g_get_user_data_dir()};
    for (const gchar *const *folder = g_get_system_data_dirs(); folder && *folder; ++folder)
        folders.emplace_back(*folder);
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const std::string &folder : folders) {
        const fs::path applications = fs::path(folder) / "applications";
        std::vector<std::string> here;
        std::error_code ec;
        for (fs::recursive_directory_iterator
                 it(applications, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (it->path().extension() != ".desktop" || !it->is_regular_file(kind))
                continue;
            std::string id = it->path().lexically_relative(applications).string();
            std::replace(id.begin(), id.end(), '/', '-');
            here.push_back(std::move(id));
        }
        std::sort(here.begin(), here.end());
        for (std::string &id : here)
            if (seen.insert(id).second)
                ids.push_back(std::move(id));
    }
    return ids;
}

// The desktop's default application for the type (GIO reads the desktop entries and their
// registrations once and watches their folders). Where the registrations name none, as where no
// index mimeinfo.cache was made (desktop-file-utils not installed), the first installed application
// whose entry lists the type, else the first that lists a type it is a kind of (text/plain for any
// text), as xdg-open also falls back; never one that takes any file at all
// (application/octet-stream). Null when there is none.
GAppInfo *programForType(const std::string &type)
{
    if (GAppInfo *program = g_app_info_get_default_for_type(type.c_str(), FALSE))
        return program;
    GAppInfo *wider = nullptr;
    for (const std::string &id : installedEntries()) {
        // The entry as the desktop has it: none when hidden or its program is not there.
        GDesktopAppInfo *entry = g_desktop_app_info_new(id.c_str());
        if (!entry)
            continue;
        GAppInfo *program = G_APP_INFO(entry);
        bool exact = false;
        bool kind = false;
        for (const char *const *listed = g_app_info_get_supported_types(program); listed && *listed;
             ++listed) {
            exact = exact || g_content_type_equals(type.c_str(), *listed);
            kind =
                kind || (!g_content_type_is_unknown(*listed) && g_content_type_is_a(type.c_str(), *listed));
        }
        if (exact) {
            if (wider)
                g_object_unref(wider);
            return program;
        }
        if (kind && !wider)
            wider = program;
        else
            g_object_unref(program);
    }
    return wider;
}

// The entry's command line with the file in place of its field codes, as GIO expands it (Desktop
// Entry Specification: %f %F %u %U the file, %i the icon, %c the name, %k the entry's file, %% a
// per cent sign, the others dropped); a line without a file code gets the file at its end. Null
// when the line cannot be read.
gchar **commandLine(GDesktopAppInfo *program, const std::string &path)
{
    g_autofree gchar *exec = g_desktop_app_info_get_string(program, "Exec");
    if (!exec)
        return nullptr;
    g_autofree gchar *quotedPath = g_shell_quote(path.c_str());
    // The file's URI, for %u and %U.
    std::error_code ec;
    const std::string absolute = fs::absolute(path, ec).string();
    g_autofree gchar *uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
    g_autofree gchar *quotedUri = g_shell_quote(uri ? uri : path.c_str());
    std::string line;
    bool fileGiven = false;
    for (const char *p = exec; *p; ++p) {
        if (p[0] != '%' || p[1] == '\0') {
            line += *p;
            continue;
        }
        switch (*++p) {
        case 'f':
        case 'F':
        case 'u':
        case 'U':
            // One file: the first file code takes it.
            if (!fileGiven)
                line += (*p == 'f' || *p == 'F') ? quotedPath : quotedUri;
            fileGiven = true;
            break;
        case 'i': {
            g_autofree gchar *icon = g_desktop_app_info_get_string(program, "Icon");
            if (icon && *icon) {
                g_autofree gchar *quoted = g_shell_quote(icon);
                line += std::string("--icon ") + quoted;
            }
            break;
        }
        case 'c': {
            g_autofree gchar *quoted = g_shell_quote(g_app_info_get_name(G_APP_INFO(program)));
            line += quoted;
            break;
        }
        case 'k':
            if (const char *entry = g_desktop_app_info_get_filename(program)) {
                g_autofree gchar *quoted = g_shell_quote(entry);
                line += quoted;
            }
            break;
        case '%':
            line += '%';
            break;
        default:
            break;
        }
    }
    if (!fileGiven)
        line += std::string(" ") + quotedPath;
    gchar **argv = nullptr;
    if (!g_shell_parse_argv(line.c_str(), nullptr, &argv, nullptr))
        return nullptr;
    return argv;
}

// The terminal emulators that can run a program given after an option, looked for on PATH:
// Debian's choice of the desktop's terminal first, then those GIO itself looks for, in its order.
struct Terminal {
    const char *name;
    const char *option;
};
constexpr Terminal terminals[] = {
    {"x-terminal-emulator", "-e"},
    {"gnome-terminal", "--"},
    {"mate-terminal", "-x"},
    {"xfce4-terminal", "-x"},
    {"tilix", "-e"},
    {"konsole", "-e"},
    {"nxterm", "-e"},
    {"color-xterm", "-e"},
    {"rxvt", "-e"},
    {"dtterm", "-e"},
    {"xterm", "-e"},
};

constexpr const char *terminalsNamed = "(x-terminal-emulator, xterm or another).";

// The command line run in the first terminal emulator found; null when there is none.
gchar **inTerminal(gchar **argv)
{
    for (const Terminal &terminal : terminals) {
        g_autofree gchar *found = g_find_program_in_path(terminal.name);
        if (!found)
            continue;
        const guint count = g_strv_length(argv);
        auto **wrapped = g_new0(gchar *, count + 3);
        wrapped[0] = g_strdup(found);
        wrapped[1] = g_strdup(terminal.option);
        for (guint i = 0; i < count; ++i)
            wrapped[i + 2] = g_strdup(argv[i]);
        return wrapped;
    }
    return nullptr;
}

// The interpreter that the first line of a script names, when it is not there: the start of such
// a script fails as if the script itself were missing. Empty otherwise.
std::string missingInterpreter(const char *program)
{
    g_autofree gchar *found = g_find_program_in_path(program);
    if (!found)
        return std::string();
    const int fd = ::open(found, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    struct stat info {};
    char head[256] = {};
    const ssize_t got =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::read(fd, head, sizeof head - 1) : ssize_t(-1);
    ::close(fd);
    if (got < 2 || head[0] != '#' || head[1] != '!')
        return std::string();
    const std::string line(head + 2, head + got);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '\n')
        return std::string();
    const std::string interpreter = line.substr(start, line.find_first_of(" \t\r\n", start) - start);
    return ::access(interpreter.c_str(), X_OK) == 0 ? std::string() : interpreter;
}

// Why the program could not be started, from GLib's report of the failed start.
std::string startFailure(const GError *error, const char *program)
{
    if (g_error_matches(error, G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT)) {
        const std::string interpreter = missingInterpreter(program);
        if (!interpreter.empty())
            return "its interpreter " + interpreter + " is not there (" + std::strerror(ENOENT) + ")";
    }
    if (error->domain == G_SPAWN_ERROR) {
        switch (error->code) {
        case G_SPAWN_ERROR_CHDIR:
            return "its working folder cannot be entered";
        case G_SPAWN_ERROR_ACCES:
            return std::strerror(EACCES);
        case G_SPAWN_ERROR_PERM:
            return std::strerror(EPERM);
        case G_SPAWN_ERROR_TOO_BIG:
            return std::strerror(E2BIG);
        case G_SPAWN_ERROR_NOEXEC:
            return std::strerror(ENOEXEC);
        case G_SPAWN_ERROR_NAMETOOLONG:
            return std::strerror(ENAMETOOLONG);
        case G_SPAWN_ERROR_NOENT:
            return std::strerror(ENOENT);
        case G_SPAWN_ERROR_NOMEM:
            return std::strerror(ENOMEM);
        case G_SPAWN_ERROR_NOTDIR:
            return std::strerror(ENOTDIR);
        case G_SPAWN_ERROR_LOOP:
            return std::strerror(ELOOP);
        case G_SPAWN_ERROR_TXTBUSY:
            return std::strerror(ETXTBSY);
        case G_SPAWN_ERROR_IO:
            return std::strerror(EIO);
        case G_SPAWN_ERROR_NFILE:
            return std::strerror(ENFILE);
        case G_SPAWN_ERROR_MFILE:
            return std::strerror(EMFILE);
        case G_SPAWN_ERROR_INVAL:
            return std::strerror(EINVAL);
        case G_SPAWN_ERROR_ISDIR:
            return std::strerror(EISDIR);
        case G_SPAWN_ERROR_LIBBAD:
            return std::strerror(ELIBBAD);
        default:
            break;
        }
    }
    return latin1(error->message);
}

} // namespace

std::string DocumentOpener::programFor(const std::string &path)
{
    std::string why;
    const std::string type = contentType(path, why);
    if (type.empty())
        return std::string();
    g_autoptr(GAppInfo) program = programForType(type);
    const char *id = program ? g_app_info_get_id(program) : nullptr;
    return id ? std::string(id) : std::string();
}

std::string DocumentOpener::open(const std::string &path, const std::string &kind)
{
    std::string why;
    const std::string type = contentType(path, why);
    if (type.empty())
        return why;
    g_autoptr(GAppInfo) found = programForType(type);
    if (!found) {
        if (g_content_type_is_unknown(type.c_str()))
            return "No " + kind +
                   " can be chosen: the type of the file is not known (the shared MIME database, package "
                   "shared-mime-info, is missing).";
        return "No " + kind + " is installed: no program is registered for the type " + type + ".";
    }
    const std::string program = "The " + kind + " " + latin1(g_app_info_get_name(found));
    // Every program the desktop lists for a type on this platform has a desktop entry.
    if (!G_IS_DESKTOP_APP_INFO(found))
        return program + " cannot be started: it has no desktop entry.";
    GDesktopAppInfo *entry = G_DESKTOP_APP_INFO(found);
    g_auto(GStrv) argv = commandLine(entry, path);
    if (!argv || !argv[0]) {
        const char *file = g_desktop_app_info_get_filename(entry);
        return program + " cannot be started: the command line of its desktop entry " + (file ? file : "") +
               " cannot be read.";
    }
    if (g_desktop_app_info_get_boolean(entry, "Terminal")) {
        g_auto(GStrv) wrapped = inTerminal(argv);
        if (!wrapped)
            return program + " runs in a terminal, and no terminal emulator is installed " + terminalsNamed;
        std::swap(argv, wrapped);
    }
    g_autofree gchar *folder = g_desktop_app_info_get_string(entry, "Path");
    // Started detached: GLib's start goes through a child of its own that it reaps at once, so the
    // program is nobody's child here and no zombie is left; the start itself is reported, whether the
    // program was found and could be run. Standard input is empty, the output goes nowhere and its
    // complaints go where ours go; none of our descriptors goes with it.
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_async(folder && *folder ? folder : nullptr, argv, nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                       nullptr, nullptr, &error))
        return program + " (" + argv[0] + ") cannot be started: " + startFailure(error, argv[0]) + ".";
    return std::string();
}
