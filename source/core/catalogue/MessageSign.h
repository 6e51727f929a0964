/*
 * Declares the message-sign catalogue entry, which extends TextSignType with its layout and three
 * feature flags, all fixed at construction.
 */
#pragma once
#include "core/catalogue/TextSignType.h"

#include <string>

// A message sign (EMS) type of the sign-type catalogue. Lines and width 0 mean variable.
class MessageSign : public TextSignType {
public:
    // test2Stages comes after the luminance flag and pictograms comes last, unlike the argument
    // order of TextSignType's own constructor.
    MessageSign(int id, std::string mnemonic, int storesCode, int lines, int width, bool flasherDimBright,
                bool luminance, int test2Stages, bool lanternOverride, bool pictograms);

    int getLines() const { return m_lines; }
    int getWidth() const { return m_width; }
    bool hasFlasherDimBright() const { return m_flasherDimBright; }
    bool hasLuminance() const { return m_luminance; }
    bool hasLanternOverride() const { return m_lanternOverride; }

private:
    const int m_lines;
    const int m_width;
    const bool m_flasherDimBright;
    const bool m_luminance;
    const bool m_lanternOverride;
};
