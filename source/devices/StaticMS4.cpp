/*
 * Builds the MS4 description on StaticTwoPartSign. Both the serial and the IP constructor derive
 * the EMS part's mnemonic from the sign-type mnemonic with emsMnemonicOf and pass it to the base.
 */
#include "devices/StaticMS4.h"

StaticMS4::StaticMS4(SignHost *transponder, uint8_t address, const std::string &geographicAddress,
                     int signFamily, const std::string &mnemonic, const std::string &serialNumber)
    : StaticTwoPartSign(transponder, address, geographicAddress, signFamily, mnemonic, serialNumber,
                        emsMnemonicOf(mnemonic))
{
}

StaticMS4::StaticMS4(SignHost *transponder, const std::string &geographicAddress, int signFamily,
                     const std::string &mnemonic, const std::string &serialNumber, const std::string &name)
    : StaticTwoPartSign(transponder, geographicAddress, signFamily, mnemonic, serialNumber, name,
                        emsMnemonicOf(mnemonic))
{
}

std::string StaticMS4::emsMnemonicOf(const std::string &mnemonic)
{
    // Both MS4 types write their text to the EMS part as the one message-sign type "TEXT".
    if (mnemonic == "MS4_2" || mnemonic == "MS4_4")
        return "TEXT";
    // The match is exact and case-sensitive, so "MS4_3" or "ms4_2" yields "UNKNOWN".
    return unknownEmsMnemonic;
}
