#include "core/catalogue/MS4Sign.h"

#include <utility>

MS4Sign::MS4Sign(int id, std::string mnemonic, int storesCode, int secondNumber, int thirdNumber,
                 bool flasherDimBright, bool luminance, int test2Stages, bool lanternOverride,
                 bool pictograms, int blankMessageLines)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_storesCode(storesCode), m_secondNumber(secondNumber),
      m_thirdNumber(thirdNumber), m_flasherDimBright(flasherDimBright), m_luminance(luminance),
      m_test2Stages(test2Stages), m_lanternOverride(lanternOverride), m_pictograms(pictograms),
      m_blankMessageLines(blankMessageLines)
{}
