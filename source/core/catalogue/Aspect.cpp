#include "core/catalogue/Aspect.h"

#include <utility>

Aspect::Aspect(int id, std::string mnemonic, int sac, std::string fileName)
    : m_id(id), m_sac(sac), m_mnemonic(std::move(mnemonic)), m_fileName(std::move(fileName))
{}
