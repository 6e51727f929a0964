#pragma once

// The serial device address on display is always 1..254: a step past either end comes round to
// the other one, and typed values outside the range are brought into it the same way.
namespace DeviceAddress {
constexpr int lowest = 1;
constexpr int highest = 254;

constexpr int wrap(int value)
{
    if (value > highest)
        return lowest;
    if (value < lowest)
        return highest;
    return value;
}
} // namespace DeviceAddress
