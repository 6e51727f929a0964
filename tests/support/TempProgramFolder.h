#pragma once
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A temporary program folder for one test: QUARNEL_HOME points at it while the object lives, and
// the folder is removed (and the old QUARNEL_HOME restored) afterwards.
class TempProgramFolder {
public:
    TempProgramFolder()
    {
        m_path = makeTempFolder("quarnel-test");
        if (const char *old = std::getenv("QUARNEL_HOME")) {
            m_hadOld = true;
            m_old = old;
        }
        ::setenv("QUARNEL_HOME", m_path.c_str(), 1);
    }
    ~TempProgramFolder()
    {
        if (m_hadOld)
            ::setenv("QUARNEL_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("QUARNEL_HOME");
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }

    // Copies a file into the folder under `name` (replacing any file of that name).
    bool install(const std::filesystem::path &source, const std::string &name) const
    {
        std::error_code ec;
        std::filesystem::copy_file(source, m_path / name, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        return !ec;
    }

#ifdef QUARNEL_BIN_DIR
    // Puts the built Halvern library where the program loads it from.
    bool installHalvern() const
    {
        return install(std::filesystem::path(QUARNEL_BIN_DIR) / "libhalvern.so", "libhalvern.so");
    }
#endif

private:
    std::filesystem::path m_path;
    bool m_hadOld = false;
    std::string m_old;
};
