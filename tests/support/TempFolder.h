#pragma once
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// A new folder of the test's own in the temporary folder (TMPDIR), mode 0700. When none can be
// made there, says why on standard error and gives a path below /proc, where nothing can be made: the
// test then fails on its own files, and never writes into the current folder or the build's instead.
inline std::filesystem::path makeTempFolder(const std::string &prefix)
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / (prefix + "-XXXXXX")).string();
    if (const char *made = ::mkdtemp(pattern.data()))
        return made;
    std::fprintf(stderr, "no temporary folder can be made as %s: %s\n", pattern.c_str(),
                 std::strerror(errno));
    return "/proc/self/no-temporary-folder";
}
