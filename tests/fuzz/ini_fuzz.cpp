// Loads arbitrary bytes as an ini file, reads every value, changes a few and checks that a saved
// copy reads back the same.
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Created on first use and removed at exit; the name outlives every static destructor.
const std::string &temporaryFolder()
{
    static const std::string *const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel_ini_fuzz_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return new std::string(pattern);
    }();
    return *folder;
}

void removeTemporaryFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(temporaryFolder(), ec);
}

bool sameContent(const platform::IniFile &a, const platform::IniFile &b)
{
    if (a.sectionNames() != b.sectionNames())
        return false;
    for (const std::string &section : a.sectionNames()) {
        if (a.keyNames(section) != b.keyNames(section))
            return false;
        for (const std::string &key : a.keyNames(section))
            if (a.readString(section, key, "") != b.readString(section, key, "") ||
                a.readInteger(section, key, 0) != b.readInteger(section, key, 0))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = std::atexit(removeTemporaryFolder) == 0;
    (void)registered;
    const std::string path = temporaryFolder() + "/fuzz.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    platform::IniFile ini(path);
    for (const std::string &section : ini.sectionNames()) {
        if (!ini.hasSection(section))
            std::abort();
        for (const std::string &key : ini.keyNames(section)) {
            const std::string value = ini.readString(section, key, "", 5);
            if (value.size() > 4)
                std::abort();
            ini.readInteger(section, key, 0);
        }
    }
    // Changes built from the input itself, so names and values carry its junk.
    const std::string text(reinterpret_cast<const char *>(data), size < 16 ? size : 16);
    ini.writeString(text, text, text);
    ini.writeString("Settings", "Key", text);
    if (!ini.sectionNames().empty())
        ini.deleteKey(ini.sectionNames().front(), "Key");
    if (!ini.save())
        std::abort();
    const platform::IniFile again(path);
    if (!sameContent(ini, again))
        std::abort();
    return 0;
}
