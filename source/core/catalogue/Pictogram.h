#pragma once
#include <string>

// One pictogram of message signs: its symbol code, its name in message texts and its small and
// large pictures in the program's Aspects folder.
class Pictogram {
public:
    Pictogram(int code, std::string text, std::string smallFileName, std::string largeFileName,
              bool displaySettingString);
    virtual ~Pictogram() = default;
    Pictogram(const Pictogram &) = delete;
    Pictogram &operator=(const Pictogram &) = delete;

    int getCode() const { return m_code; }
    const std::string &getText() const { return m_text; }
    const std::string &getSmallFileName() const { return m_smallFileName; }
    const std::string &getLargeFileName() const { return m_largeFileName; }
    bool isDisplaySettingString() const { return m_displaySettingString; }

private:
    const int m_code;
    const std::string m_text;
    const std::string m_smallFileName;
    const std::string m_largeFileName;
    const bool m_displaySettingString;
};
