/*
 * Builds one fault report entry from its received bytes and keeps a flag for each known fault type
 * beside the raw type; clear zeroes everything, including the flag array.
 */
#include "devices/FaultReport.h"

#include <cstring>

FaultReport::FaultReport(uint8_t deviceType, uint8_t deviceAddress, uint8_t faultType, uint8_t faultData,
                         uint8_t cleared)
{
    // m_flags has no initializer, so clear must run before the setters, or hasFlag would read
    // indeterminate bytes.
    clear();
    setDeviceType(deviceType);
    setDeviceAddress(deviceAddress);
    setFaultType(faultType);
    setFaultData(faultData);
    m_cleared = cleared;
}

void FaultReport::clear()
{
    std::memset(m_flags, 0, sizeof m_flags);
    m_deviceType = 0;
    m_deviceAddress = 0;
    m_faultType = 0;
    m_faultData = 0;
    m_cleared = 0;
}

void FaultReport::setFaultType(uint8_t faultType)
{
    m_faultType = faultType;
    if (faultType >= 1 && faultType <= faultTypeCount)
        m_flags[faultType - 1] = 1;
}

bool FaultReport::hasFlag(int faultType) const
{
    if (faultType < 1 || faultType > faultTypeCount)
        return false;
    return m_flags[faultType - 1] != 0;
}
