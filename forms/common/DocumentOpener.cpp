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

// Reads a key file (a desktop entry, a mimeapps.list) when it is a regular file; never one of
// another kind, which could keep the reader waiting.
bool readKeyFile(GKeyFile *keys, const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, nullptr);
}

// The folders of the applications' desktop entries, the user's first and then the system's, in
// their order of precedence.
std::vector<fs::path> applicationFolders()
{
    std::vector<fs::path> folders{fs::path(g_get_user_data_dir()) / "applications"};
    for (const gchar *const *folder = g_get_system_data_dirs(); folder && *folder; ++folder)
        folders.push_back(fs::path(*folder) / "applications");
    return folders;
}

// An installed application: the id of its desktop entry ("org.gnome.Evince.desktop"; one in a
// subfolder is named with it, "kde-konsole.desktop") and the entry's file.
struct Entry {
    std::string id;
    std::string file;
};

// The installed applications' desktop entries, the user's folder first and then the system's, by
// name within each; an id only once, as the first folder has it (it hides the others).
std::vector<Entry> installedEntries()
{
    std::vector<Entry> entries;
    std::set<std::string> seen;
    for (const fs::path &applications : applicationFolders()) {
        std::vector<Entry> here;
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
            here.push_back({std::move(id), it->path().string()});
        }
        std::sort(here.begin(), here.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
        for (Entry &entry : here)
            if (seen.insert(entry.id).second)
                entries.push_back(std::move(entry));
    }
    return entries;
}

// What the registrations (mimeapps.list) say of a type: its default applications and the ones
// added to it, in their order of precedence, and the ones removed from it.
struct Registrations {
    std::vector<std::string> defaults;
    std::vector<std::string> added;
    std::set<std::string> removed;
};

// The registrations of the type from every mimeapps.list that GIO reads, in the order of the
// desktops' shared rules: the user's configuration folder, the system's configuration folders, then
// the applications' folders; in each the current desktop's own list (gnome-mimeapps.list) before the
// common one. A list that cannot be read is passed over.
Registrations registrationsFor(const std::string &type)
{
    std::vector<std::string> desktops;
    if (const char *current = g_getenv("XDG_CURRENT_DESKTOP")) {
        g_auto(GStrv) names = g_strsplit(current, ":", -1);
        for (gchar **name = names; name && *name; ++name)
            if (**name) {
                g_autofree gchar *lower = g_ascii_strdown(*name, -1);
                desktops.emplace_back(lower);
            }
    }
    std::vector<fs::path> folders{g_get_user_config_dir()};
    for (const gchar *const *folder = g_get_system_config_dirs(); folder && *folder; ++folder)
        folders.emplace_back(*folder);
    for (const fs::path &applications : applicationFolders())
        folders.push_back(applications);

    Registrations found;
    const auto take = [&](GKeyFile *list, const char *group, std::vector<std::string> *into) {
        g_auto(GStrv) ids = g_key_file_get_string_list(list, group, type.c_str(), nullptr, nullptr);
        for (gchar **id = ids; id && *id; ++id) {
            if (!**id)
                continue;
            if (into)
                into->emplace_back(*id);
            else
                found.removed.insert(*id);
        }
    };
    for (const fs::path &folder : folders) {
        std::vector<fs::path> lists;
        for (const std::string &desktop : desktops)
            lists.push_back(folder / (desktop + "-mimeapps.list"));
        lists.push_back(folder / "mimeapps.list");
        for (const fs::path &file : lists) {
            g_autoptr(GKeyFile) list = g_key_file_new();
            if (!readKeyFile(list, file.string()))
                continue;
            take(list, "Default Applications", &found.defaults);
            take(list, "Added Associations", &found.added);
            take(list, "Removed Associations", nullptr);
        }
    }
    return found;
}

// How an entry's list of types (MimeType) takes the type: 2 when it lists the type itself, 1 when
// it lists a type the type is a kind of (text/plain for any text), 0 when neither.
int listsType(const char *const *listed, const std::string &type)
{
    int match = 0;
    for (; listed && *listed; ++listed) {
        if (g_content_type_equals(type.c_str(), *listed))
            return 2;
        if (!g_content_type_is_unknown(*listed) && g_content_type_is_a(type.c_str(), *listed))
            match = 1;
    }
    return match;
}

// The installed program for a type, or, where there is none, the installed entries that list it but
// that the desktop does not take as programs (their program missing, say), for the reason.
struct Lookup {
    GAppInfo *program = nullptr;
    std::vector<Entry> unusable;
};

