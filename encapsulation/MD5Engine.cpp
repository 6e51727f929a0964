#include "MD5Engine.h"

#include <cstring>

namespace {

constexpr uint32_t initialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

inline uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t loadLittleEndian(const uint8_t *p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
#else
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

inline void storeLittleEndian(uint8_t *p, uint32_t word)
{
    p[0] = uint8_t(word);
    p[1] = uint8_t(word >> 8);
    p[2] = uint8_t(word >> 16);
    p[3] = uint8_t(word >> 24);
}

// The auxiliary functions F, H and I of RFC 1321, in forms with fewer operations but the same
// values; G is folded into its step (MD5_STEP_G).
inline uint32_t funcF(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t funcH(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t funcI(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// The G steps: G's two terms, (b & d) and (c & ~d), have no bit in common, so they may be added
// instead of or'ed, and the term without b (the word the previous step has only just made) goes
// into the sum first, beside the message word and the constant.
#define MD5_STEP_G(a, b, c, d, x, s, t)                                                                     \
    do {                                                                                                   \
        (a) += ((c) & ~(d)) + (x) + (t);                                                                   \
        (a) += (b) & (d);                                                                                  \
        (a) = rotateLeft((a), (s)) + (b);                                                                  \
    } while (0)

#define MD5_STEP(f, a, b, c, d, x, s, t)                                                                    \
    do {                                                                                                   \
        (a) += f((b), (c), (d)) + (x) + (t);                                                              \
        (a) = rotateLeft((a), (s)) + (b);                                                                  \
    } while (0)

} // namespace

MD5Engine::MD5Engine()
{
    m_digest.reserve(digestSize);
    reset();
}

MD5Engine::~MD5Engine() { reset(); }

void MD5Engine::clear()
{
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_count, 0, sizeof m_count);
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void MD5Engine::reset()
{
    clear();
    std::memcpy(m_state, initialState, sizeof m_state);
}

void MD5Engine::update(const uint8_t *data, uint32_t length)
{
    if (!data || length == 0)
        return;
    const uint32_t index = (m_count[0] >> 3) & 0x3F;
    const uint32_t oldLow = m_count[0];
    m_count[0] += length << 3;
    if (m_count[0] < oldLow)
        ++m_count[1];
    m_count[1] += length >> 29;

    uint32_t done = 0;
    if (index != 0) {
        const uint32_t room = 64 - index;
        if (length < room) {
            std::memcpy(m_buffer + index, data, length);
            return;
        }
        std::memcpy(m_buffer + index, data, room);
        transform(m_buffer, 1);
        done = room;
    }
    // Whole blocks go straight from the caller's data.
    const uint32_t blocks = (length - done) / 64;
    transform(data + done, blocks);
    done += blocks * 64;
    std::memcpy(m_buffer, data + done, length - done);
}

const std::vector<uint8_t> &MD5Engine::digest()
{
    uint8_t bits[8];
    storeLittleEndian(bits, m_count[0]);
    storeLittleEndian(bits + 4, m_count[1]);

    static constexpr uint8_t padding[64] = {0x80};
    const uint32_t index = (m_count[0] >> 3) & 0x3F;
    const uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    update(padding, padLength);
    update(bits, 8);

    uint8_t result[digestSize];
    for (int i = 0; i < 4; ++i)
        storeLittleEndian(result + 4 * i, m_state[i]);
    m_digest.assign(result, result + digestSize);
    clear();
    reset();
    return m_digest;
}

void MD5Engine::transform(const uint8_t *data, uint64_t blocks)
{
    uint32_t a0 = m_state[0], b0 = m_state[1], c0 = m_state[2], d0 = m_state[3];
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = loadLittleEndian(data + 4 * i);
        uint32_t a = a0, b = b0, c = c0, d = d0;

        MD5_STEP(funcF, a, b, c, d, x[0], 7, 0xd76aa478u);
        MD5_STEP(funcF, d, a, b, c, x[1], 12, 0xe8c7b756u);
        MD5_STEP(funcF, c, d, a, b, x[2], 17, 0x242070dbu);
        MD5_STEP(funcF, b, c, d, a, x[3], 22, 0xc1bdceeeu);
        MD5_STEP(funcF, a, b, c, d, x[4], 7, 0xf57c0fafu);
        MD5_STEP(funcF, d, a, b, c, x[5], 12, 0x4787c62au);
        MD5_STEP(funcF, c, d, a, b, x[6], 17, 0xa8304613u);
        MD5_STEP(funcF, b, c, d, a, x[7], 22, 0xfd469501u);
        MD5_STEP(funcF, a, b, c, d, x[8], 7, 0x698098d8u);
        MD5_STEP(funcF, d, a, b, c, x[9], 12, 0x8b44f7afu);
        MD5_STEP(funcF, c, d, a, b, x[10], 17, 0xffff5bb1u);
        MD5_STEP(funcF, b, c, d, a, x[11], 22, 0x895cd7beu);
        MD5_STEP(funcF, a, b, c, d, x[12], 7, 0x6b901122u);
        MD5_STEP(funcF, d, a, b, c, x[13], 12, 0xfd987193u);
        MD5_STEP(funcF, c, d, a, b, x[14], 17, 0xa679438eu);
        MD5_STEP(funcF, b, c, d, a, x[15], 22, 0x49b40821u);

        MD5_STEP_G(a, b, c, d, x[1], 5, 0xf61e2562u);
        MD5_STEP_G(d, a, b, c, x[6], 9, 0xc040b340u);
        MD5_STEP_G(c, d, a, b, x[11], 14, 0x265e5a51u);
        MD5_STEP_G(b, c, d, a, x[0], 20, 0xe9b6c7aau);
        MD5_STEP_G(a, b, c, d, x[5], 5, 0xd62f105du);
        MD5_STEP_G(d, a, b, c, x[10], 9, 0x02441453u);
        MD5_STEP_G(c, d, a, b, x[15], 14, 0xd8a1e681u);
        MD5_STEP_G(b, c, d, a, x[4], 20, 0xe7d3fbc8u);
        MD5_STEP_G(a, b, c, d, x[9], 5, 0x21e1cde6u);
        MD5_STEP_G(d, a, b, c, x[14], 9, 0xc33707d6u);
        MD5_STEP_G(c, d, a, b, x[3], 14, 0xf4d50d87u);
        MD5_STEP_G(b, c, d, a, x[8], 20, 0x455a14edu);
        MD5_STEP_G(a, b, c, d, x[13], 5, 0xa9e3e905u);
        MD5_STEP_G(d, a, b, c, x[2], 9, 0xfcefa3f8u);
        MD5_STEP_G(c, d, a, b, x[7], 14, 0x676f02d9u);
        MD5_STEP_G(b, c, d, a, x[12], 20, 0x8d2a4c8au);

        MD5_STEP(funcH, a, b, c, d, x[5], 4, 0xfffa3942u);
        MD5_STEP(funcH, d, a, b, c, x[8], 11, 0x8771f681u);
        MD5_STEP(funcH, c, d, a, b, x[11], 16, 0x6d9d6122u);
        MD5_STEP(funcH, b, c, d, a, x[14], 23, 0xfde5380cu);
        MD5_STEP(funcH, a, b, c, d, x[1], 4, 0xa4beea44u);
        MD5_STEP(funcH, d, a, b, c, x[4], 11, 0x4bdecfa9u);
        MD5_STEP(funcH, c, d, a, b, x[7], 16, 0xf6bb4b60u);
        MD5_STEP(funcH, b, c, d, a, x[10], 23, 0xbebfbc70u);
        MD5_STEP(funcH, a, b, c, d, x[13], 4, 0x289b7ec6u);
        MD5_STEP(funcH, d, a, b, c, x[0], 11, 0xeaa127fau);
        MD5_STEP(funcH, c, d, a, b, x[3], 16, 0xd4ef3085u);
        MD5_STEP(funcH, b, c, d, a, x[6], 23, 0x04881d05u);
        MD5_STEP(funcH, a, b, c, d, x[9], 4, 0xd9d4d039u);
        MD5_STEP(funcH, d, a, b, c, x[12], 11, 0xe6db99e5u);
        MD5_STEP(funcH, c, d, a, b, x[15], 16, 0x1fa27cf8u);
        MD5_STEP(funcH, b, c, d, a, x[2], 23, 0xc4ac5665u);

        MD5_STEP(funcI, a, b, c, d, x[0], 6, 0xf4292244u);
        MD5_STEP(funcI, d, a, b, c, x[7], 10, 0x432aff97u);
        MD5_STEP(funcI, c, d, a, b, x[14], 15, 0xab9423a7u);
        MD5_STEP(funcI, b, c, d, a, x[5], 21, 0xfc93a039u);
        MD5_STEP(funcI, a, b, c, d, x[12], 6, 0x655b59c3u);
        MD5_STEP(funcI, d, a, b, c, x[3], 10, 0x8f0ccc92u);
        MD5_STEP(funcI, c, d, a, b, x[10], 15, 0xffeff47du);
        MD5_STEP(funcI, b, c, d, a, x[1], 21, 0x85845dd1u);
        MD5_STEP(funcI, a, b, c, d, x[8], 6, 0x6fa87e4fu);
        MD5_STEP(funcI, d, a, b, c, x[15], 10, 0xfe2ce6e0u);
        MD5_STEP(funcI, c, d, a, b, x[6], 15, 0xa3014314u);
        MD5_STEP(funcI, b, c, d, a, x[13], 21, 0x4e0811a1u);
        MD5_STEP(funcI, a, b, c, d, x[4], 6, 0xf7537e82u);
        MD5_STEP(funcI, d, a, b, c, x[11], 10, 0xbd3af235u);
        MD5_STEP(funcI, c, d, a, b, x[2], 15, 0x2ad7d2bbu);
        MD5_STEP(funcI, b, c, d, a, x[9], 21, 0xeb86d391u);

        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    m_state[0] = a0;
    m_state[1] = b0;
    m_state[2] = c0;
    m_state[3] = d0;
}

void computeMd5Digest(const uint8_t *data, uint32_t length, uint8_t *out)
{
    MD5Engine engine;
    engine.update(data, length);
    std::memcpy(out, engine.digest().data(), MD5Engine::digestSize);
}
