/*
 * Stores the code, text, both file names and the flag in const members, moving the three strings
 * in.
 */
#include "core/catalogue/Pictogram.h"

#include <utility>

Pictogram::Pictogram(int code, std::string text, std::string smallFileName, std::string largeFileName,
                     bool displaySettingString)
    : m_code(code), m_text(std::move(text)), m_smallFileName(std::move(smallFileName)),
      m_largeFileName(std::move(largeFileName)), m_displaySettingString(displaySettingString)
{}
