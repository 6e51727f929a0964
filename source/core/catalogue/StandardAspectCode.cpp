/*
 * Stores the number, name and mnemonic as constants, moving both strings in.
 */
#include "core/catalogue/StandardAspectCode.h"

#include <utility>

StandardAspectCode::StandardAspectCode(int code, std::string name, std::string mnemonic)
    : m_code(code), m_name(std::move(name)), m_mnemonic(std::move(mnemonic))
{}
