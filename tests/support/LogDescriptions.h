#pragma once
#include "comms/codec/Nmcs2FrameDescriber.h"
#include "core/log/DeviceDescription.h"

#include <memory>
#include <string>

// The frame describer the program gives its logger, and device descriptions as the links make them.
inline std::shared_ptr<const FrameDescriber> nmcs2Describer()
{
    return std::make_shared<const Nmcs2FrameDescriber>();
}

inline DeviceDescription serialDevice(int family, const std::string &mnemonic,
                                      const std::string &indicatorMnemonic, int indicatorAddress)
{
    DeviceDescription device;
    device.family = family;
    device.mnemonic = mnemonic;
    device.indicatorMnemonic = indicatorMnemonic;
    device.indicatorAddress = indicatorAddress;
    return device;
}

inline DeviceDescription ipDevice(int family, const std::string &mnemonic, const std::string &ipAddress,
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
