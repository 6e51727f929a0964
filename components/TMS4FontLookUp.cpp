#include "components/TMS4FontLookUp.h"

#include "components/PictureFile.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char *const requiredSize = "360";
// Characters read of each value (the reader's buffer is one more).
constexpr size_t sizeChars = 3;
constexpr size_t spacingChars = 2;
constexpr size_t fileNameChars = 15;
// The glyph folder is the font file's name without ".ini".
constexpr size_t iniSuffixLength = 4;

struct Spacing {
    const char *key;
    const char *defaultValue;
    int TMS4FontLookUp::*member;
};
// In the order they are read; the key of NumberNumber is cut to eleven letters in the files.
const Spacing spacings[] = {
    {"AlphaAlpha", "4", &TMS4FontLookUp::AlphaAlpha},
    {"AlphaNumber", "8", &TMS4FontLookUp::AlphaNumber},
    {"NumberNumbe", "8", &TMS4FontLookUp::NumberNumber},
    {"OneOne", "5", &TMS4FontLookUp::OneOne},
    {"Word", "15", &TMS4FontLookUp::Word},
    {"LowerBlankPixel", "0", &TMS4FontLookUp::LowerBlankPixel},
};

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool parseWhole(const std::string &text, int &value)
{
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// The upper-cased name as written, or else the one entry of the folder that matches it ignoring
// case (the files may come from a file system that ignores case).
fs::path findGlyph(const fs::path &folder, const std::string &name)
{
    std::error_code error;
    const fs::path exact = folder / name;
    if (fs::is_regular_file(exact, error))
        return exact;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (upper(it->path().filename().string()) == name)
            return it->path();
    return {};
}

} // namespace

bool TMS4FontLookUp::IsMS4FontFile(const std::string &fileName)
{
    const platform::IniFile ini(fileName);
    return upper(ini.readString("HEADER", "MS4FontSize", requiredSize, sizeChars + 1)) == requiredSize;
}

void TMS4FontLookUp::SetMS4FontFile(const std::string &fileName)
{
    std::error_code error;
    if (!fileName.empty() && fs::is_regular_file(fileName, error) && IsMS4FontFile(fileName)) {
        m_fileName = fileName;
        LoadMS4FontFile();
    } else {
        m_fileName.clear();
        ClearMS4Font();
    }
}

bool TMS4FontLookUp::LoadMS4FontFile()
{
    ClearMS4Font();
    m_loadErrors.clear();
    const platform::IniFile ini(m_fileName);
    for (const auto &spacing : spacings) {
        const std::string text =
            upper(ini.readString("SPACING", spacing.key, spacing.defaultValue, spacingChars + 1));
        int value = 0;
        if (!parseWhole(text, value)) {
            parseWhole(spacing.defaultValue, value);
            m_loadErrors.push_back("Spacing value '" + text + "' of " + spacing.key + " is not a number");
        }
        this->*spacing.member = value;
    }
    if (m_fileName.size() < iniSuffixLength)
        return m_loadErrors.empty();
    const fs::path folder = m_fileName.substr(0, m_fileName.size() - iniSuffixLength);
    for (int code = 0; code < codes; ++code) {
        const std::string name =
            upper(ini.readString(std::to_string(code), "FileName", "", fileNameChars + 1));
        if (name.empty())
            continue;
        // The name must stay inside the glyph folder.
        if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
            m_loadErrors.push_back("Glyph file name '" + name + "' of code " + std::to_string(code) +
                                   " refused");
            continue;
        }
        const fs::path path = findGlyph(folder, name);
        auto glyph = std::make_unique<QImage>();
        if (path.empty() || !readPictureFile(path.string(), *glyph)) {
            m_loadErrors.push_back("Glyph '" + name + "' of code " + std::to_string(code) +
                                   " cannot be read");
            continue;
        }
        m_glyphs[code] = std::move(glyph);
    }
    return m_loadErrors.empty();
}

void TMS4FontLookUp::ClearMS4Font()
{
    for (auto &glyph : m_glyphs)
        glyph.reset();
    for (const auto &spacing : spacings)
        this->*spacing.member = 0;
}

const QImage *TMS4FontLookUp::GetMS4Font(int code) const
{
    return code >= 0 && code < codes ? m_glyphs[code].get() : nullptr;
}
