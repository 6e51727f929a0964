#include "components/TBS4730LookUp.h"

#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The reader takes at most 14 characters of a value (a 15-byte buffer).
constexpr size_t valueBuffer = 15;
const char *const mapType = "BS4730";
const char *const unknownType = "UNKNOWN";
const char *const blankRow = ".....";

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

bool TBS4730LookUp::IsBS4730MapFile(const std::string &fileName)
{
    std::error_code error;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, error))
        return false;
    const platform::IniFile ini(fileName);
    return upper(ini.readString("HEADER", "TYPE", unknownType, valueBuffer)) == mapType;
}

void TBS4730LookUp::SetBS4730MapFile(const std::string &fileName)
{
    if (IsBS4730MapFile(fileName)) {
        m_fileName = fileName;
        LoadBS4730MapFile();
    } else {
        m_fileName.clear();
        ClearBS4730Map();
    }
}

void TBS4730LookUp::LoadBS4730MapFile()
{
    ClearBS4730Map();
    if (m_fileName.empty())
        return;
    const platform::IniFile ini(m_fileName);
    for (int code = 0; code < codes; ++code) {
        const std::string section = std::to_string(code);
        if (!ini.hasSection(section))
            continue;
        for (int row = 0; row < rows; ++row) {
            // Appended rather than "R" + string: GCC 12 at -O2 takes that for an overlapping copy
            // (-Wrestrict), which two separate strings cannot be.
            std::string key = "R";
            key += std::to_string(row + 1);
            const std::string value = upper(ini.readString(section, key, blankRow, valueBuffer));
            for (int column = 0; column < columns && column < static_cast<int>(value.size()); ++column)
                BS4730Map[code * dotsPerCode + row * columns + column] = value[column] == 'X' ? 1 : 0;
        }
    }
}

void TBS4730LookUp::ClearBS4730Map()
{
    BS4730Map.fill(0);
}
