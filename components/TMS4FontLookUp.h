#pragma once
#include <QImage>

#include <array>
#include <memory>
#include <string>
#include <vector>

// The MS4 glyph font: "MS4Font.ini" names one glyph picture per character code in the folder of
// the same name beside it, and gives the gaps between neighbouring glyphs.
class TMS4FontLookUp {
public:
    static constexpr int codes = 256;

    // Passes unless the file's [HEADER] MS4FontSize reads other than 360 (a missing file passes).
    static bool IsMS4FontFile(const std::string &fileName);
    // Keeps the name and loads the font when the file is there and passes; otherwise empties both.
    void SetMS4FontFile(const std::string &fileName);
    const std::string &GetMS4FontFile() const { return m_fileName; }
    // Reads the gaps and the glyphs of the kept file. A gap that is not a number keeps its default,
    // and a glyph whose name is unsafe or whose picture is missing or unreadable is left out; each
    // is reported in LoadErrors and the load goes on. False when anything was reported.
    bool LoadMS4FontFile();
    void ClearMS4Font();
    // The glyph of a code, or nullptr.
    const QImage *GetMS4Font(int code) const;
    const std::vector<std::string> &LoadErrors() const { return m_loadErrors; }

    int AlphaAlpha = 0;
    int AlphaNumber = 0;
    int NumberNumber = 0;
    int OneOne = 0;
    int Word = 0;
    int LowerBlankPixel = 0;

private:
    std::string m_fileName;
    std::array<std::unique_ptr<QImage>, codes> m_glyphs;
    std::vector<std::string> m_loadErrors;
};
