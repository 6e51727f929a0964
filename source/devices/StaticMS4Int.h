/*
 * Each constructor forwards its arguments unchanged to the matching StaticMS4 constructor, serial
 * address or IP name, and then marks the sign integrated.
 */
#pragma once
#include "devices/StaticMS4.h"

// The configured description of an MS4 whose EMI part is an integrated intelligent indicator.
class StaticMS4Int : public StaticMS4 {
public:
    StaticMS4Int(SignHost *transponder, uint8_t address, const std::string &geographicAddress, int signFamily,
                 const std::string &mnemonic, const std::string &serialNumber)
        : StaticMS4(transponder, address, geographicAddress, signFamily, mnemonic, serialNumber)
    {
        // The flag is set in the body, so isIntegrated is still false while the StaticMS4
        // constructor runs.
        setIntegrated();
    }
    StaticMS4Int(SignHost *transponder, const std::string &geographicAddress, int signFamily,
                 const std::string &mnemonic, const std::string &serialNumber, const std::string &name)
        : StaticMS4(transponder, geographicAddress, signFamily, mnemonic, serialNumber, name)
    {
        setIntegrated();
    }
};
