#include "core/catalogue/MessageSign.h"

#include <utility>

MessageSign::MessageSign(int id, std::string mnemonic, int storesCode, int lines, int width,
                         bool flasherDimBright, bool luminance, int test2Stages, bool lanternOverride,
                         bool pictograms)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_storesCode(storesCode), m_lines(lines), m_width(width),
      m_flasherDimBright(flasherDimBright), m_luminance(luminance), m_test2Stages(test2Stages),
      m_lanternOverride(lanternOverride), m_pictograms(pictograms)
{}
