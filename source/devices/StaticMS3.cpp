/*
 * Configures an MS3 sign by passing its own mnemonic and the message-sign mnemonic derived from it
 * to the two-part base, under either an address or a name.
 */
#include "devices/StaticMS3.h"

StaticMS3::StaticMS3(SignHost *transponder, uint8_t address, const std::string &geographicAddress,
                     int signFamily, const std::string &mnemonic, const std::string &serialNumber)
    : StaticTwoPartSign(transponder, address, geographicAddress, signFamily, mnemonic, serialNumber,
                        emsMnemonicOf(mnemonic))
{
}

StaticMS3::StaticMS3(SignHost *transponder, const std::string &geographicAddress, int signFamily,
                     const std::string &mnemonic, const std::string &serialNumber, const std::string &name)
    : StaticTwoPartSign(transponder, geographicAddress, signFamily, mnemonic, serialNumber, name,
                        emsMnemonicOf(mnemonic))
{
}

std::string StaticMS3::emsMnemonicOf(const std::string &mnemonic)
{
    // Exact match only: "MS3_2x16" gives "EMS2x16", while any other spelling falls through to
    // unknownEmsMnemonic.
    if (mnemonic == "MS3_2x16")
        return "EMS2x16";
    if (mnemonic == "MS3_3x18")
        return "EMS3x18";
    return unknownEmsMnemonic;
}
