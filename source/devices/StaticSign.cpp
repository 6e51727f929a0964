/*
 * Both constructors copy the configured values into the members. The electronic address is built
 * by its default constructor in either case, and the ordinal stays 0 until the transponder sets
 * it.
 */
#include "devices/StaticSign.h"

StaticSign::StaticSign(SignHost *transponder, uint8_t address, const std::string &geographicAddress,
                       int signFamily, const std::string &mnemonic, const std::string &serialNumber)
    : m_geographicAddress(geographicAddress), m_signFamily(signFamily), m_mnemonic(mnemonic),
      m_serialNumber(serialNumber), m_address(address), m_transponder(transponder)
{
}

StaticSign::StaticSign(SignHost *transponder, const std::string &geographicAddress, int signFamily,
                       const std::string &mnemonic, const std::string &serialNumber, const std::string &name)
    : m_geographicAddress(geographicAddress), m_name(name), m_signFamily(signFamily), m_mnemonic(mnemonic),
      m_serialNumber(serialNumber), m_address(0), m_transponder(transponder)
{
}
