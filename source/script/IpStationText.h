#pragma once
#include "core/settings/Validation.h"
#include "script/RuntimeException.h"
#include "script/ScriptError.h"

#include <string>

// Whether a script's station text is an IP address and port (a.b.c.d:port).
inline bool isIpStation(const std::string &station)
{
    uint32_t ip;
    uint16_t port;
    return parseIpAddressAndPort(station, ip, port);
}

// The statements that need a station refuse any other text with "(134) invalid ip address".
inline void requireIpStation(const std::string &station)
{
    if (!isIpStation(station))
        throw RuntimeException(formatScriptError(ScriptError::InvalidIpAddress, station.c_str()));
}