// Where the registrations name no default application for the type, as where no index
// mimeinfo.cache was made (desktop-file-utils not installed): the first installed application whose
// entry lists the type, else the first that lists a type it is a kind of, as xdg-open also falls
// back; never one that takes any file at all (application/octet-stream), and never one that a
// mimeapps.list removes from the type. Each entry is read from its file as it is now.
Lookup installedProgramFor(const std::string &type, const std::vector<Entry> &entries,
                           const Registrations &registrations)
{
    Lookup lookup;
    GAppInfo *wider = nullptr;
    std::vector<Entry> unusableWider;
    for (const Entry &entry : entries) {
        if (registrations.removed.count(entry.id))
            continue;
        g_autoptr(GKeyFile) file = g_key_file_new();
        if (!readKeyFile(file, entry.file))
            continue;
        g_auto(GStrv) listed = g_key_file_get_string_list(file, G_KEY_FILE_DESKTOP_GROUP,
                                                          G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, nullptr, nullptr);
        const int match = listsType(listed, type);
        if (match == 0 || (match == 1 && wider))
            continue;
        // The entry as the desktop has it: none when hidden or its program is not there.
        GDesktopAppInfo *program = g_desktop_app_info_new_from_filename(entry.file.c_str());
        if (!program) {
            (match == 2 ? lookup.unusable : unusableWider).push_back(entry);
            continue;
        }
        if (match == 2) {
            if (wider)
                g_object_unref(wider);
            lookup.program = G_APP_INFO(program);
            return lookup;
        }
        wider = G_APP_INFO(program);
    }
    lookup.program = wider;
    lookup.unusable.insert(lookup.unusable.end(), unusableWider.begin(), unusableWider.end());
    return lookup;
}

// What keeps a program from being run, as the desktop checks it before it takes an entry: it is
// looked for on PATH when its name has no folder, else at its path (a relative one in the entry's
// working folder). Empty when nothing does.
std::string programProblem(const std::string &program, const char *folder)
{
    if (program.find('/') == std::string::npos) {
        g_autofree gchar *found = g_find_program_in_path(program.c_str());
        return found ? std::string() : std::string("it is not on the path");
    }
    const std::string at =
        program[0] != '/' && folder && *folder ? std::string(folder) + "/" + program : program;
    struct stat info {};
    if (::stat(at.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR
                   ? std::string("it is not there")
                   : std::string("it cannot be reached (") + std::strerror(errno) + ")";
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (::access(at.c_str(), X_OK) != 0)
        return std::string("it is not executable (") + std::strerror(errno) + ")";
    return std::string();
}

// Why a registered application cannot be started, for one whose entry the desktop does not take:
// the program it names (TryExec, then the command line's) missing or not executable, or a command
// line that cannot be read. Empty when the entry is no application (hidden, or of another type) or
// nothing is found against it.
std::string entryProblem(const Entry &entry, const std::string &kind)
{
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!readKeyFile(file, entry.file))
        return std::string();
    g_autofree gchar *type =
        g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr);
    if (!type || std::strcmp(type, G_KEY_FILE_DESKTOP_TYPE_APPLICATION) != 0 ||
        g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr))
        return std::string();
    g_autofree gchar *name = g_key_file_get_locale_string(file, G_KEY_FILE_DESKTOP_GROUP,
                                                          G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr);
    const std::string program = "The " + kind + " " + (name && *name ? latin1(name) : entry.id);
    g_autofree gchar *folder =
        g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_PATH, nullptr);
    const auto cannotRun = [&](const char *named) {
        const std::string why = programProblem(named, folder);
        return why.empty() ? why
                           : program + " (" + latin1(named) + ", desktop entry " + entry.file +
                                 ") cannot be started: " + why + ".";
    };
    g_autofree gchar *tryExec =
        g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr);
    if (tryExec && *tryExec) {
        if (std::string why = cannotRun(tryExec); !why.empty())
            return why;
    }
    g_autofree gchar *exec =
        g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    g_auto(GStrv) argv = nullptr;
    if (!exec || !g_shell_parse_argv(exec, nullptr, &argv, nullptr) || !argv || !argv[0])
        return program + " cannot be started: the command line of its desktop entry " + entry.file +
               " cannot be read.";
    return cannotRun(argv[0]);
}

// Why the program registered for the type cannot be started, where the desktop found none it can
// start: the first of the type's default applications, the ones added to it and the installed ones
// that list it whose entry is there and that cannot be started, in that order. Empty when none is
// registered.
std::string registeredProblem(const std::vector<Entry> &entries, const Registrations &registrations,
                              const std::vector<Entry> &unusable, const std::string &kind)
{
    std::vector<Entry> candidates;
    for (const std::vector<std::string> *ids : {&registrations.defaults, &registrations.added})
        for (const std::string &id : *ids) {
            const auto entry =
                std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.id == id; });
            if (entry != entries.end())
                candidates.push_back(*entry);
        }
    candidates.insert(candidates.end(), unusable.begin(), unusable.end());
    std::set<std::string> asked;
    for (const Entry &entry : candidates) {
        if (!asked.insert(entry.id).second)
            continue;
        if (std::string why = entryProblem(entry, kind); !why.empty())
            return why;
    }
    return std::string();
}

