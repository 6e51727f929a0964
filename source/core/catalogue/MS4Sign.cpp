/*
 * Hands the shared values to TextSignType and fixes the MS4-only ones. test2Stages and pictograms
 * sit mid-list among the arguments, so callers must pass them in the declared order.
 */
#include "core/catalogue/MS4Sign.h"

#include <utility>

MS4Sign::MS4Sign(int id, std::string mnemonic, int storesCode, int secondNumber, int thirdNumber,
                 bool flasherDimBright, bool luminance, int test2Stages, bool lanternOverride,
                 bool pictograms, int blankMessageLines)
    : TextSignType(id, std::move(mnemonic), storesCode, test2Stages, pictograms),
      m_secondNumber(secondNumber), m_thirdNumber(thirdNumber), m_flasherDimBright(flasherDimBright),
      m_luminance(luminance), m_lanternOverride(lanternOverride), m_blankMessageLines(blankMessageLines)
{
}
