/*
 * Accepts a name exactly when it parses as address and port; the parsed values are discarded.
 */
#include "statistics/IpName.h"

#include "core/settings/Validation.h"

#include <cstdint>

namespace statistics
{

bool isIpName(const std::string &name)
{
    uint32_t address = 0;
    uint16_t port = 0;
    return parseIpAddressAndPort(name, address, port);
}

} // namespace statistics
