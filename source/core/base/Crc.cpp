/*
 * Computes three table-driven checksums. Tables built at compile time serve the MSB-first 12-bit
 * and 16-bit remainder CRCs and the reflected FCS. The public overloads only guard or reinterpret
 * their input before they reach crc12, crc16 or calculateFcsRange. The CRC registers start at 0
 * and take no trailing zero bits. The FCS register starts at 0xFFFF and is complemented and
 * byte-swapped at the end.
 */
#include "core/base/Crc.h"

#include <array>

namespace {

constexpr uint16_t crc12Generator = 0x80F;
constexpr uint16_t crc16Generator = 0x1021;
constexpr uint16_t fcsGeneratorReflected = 0x8408;

// table[h] = h(x) * x^width mod G(x): what the top eight bits of the register leave behind once
// they are shifted out by one byte. The register itself is the plain remainder of the bits
// shifted in so far, so one byte step is (reg * x^8 + byte) mod G = table[top 8 bits] ^ (low bits
// << 8) ^ byte.
template <int width> constexpr std::array<uint16_t, 256> makeRemainderTable(uint16_t generator)
{
    // For width 12, top is 0x800 and mask is 0xFFF.
    constexpr uint32_t top = 1u << (width - 1);
    constexpr uint32_t mask = (1u << width) - 1;
    std::array<uint16_t, 256> table{};
    for (uint32_t h = 0; h < 256; ++h) {
        // Places h in the register's top eight bits, a shift of 4 for width 12 and 0 for width 16.
        uint32_t reg = h << (width - 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & top) ? ((reg << 1) ^ generator) & mask : (reg << 1) & mask;
        table[h] = static_cast<uint16_t>(reg);
    }
    return table;
}

constexpr std::array<uint16_t, 256> makeReflectedTable(uint16_t generator)
{
    std::array<uint16_t, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t reg = b;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1) ? (reg >> 1) ^ generator : reg >> 1;
        table[b] = static_cast<uint16_t>(reg);
    }
    return table;
}

constexpr auto crc12Table = makeRemainderTable<12>(crc12Generator);
constexpr auto crc16Table = makeRemainderTable<16>(crc16Generator);
constexpr auto fcsTable = makeReflectedTable(fcsGeneratorReflected);

uint16_t crc12(const uint8_t *bytes, size_t count)
{
    uint16_t reg = 0;
    for (size_t i = 0; i < count; ++i)
        reg = crc12Table[reg >> 4] ^ static_cast<uint16_t>(((reg & 0x0F) << 8) | bytes[i]);
    return reg;
}

uint16_t crc16(const uint8_t *bytes, size_t count)
{
    uint16_t reg = 0;
    for (size_t i = 0; i < count; ++i)
        reg = crc16Table[reg >> 8] ^ static_cast<uint16_t>(((reg & 0xFF) << 8) | bytes[i]);
    return reg;
}

} // namespace

uint16_t calculateCrc12(const uint8_t *bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return 0;
    return crc12(bytes, static_cast<size_t>(count));
}

uint16_t calculateCrc12(const char *bytes, int count)
{
    return calculateCrc12(reinterpret_cast<const uint8_t *>(bytes), count);
}

uint16_t calculateCrc16(std::string_view text)
{
    return crc16(reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

uint16_t calculateCrc16(std::span<const uint8_t> bytes)
{
    return crc16(bytes.data(), bytes.size());
}

uint16_t calculateFcsRange(const uint8_t *first, const uint8_t *last)
{
    // An empty or reversed range gives 0. The loop would give the same value, since ~0xFFFF is 0.
    if (first == nullptr || last <= first)
        return 0;
    uint16_t reg = 0xFFFF;
    for (const uint8_t *p = first; p != last; ++p)
        reg = static_cast<uint16_t>((reg >> 8) ^ fcsTable[(reg ^ *p) & 0xFF]);
    reg = static_cast<uint16_t>(~reg);
    // A complemented register of 0x1234 is returned as 0x3412.
    return static_cast<uint16_t>((reg << 8) | (reg >> 8));
}

uint16_t calculateFcs(std::string_view bytes)
{
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.data());
    return calculateFcsRange(begin, begin + bytes.size());
}

uint16_t calculateFcs(std::span<const uint8_t> bytes)
{
    return calculateFcsRange(bytes.data(), bytes.data() + bytes.size());
}
