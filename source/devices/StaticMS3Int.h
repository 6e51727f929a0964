/*
 * Each constructor forwards its arguments unchanged to the matching StaticMS3 constructor, serial
 * address or IP name, and then marks the sign integrated.
 */
#pragma once
#include "devices/StaticMS3.h"

// The configured description of an MS3 whose EMI part is an integrated intelligent indicator.
class StaticMS3Int : public StaticMS3 {
public:
    StaticMS3Int(SignHost *transponder, uint8_t address, const std::string &geographicAddress, int signFamily,
                 const std::string &mnemonic, const std::string &serialNumber)
        : StaticMS3(transponder, address, geographicAddress, signFamily, mnemonic, serialNumber)
    {
        // The flag is set in the body, so isIntegrated is still false while the StaticMS3
        // constructor runs.
        setIntegrated();
    }
    StaticMS3Int(SignHost *transponder, const std::string &geographicAddress, int signFamily,
                 const std::string &mnemonic, const std::string &serialNumber, const std::string &name)
        : StaticMS3(transponder, geographicAddress, signFamily, mnemonic, serialNumber, name)
    {
        setIntegrated();
    }
};
