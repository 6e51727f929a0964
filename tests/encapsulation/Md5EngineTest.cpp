/*
 * Checks MD5Engine against fixed digests and against an independent MD5 written inside this test.
 * The known-digest test holds the engine and the reference to the same table, so the random-length
 * test can then use the reference as its oracle. The engine is fed in several ways: whole, through
 * computeMd5Digest, and in pieces of cycling sizes. It is also checked across repeated digest()
 * and reset() calls, to show that each leaves it ready for a fresh message.
 */
#include "MD5Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Each byte becomes two lowercase hex digits. The three-char buffer holds the pair plus the
// terminating NUL, so a 16-byte digest gives 32 characters.
std::string toHex(const uint8_t *bytes, size_t count)
{
    std::string text;
    char hex[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

std::string engineDigest(const std::string &message)
{
    MD5Engine engine;
    // The size is narrowed to uint32_t because update takes that width; the messages given here
    // are at most 128 bytes.
    engine.update(reinterpret_cast<const uint8_t *>(message.data()), static_cast<uint32_t>(message.size()));
    const std::vector<uint8_t> &digest = engine.digest();
    return toHex(digest.data(), digest.size());
}

// An independent MD5, written plainly from the definition: the sine table is computed rather than
// copied, the message is padded up front and the rounds run as one loop.
std::string referenceDigest(const std::vector<uint8_t> &message)
{
    // Left-rotation amounts, four per round and each round's four repeated. None is 0 or 32, so
    // the right shift by 32 minus the amount in the rotation below stays defined.
    static const int shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    // Each constant is floor(|sin(i+1)| * 2^32), worked out in double. The product is below 2^32,
    // so it fits uint32_t.
    uint32_t sines[64];
    for (int i = 0; i < 64; ++i)
        sines[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));

    std::vector<uint8_t> padded = message;
    // The bit count is taken before padding changes the size, and it is multiplied in 64 bits so
    // it does not wrap.
    const uint64_t bits = uint64_t(message.size()) * 8;
    // The padding is a 0x80 byte, then zeros until the length is 56 mod 64, then the bit count as
    // eight little-endian bytes. A 55-byte message is 56 after 0x80, takes no zeros and ends at
    // 64, one block. A 56-byte message is 57, takes 63 zeros to reach 120 and ends at 128, two
    // blocks.
    padded.push_back(0x80);
    while (padded.size() % 64 != 56)
        padded.push_back(0);
    for (int i = 0; i < 8; ++i)
        padded.push_back(uint8_t(bits >> (8 * i)));

    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    for (size_t block = 0; block < padded.size(); block += 64) {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) {
            const uint8_t *p = &padded[block + 4 * i];
            // Words are read little-endian: bytes 01 02 03 04 give 0x04030201.
            m[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        // Each quarter of the 64 steps has its own mixing function and its own word order. At step
        // 17, for example, g is (5*17+1) % 16 = 6.
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const uint32_t sum = a + f + sines[i] + m[g];
            // The registers shift one place and only b takes the new value; after the 64 steps all
            // four are added back into h.
            a = d;
            d = c;
            c = b;
            b += (sum << shifts[i]) | (sum >> (32 - shifts[i]));
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    uint8_t out[16];
    // Each state word is written out low byte first, in the order h[0] to h[3].
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(h[i / 4] >> (8 * (i % 4)));
    return toHex(out, 16);
}

struct KnownDigest {
    std::string message;
    const char *digest;
};

} // namespace

TEST(MD5Engine, MatchesTheStandardsTestSuiteAndPaddingBoundaries)
{
    const KnownDigest cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding boundaries: the length still fits the last block (55), needs one more (56), and
        // the message ends one short of and exactly on a block.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(engineDigest(c.message), c.digest) << "length " << c.message.size();
        // The reference is checked against the same table, which is what lets the next test rely
        // on it.
        EXPECT_EQ(referenceDigest(std::vector<uint8_t>(c.message.begin(), c.message.end())), c.digest)
            << "reference, length " << c.message.size();
    }
}

TEST(MD5Engine, AgreesWithTheReferenceForEveryLengthFedWholeAndInPieces)
{
    // A fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 random(1321);
    MD5Engine pieces;
    // Lengths 0 to 1100 pass every remainder mod 64 many times, including the 55/56 padding edge.
    for (uint32_t length = 0; length <= 1100; ++length) {
        std::vector<uint8_t> message(length);
        for (auto &byte : message)
            byte = uint8_t(random());
        const std::string expected = referenceDigest(message);

        uint8_t whole[16];
        computeMd5Digest(message.data(), length, whole);
        // ASSERT stops at the first mismatching length rather than reporting every later one.
        ASSERT_EQ(toHex(whole, 16), expected) << "length " << length;

        // The same engine is reused: digest() must leave it ready for the next message.
        const uint32_t pieceSizes[] = {1, 63, 64, 65, 7};
        uint32_t fed = 0;
        for (size_t i = 0; fed < length; ++i) {
            // Pieces cycle through 1, 63, 64, 65, 7, and the last one is clipped to what remains:
            // length 100 is fed as 1, 63, 36. Length 0 feeds nothing before digest().
            const uint32_t size = std::min(pieceSizes[i % 5], length - fed);
            pieces.update(message.data() + fed, size);
            fed += size;
        }
        const std::vector<uint8_t> &digest = pieces.digest();
        ASSERT_EQ(toHex(digest.data(), digest.size()), expected) << "pieces, length " << length;
    }
}

TEST(MD5Engine, SecondDigestWithoutInputIsTheEmptyMessage)
{
    MD5Engine engine;
    EXPECT_EQ(engine.digestLength(), 16u);
    engine.update(reinterpret_cast<const uint8_t *>("abc"), 3);
    const std::vector<uint8_t> &first = engine.digest();
    EXPECT_EQ(toHex(first.data(), first.size()), "900150983cd24fb0d6963f7d28e17f72");
    // A second digest() with nothing fed in between matches the table's empty-message digest, so
    // the first digest() cleared what it had consumed.
    const std::vector<uint8_t> &second = engine.digest();
    EXPECT_EQ(toHex(second.data(), second.size()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5Engine, ResetDiscardsWhatWasFed)
{
    MD5Engine engine;
    engine.update(reinterpret_cast<const uint8_t *>("some earlier input"), 18);
    // After reset(), the digest equals that of "abc" alone, so none of the 18 earlier bytes reach
    // it.
    engine.reset();
    engine.update(reinterpret_cast<const uint8_t *>("abc"), 3);
    const std::vector<uint8_t> &digest = engine.digest();
    EXPECT_EQ(toHex(digest.data(), digest.size()), "900150983cd24fb0d6963f7d28e17f72");
}
