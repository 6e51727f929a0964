#pragma once
#include "core/catalogue/TextSignType.h"

#include <string>

// An MS4 sign type of the sign-type catalogue.
class MS4Sign : public TextSignType {
public:
    // secondNumber and thirdNumber are the two integers after the stores code on the catalogue
    // line; they are kept but nothing reads them.
    MS4Sign(int id, std::string mnemonic, int storesCode, int secondNumber, int thirdNumber,
            bool flasherDimBright, bool luminance, int test2Stages, bool lanternOverride, bool pictograms,
            int blankMessageLines);

    bool hasFlasherDimBright() const { return m_flasherDimBright; }
    bool hasLuminance() const { return m_luminance; }
    bool hasLanternOverride() const { return m_lanternOverride; }
    int getBlankMessageLines() const { return m_blankMessageLines; }

private:
    [[maybe_unused]] const int m_secondNumber;
    [[maybe_unused]] const int m_thirdNumber;
    const bool m_flasherDimBright;
    const bool m_luminance;
    const bool m_lanternOverride;
    const int m_blankMessageLines;
};
