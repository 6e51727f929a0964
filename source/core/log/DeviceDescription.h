#pragma once
#include "core/catalogue/SignFamily.h"

#include <string>

// What a producer knows of the device a frame goes to or comes from, kept with its log entry so
// that texts can be made later without looking the device up again.
struct DeviceDescription {
    static constexpr const char *unknownMnemonic = "UNKNOWN";
    static constexpr const char *unknownIpAddress = "UNKNOWN IP ADDRESS";

    int family = sfNone;
    std::string mnemonic = unknownMnemonic;
    // The indicator part of a two-part sign, or the indicator itself: its data rules apply.
    std::string indicatorMnemonic = unknownMnemonic;
    int indicatorAddress = 0;
    // IP links only: the device's and its indicator part's address-and-port texts.
    std::string ipAddress = unknownIpAddress;
    std::string indicatorIpAddress = unknownIpAddress;

    // A device of the serial line, known by its RS485 address.
    static DeviceDescription serial(int family, const std::string &mnemonic,
                                    const std::string &indicatorMnemonic, int indicatorAddress)
    {
        DeviceDescription device;
        device.family = family;
        device.mnemonic = mnemonic;
        device.indicatorMnemonic = indicatorMnemonic;
        device.indicatorAddress = indicatorAddress;
        return device;
    }
    // A device reached over IP, known by its address-and-port text.
    static DeviceDescription ip(int family, const std::string &mnemonic, const std::string &ipAddress,
                                const std::string &indicatorMnemonic, const std::string &indicatorIpAddress)
    {
        DeviceDescription device;
        device.family = family;
        device.mnemonic = mnemonic;
        device.ipAddress = ipAddress;
        device.indicatorMnemonic = indicatorMnemonic;
        device.indicatorIpAddress = indicatorIpAddress;
        return device;
    }
};
