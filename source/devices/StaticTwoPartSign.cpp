/*
 * Sets up the EMS and EMI parts that the MS3 and MS4 descriptions share. The serial constructor
 * places the EMS part at the sign's address and derives a neighbouring EMI address from it. The IP
 * constructor copies the name to the EMS part only. getEmiTypeIndex maps the EMI mnemonic onto the
 * dialog's list.
 */
#include "devices/StaticTwoPartSign.h"

#include <array>

namespace {

// The highest RS485 address of a device: its EMI part defaults to the address below.
constexpr int lastDeviceAddress = 254;

// The EMI part types in the order of the sign configuration dialog.
constexpr std::array<const char *, 7> emiTypes = {"EMI442", "EMI443", "EMI444", "EMI445",
                                                  "EMI446", "EMI447", "EMI94xx"};

} // namespace

// Address 10 gives an EMI address of 11, while 254 gives 253 in place of 255.
StaticTwoPartSign::StaticTwoPartSign(SignHost *transponder, uint8_t address,
                                     const std::string &geographicAddress, int signFamily,
                                     const std::string &mnemonic, const std::string &serialNumber,
                                     const std::string &emsMnemonic)
    : StaticSign(transponder, address, geographicAddress, signFamily, mnemonic, serialNumber),
      m_emsMnemonic(emsMnemonic), m_emiAddress(address == lastDeviceAddress ? address - 1 : address + 1),
      m_emsAddress(address)
{
}

StaticTwoPartSign::StaticTwoPartSign(SignHost *transponder, const std::string &geographicAddress,
                                     int signFamily, const std::string &mnemonic,
                                     const std::string &serialNumber, const std::string &name,
                                     const std::string &emsMnemonic)
    : StaticSign(transponder, geographicAddress, signFamily, mnemonic, serialNumber, name),
      m_emsMnemonic(emsMnemonic), m_emsName(name)
{
}

// A linear search by exact text: "EMI444" gives 2 and "EMI94xx" gives 6. An unknown mnemonic gives
// 0, the same as "EMI442".
int StaticTwoPartSign::getEmiTypeIndex() const
{
    for (std::size_t i = 0; i < emiTypes.size(); ++i)
        if (m_emiMnemonic == emiTypes[i])
            return static_cast<int>(i);
    return 0;
}
