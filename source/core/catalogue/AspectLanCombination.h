#pragma once
#include <string>

// One aspect (standard aspect code) that an intelligent indicator can show, with the lanterns lit
// with it.
class AspectLanCombination {
public:
    // id counts the combinations apart from the other records; thirdField is the text that the
    // catalogue line carries after the code. Both are kept but nothing reads them.
    AspectLanCombination(int id, std::string mnemonic, int code, std::string thirdField, bool amberLanterns,
                         bool redLanterns);
    virtual ~AspectLanCombination() = default;
    AspectLanCombination(const AspectLanCombination &) = delete;
    AspectLanCombination &operator=(const AspectLanCombination &) = delete;

    int getCode() const { return m_code; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    bool getAmberLanterns() const { return m_amberLanterns; }
    bool getRedLanterns() const { return m_redLanterns; }

private:
    [[maybe_unused]] const int m_id;
    const std::string m_mnemonic;
    const int m_code;
    [[maybe_unused]] const std::string m_thirdField;
    const bool m_amberLanterns;
    const bool m_redLanterns;
};
