#pragma once
#include <cstdint>
#include <string>

// One value line of a script log report: the item's name, a colon, a blank and the value. The
// counters are 64-bit, but reports have always printed their low 32 bits as a signed number, and
// the files that tools read keep that form.
inline std::string reportValueLine(const std::string &name, uint64_t value)
{
    return name + ": " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)));
}