// The entry's command line with the file in place of its field codes, as GIO expands it (Desktop
// Entry Specification: %f %F the file, %u %U its URI, %i the icon, %c the name, %k the entry's file,
// %% a per cent sign, the others dropped); a line without a file code gets the file at its end.
// Null when the line cannot be read.
gchar **commandLine(GDesktopAppInfo *program, const std::string &file, const std::string &uri)
{
    g_autofree gchar *exec = g_desktop_app_info_get_string(program, "Exec");
    if (!exec)
        return nullptr;
    g_autofree gchar *quotedFile = g_shell_quote(file.c_str());
    g_autofree gchar *quotedUri = g_shell_quote(uri.c_str());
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
                line += (*p == 'f' || *p == 'F') ? quotedFile : quotedUri;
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
        line += std::string(" ") + quotedFile;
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

// Run in the started program before its command: a session of its own, so that it outlives us
// and the terminal we were started from, and what is typed there (Ctrl+C) does not reach it.
void ownSession(gpointer)
{
    ::setsid();
}

// Starts the program for the type with what it opens: file for the file field codes (and a line
// without one), uri for the URI codes.
std::string start(const std::string &type, const std::string &file, const std::string &uri,
                  const std::string &kind)
{
    // The desktop's default application for the type (GIO reads the desktop entries and their
    // registrations once and watches their folders). The entries' folders and the registrations
    // are read here only when it names none.
    g_autoptr(GAppInfo) found = g_app_info_get_default_for_type(type.c_str(), FALSE);
    if (!found) {
        const std::vector<Entry> entries = installedEntries();
        const Registrations registrations = registrationsFor(type);
        Lookup lookup = installedProgramFor(type, entries, registrations);
        found = lookup.program;
        if (!found) {
            // A program is registered, and it cannot be started: that one is named, with the reason.
            if (std::string why = registeredProblem(entries, registrations, lookup.unusable, kind);
                !why.empty())
                return why;
            if (g_content_type_is_unknown(type.c_str()))
                return "No " + kind +
                       " can be chosen: the type of the file is not known (the shared MIME database, "
                       "package shared-mime-info, is missing).";
            return "No " + kind + " is installed: no program is registered for the type " + type + ".";
        }
    }
    const std::string program = "The " + kind + " " + latin1(g_app_info_get_name(found));
    // Every program the desktop lists for a type on this platform has a desktop entry.
    if (!G_IS_DESKTOP_APP_INFO(found))
        return program + " cannot be started: it has no desktop entry.";
    GDesktopAppInfo *entry = G_DESKTOP_APP_INFO(found);
    g_auto(GStrv) argv = commandLine(entry, file, uri);
    if (!argv || !argv[0]) {
        const char *entryFile = g_desktop_app_info_get_filename(entry);
        return program + " cannot be started: the command line of its desktop entry " +
               (entryFile ? entryFile : "") + " cannot be read.";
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
    // complaints go where ours go; none of our other descriptors goes with it.
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_async(folder && *folder ? folder : nullptr, argv, nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), ownSession,
                       nullptr, nullptr, &error))
        return program + " (" + argv[0] + ") cannot be started: " + startFailure(error, argv[0]) + ".";
    return std::string();
}

// The path from the root, for a program that starts in a working folder of its own: a relative one
// is taken from the current folder as the file system has it, the file keeping its own name (by
// which its type is known). An absolute one stays as it is.
std::string absolutePath(const std::string &path)
{
    const fs::path given(path);
    if (given.is_absolute())
        return path;
    fs::path folder = given.parent_path();
    fs::path name = given.filename();
    if (name.empty() || name == "." || name == "..") {
        folder = given;
        name.clear();
    }
    std::error_code ec;
    const fs::path real = fs::canonical(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return fs::absolute(given, ec).string();
    return (name.empty() ? real : real / name).string();
}

} // namespace

std::string DocumentOpener::open(const std::string &path, const std::string &kind)
{
    const std::string file = absolutePath(path);
    std::string why;
    const std::string type = contentType(file, why);
    if (type.empty())
        return why;
    g_autofree gchar *uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    return start(type, file, uri ? uri : file, kind);
}

std::string DocumentOpener::openWebPage(const std::string &url, const std::string &kind)
{
    g_autofree gchar *scheme = g_uri_parse_scheme(url.c_str());
    if (!scheme)
        return "\"" + url + "\" is no web page.";
    g_autofree gchar *lower = g_ascii_strdown(scheme, -1);
    return start(std::string("x-scheme-handler/") + lower, url, url, kind);
}
