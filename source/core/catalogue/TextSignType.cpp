/*
 * Initialises the shared fields; the test-2 stage count starts at the given value and is held
 * atomically.
 */
#include "core/catalogue/TextSignType.h"

#include <utility>

TextSignType::TextSignType(int id, std::string mnemonic, int storesCode, int test2Stages, bool pictograms)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_storesCode(storesCode), m_test2Stages(test2Stages),
      m_pictograms(pictograms)
{
}
