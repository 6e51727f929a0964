/*
 * Stores each argument in a const member, moving the mnemonic string in; the entry cannot change
 * afterwards, and copying is deleted.
 */
#include "core/catalogue/IntelligentIndicator.h"

#include <utility>

IntelligentIndicator::IntelligentIndicator(int id, std::string mnemonic, int storesCode,
                                           bool flasherDimBright, bool luminance, int defaultCountDownDelay)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_storesCode(storesCode),
      m_flasherDimBright(flasherDimBright), m_luminance(luminance),
      m_defaultCountDownDelay(defaultCountDownDelay)
{}
