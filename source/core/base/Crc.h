#pragma once
#include <concepts>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>

// Checksums of the message layers. Two of them (the 12-bit and the 16-bit CRC) shift the message
// bits into the low end of the register without appending zero bits, so their values are the
// remainder of the message itself and differ from the published CRCs of the same polynomials;
// the peers and the stored data expect exactly these values.

// 12-bit CRC (generator 0x80F) of a message text; 0 for no bytes or a count below 1.
uint16_t calculateCrc12(const uint8_t *bytes, int count);
uint16_t calculateCrc12(const char *bytes, int count);

// 16-bit CRC (generator 0x1021) of the bytes of a text; 0 for an empty text.
uint16_t calculateCrc16(std::string_view text);
uint16_t calculateCrc16(std::span<const uint8_t> bytes);

// SDLC frame check sequence (CRC-16/X.25) returned with its two bytes exchanged, so that writing
// the result high byte first puts the FCS on the wire low byte first. 0 for an empty range.
uint16_t calculateFcsRange(const uint8_t *first, const uint8_t *last);

// The same over any contiguous range of bytes (pointers to char, string and vector iterators).
template <std::contiguous_iterator It>
    requires(sizeof(std::iter_value_t<It>) == 1)
uint16_t calculateFcsRange(It first, It last)
{
    const auto *begin = reinterpret_cast<const uint8_t *>(std::to_address(first));
    return calculateFcsRange(begin, begin + (last - first));
}

uint16_t calculateFcs(std::string_view bytes);
uint16_t calculateFcs(std::span<const uint8_t> bytes);
