#include "core/catalogue/AspectLanCombination.h"

#include <utility>

AspectLanCombination::AspectLanCombination(int id, std::string mnemonic, int code, std::string thirdField,
                                           bool amberLanterns, bool redLanterns)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_code(code), m_thirdField(std::move(thirdField)),
      m_amberLanterns(amberLanterns), m_redLanterns(redLanterns)
{}
