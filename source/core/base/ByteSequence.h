#pragma once
#include <cstdint>
#include <vector>

// The growable byte string in which the HDLC link keeps frame bytes, information fields and HDLC
// messages.
using ByteSequence = std::vector<uint8_t>;
