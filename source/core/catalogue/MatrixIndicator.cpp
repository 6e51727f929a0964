/*
 * Stores each argument in the matching const member, moving the mnemonic in; the entry cannot
 * change or be copied afterwards.
 */
#include "core/catalogue/MatrixIndicator.h"

#include <utility>

MatrixIndicator::MatrixIndicator(int id, std::string mnemonic, int storesCode, bool amberLanterns,
                                 bool redLanterns, bool flasherDimBright, bool luminance)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_storesCode(storesCode), m_amberLanterns(amberLanterns),
      m_redLanterns(redLanterns), m_flasherDimBright(flasherDimBright), m_luminance(luminance)
{}
