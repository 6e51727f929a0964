#pragma once
#include <array>
#include <cstdint>
#include <string>

// The 5 x 7 dot shapes of all 256 character codes, read from a BS4730 character map file
// ("bs4730.fnt", an ini file: [HEADER] TYPE=BS4730, then a section per code with keys R1..R7 whose
// first five characters are the columns, X or x lit).
class TBS4730LookUp {
public:
    static constexpr int codes = 256;
    static constexpr int rows = 7;
    static constexpr int columns = 5;
    static constexpr int dotsPerCode = rows * columns;

    // Is the file there and does its [HEADER] TYPE read BS4730 (any case)?
    static bool IsBS4730MapFile(const std::string &fileName);
    // Keeps the name and loads the map when the file is a map; otherwise empties both.
    void SetBS4730MapFile(const std::string &fileName);
    const std::string &GetBS4730MapFile() const { return m_fileName; }
    // Re-reads the kept file; a missing section or key gives blank rows.
    void LoadBS4730MapFile();
    void ClearBS4730Map();

    // Is dot (row, column) of the code lit? Out-of-range arguments read as unlit.
    bool dot(int code, int row, int column) const
    {
        if (code < 0 || code >= codes || row < 0 || row >= rows || column < 0 || column >= columns)
            return false;
        return BS4730Map[code * dotsPerCode + row * columns + column] != 0;
    }

    // 1 = lit; element code * 35 + row * 5 + column, read directly by the pictures and dialogs.
    std::array<std::uint8_t, codes * dotsPerCode> BS4730Map{};

private:
    std::string m_fileName;
};
