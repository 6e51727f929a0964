#pragma once
#include <string>

namespace statistics
{

// True when the text names an IP device (address and port, as in 10.1.2.3:5000). Only such names get
// counters of their own; every by-name count still reaches the IP totals.
bool isIpName(const std::string &name);

} // namespace statistics
