#pragma once
// A folder of the benchmark's own in the temporary folder, mode 0700, removed with the object. The
// temporary folder is the one std::filesystem::temp_directory_path would give (TMPDIR, TMP, TEMP or
// TEMPDIR, the first one set, else /tmp), but a folder that cannot be made there is an answer, not
// an exception: problem() says why, naming the temporary folder, for the benchmark's error
// (require(state, folder.made(), folder.problem())). Nothing is made anywhere else in its place.
#include "Require.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

class BenchFolder {
public:
    explicit BenchFolder(const std::string &prefix)
    {
        std::string named = "/tmp";
        const char *variable = nullptr;
        for (const char *name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
            if (const char *value = std::getenv(name); value && *value) {
                named = value;
                variable = name;
                break;
            }
        std::string pattern = (std::filesystem::path(named) / (prefix + "-XXXXXX")).string();
        if (const char *made = ::mkdtemp(pattern.data())) {
            m_path = made;
            return;
        }
        const int error = errno;
        m_problem = "cannot make a folder in the temporary folder " + named +
                    (variable ? std::string(" (") + variable + ")" : std::string()) + ": " +
                    std::strerror(error);
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;

    bool made() const { return !m_path.empty(); }
    // Empty when none was made.
    const std::filesystem::path &path() const { return m_path; }
    // Why none was made; empty when one was.
    const std::string &problem() const { return m_problem; }

private:
    std::filesystem::path m_path;
    std::string m_problem;
};

// For a benchmark whose folders the tests' support makes (support/TempProgramFolder.h, and the
// links of support/SerialLink.h and support/IpLink.h): that support puts them in /tmp when TMPDIR
// names no folder, and where none can be made gives a folder in which nothing can be written, and
// the benchmark would go on without its settings and files. Asked first, before anything is made:
// true when a folder can be made in the temporary folder; else the benchmark's error names that
// folder and says why not.
inline bool requireTemporaryFolder(benchmark::State &state)
{
    const BenchFolder probe("quarnel-bench");
    return require(state, probe.made(), [&] { return probe.problem(); });
}
