/*
 * Hands the shared text-sign values to TextSignType and keeps lines, width and the three flags. A
 * zero for lines or width is stored unchanged.
 */
#include "core/catalogue/MessageSign.h"

#include <utility>

MessageSign::MessageSign(int id, std::string mnemonic, int storesCode, int lines, int width,
                         bool flasherDimBright, bool luminance, int test2Stages, bool lanternOverride,
                         bool pictograms)
    : TextSignType(id, std::move(mnemonic), storesCode, test2Stages, pictograms), m_lines(lines),
      m_width(width), m_flasherDimBright(flasherDimBright), m_luminance(luminance),
      m_lanternOverride(lanternOverride)
{
}
