/*
 * Builds the VMS catalogue entry and names its protocol number; an unknown number is kept as
 * given.
 */
#include "core/catalogue/VariMessageSign.h"

#include <utility>

VariMessageSign::VariMessageSign(int id, std::string mnemonic, int storesCode, int protocol, bool lanterns,
                                 bool flasherDimBright, bool luminance, bool lanternOverride)
    : m_id(id), m_mnemonic(std::move(mnemonic)), m_storesCode(storesCode), m_protocol(protocol),
      m_lanterns(lanterns), m_flasherDimBright(flasherDimBright), m_luminance(luminance),
      m_lanternOverride(lanternOverride)
{
}

std::string VariMessageSign::getProtocolName() const
{
    // Maps protocols 0, 1 and 2 to names; any other number, negatives included, falls to the empty
    // default.
    switch (m_protocol) {
    case protocolSet:
        return "SET";
    case protocolMultiMessage:
        return "Multi-Message";
    case protocolCie:
        return "CIE";
    default:
        return "";
    }
}
