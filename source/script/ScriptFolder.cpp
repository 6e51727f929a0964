#include "script/ScriptFolder.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

ScriptFolder::PathParts ScriptFolder::split(const std::string &path)
{
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return {std::string(), path};
    return {path.substr(0, cut), path.substr(cut + 1)};
}

std::string ScriptFolder::toNative(const std::string &folder)
{
    std::string native = folder;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool ScriptFolder::isSafeSubFolder(const std::string &folder)
{
    // The part is joined to the script folder as written: without a leading separator it would
    // name a sibling folder ("Script" + "X"), and a drive names another place altogether.
    if (folder.find(':') != std::string::npos || (!folder.empty() && folder[0] != '\\' && folder[0] != '/'))
        return false;
    std::size_t start = 0;
    const std::string native = toNative(folder);
    while (start <= native.size()) {
        const std::size_t end = std::min(native.find('/', start), native.size());
        if (native.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

bool ScriptFolder::find(const std::string &folder, const std::string &name, std::string &path)
{
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
    for (const auto &entry : entries) {
        std::error_code statusError;
        if (entry.is_symlink(statusError) && entry.is_directory(statusError))
            continue;
        if (entry.is_directory(statusError)) {
            if (find(entry.path().string(), name, path))
                return true;
        } else if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) {
            path = entry.path().string();
            return true;
        }
    }
    return false;
}
