/*
 * Resolves the program's folder from QUARNEL_HOME, else from the running executable's /proc link,
 * else the current folder, and joins relative paths onto it; nothing is cached, so each call looks
 * again.
 */
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string programFolder()
{
    if (const char *home = std::getenv("QUARNEL_HOME"); home && *home) {
        std::string folder(home);
        // Trailing slashes go but a lone "/" stays: "/opt/q//" becomes "/opt/q".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string programPath(const std::string &relative)
{
    std::string folder = programFolder();
    if (relative.empty())
        return folder;
    return folder + "/" + relative;
}

} // namespace platform
