/*
 * Tests the two calls of the halvern framing library. convertToIpMsg wraps two header bytes and a
 * payload into a frame, and convertToPlainMsg checks a frame and gives those back. A frame is a
 * 4-byte big-endian length counting the bytes after it, the two header bytes, the payload, 16
 * digest bytes and a fixed 4-byte trailer, 26 bytes more than the payload. The digest bytes are
 * zero unless the digest is on, when they hold the payload's MD5. The wrap and unwrap helpers fill
 * their buffers with 0xEE first, so a test can see what a call left unwritten.
 */
#include "Halvern.h"
#include "MD5Engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t overhead = 26;

// Sizes the buffer to exactly the payload plus 26 bytes and expects the call to succeed and report
// that same size.
Bytes wrap(const Bytes &payload, bool digest, uint8_t header1 = 0x80, uint8_t header2 = 0x02)
{
    Bytes frame(payload.size() + overhead);
    uint32_t length = static_cast<uint32_t>(frame.size());
    EXPECT_EQ(convertToIpMsg(header1, header2, payload.data(), static_cast<uint32_t>(payload.size()),
                             frame.data(), &length, digest),
              halvern::resultOk);
    EXPECT_EQ(length, frame.size());
    return frame;
}

struct Unwrapped {
    int32_t result;
    uint32_t length;
    uint8_t header1 = 0xEE;
    uint8_t header2 = 0xEE;
    Bytes payload;
};

// Whatever capacity the call is told, the buffer behind it is 2048 bytes of 0xEE, and both header
// fields also start as 0xEE, so unwritten bytes show.
Unwrapped unwrap(const Bytes &frame, bool digest, uint32_t capacity = 2048)
{
    Unwrapped out;
    out.payload.assign(2048, 0xEE);
    out.length = capacity;
    out.result = convertToPlainMsg(frame.data(), static_cast<uint32_t>(frame.size()), &out.header1,
                                   &out.header2, out.payload.data(), &out.length, digest);
    return out;
}

} // namespace

TEST(HalvernWrap, WritesTheFrameLayout)
{
    const Bytes frame = wrap({0x41, 0x42, 0x43}, false);
    // For the 3-byte payload the frame is 29 bytes, and the length field 0x19, which is 25, leaves
    // out its own four bytes.
    Bytes expected = {0x00, 0x00, 0x00, 0x19, 0x80, 0x02, 0x41, 0x42, 0x43};
    expected.insert(expected.end(), 16, 0x00);
    expected.insert(expected.end(), {0x9B, 0x40, 0x64, 0x4F});
    EXPECT_EQ(frame, expected);

    // With the digest on, the 16 bytes after the payload are the payload's MD5.
    const Bytes withDigest = wrap({0x41, 0x42, 0x43}, true);
    uint8_t md5[16];
    // The payload starts at offset 6, after the length field and the two header bytes, and here
    // the digest fills offsets 9 to 24.
    computeMd5Digest(withDigest.data() + 6, 3, md5);
    EXPECT_EQ(Bytes(withDigest.begin() + 9, withDigest.begin() + 25), Bytes(md5, md5 + 16));
    EXPECT_EQ(Bytes(withDigest.begin(), withDigest.begin() + 9),
              Bytes(expected.begin(), expected.begin() + 9));
}

TEST(HalvernWrap, RefusesSmallBuffersAndInvalidPayloadsInThatOrder)
{
    const Bytes payload(10, 0x33);
    struct Case {
        uint32_t payloadLength;
        uint32_t capacity;
        int32_t result;
        uint32_t reportedLength;
    } cases[] = {
        {10, 35, halvern::resultBufferTooSmall, 36}, // one byte short
        {10, 36, halvern::resultOk, 36},
        {0, 26, halvern::resultInvalidInput, 26},   // empty payload
        {0, 25, halvern::resultBufferTooSmall, 26}, // the capacity is tested first
        // A payload so long that the frame length would not fit 32 bits.
        {0xFFFFFFF0u, 4096, halvern::resultInvalidInput, 0xFFFFFFF0u + 26},
        {UINT32_MAX - 25, UINT32_MAX, halvern::resultInvalidInput, 0},
    };
    for (const auto &c : cases) {
        Bytes output(64, 0xEE);
        uint32_t length = c.capacity;
        EXPECT_EQ(convertToIpMsg(0x80, 0x02, payload.data(), c.payloadLength, output.data(), &length, 0),
                  c.result)
            << c.payloadLength << "/" << c.capacity;
        // On failure the reported length is the size needed, 36 for a 10-byte payload. The
        // expected values of the two oversized cases are 32-bit sums, so 0xFFFFFFF0u + 26 comes to
        // 10 and UINT32_MAX - 25 + 26 comes to 0.
        EXPECT_EQ(length, c.reportedLength) << c.payloadLength << "/" << c.capacity;
        if (c.result != halvern::resultOk) {
            // No failure may write any of the 64 output bytes.
            EXPECT_EQ(output, Bytes(64, 0xEE)) << "output touched on failure";
        }
    }
}

TEST(HalvernUnwrap, ReportsBadFramesByTheFirstFailingCheck)
{
    const Bytes payload = {0x20, 0x01, 0x02};
    const Bytes plain = wrap(payload, false);
    const Bytes digested = wrap(payload, true);
    auto withLengthField = [](Bytes frame, uint32_t value) {
        frame[0] = uint8_t(value >> 24);
        frame[1] = uint8_t(value >> 16);
        frame[2] = uint8_t(value >> 8);
        frame[3] = uint8_t(value);
        return frame;
    };
    auto withLastByte = [](Bytes frame, uint8_t value) {
        frame.back() = value;
        return frame;
    };
    // A frame with no payload, whose length field 0x16, which is 22, agrees with its 26 bytes.
    Bytes zeroLength = {0x00, 0x00, 0x00, 0x16, 0x80, 0x02};
    zeroLength.insert(zeroLength.end(), 16, 0);
    zeroLength.insert(zeroLength.end(), {0x9B, 0x40, 0x64, 0x4F});
    Bytes overLong = plain;
    overLong.push_back(0x00);

    struct Case {
        const char *name;
        Bytes frame;
        bool digest;
        uint32_t capacity;
        int32_t result;
    } cases[] = {
        {"good, digest off", plain, false, 2048, halvern::resultOk},
        {"good, digest on", digested, true, 2048, halvern::resultOk},
        {"empty", {}, false, 2048, halvern::resultInvalidInput},
        {"short", Bytes(plain.begin(), plain.begin() + 5), false, 2048, halvern::resultInvalidInput},
        {"zero-length payload", zeroLength, false, 2048, halvern::resultInvalidInput},
        {"payload longer than the capacity", plain, false, 2, halvern::resultBufferTooSmall},
        {"capacity is checked before the length field", withLengthField(plain, 0), false, 2,
         halvern::resultBufferTooSmall},
        {"length field says one more", withLengthField(plain, 3 + 23), false, 2048,
         halvern::resultLengthError},
        {"over-long: a byte more than the length field says", overLong, false, 2048,
         halvern::resultLengthError},
        {"length field before digest and trailer", withLastByte(withLengthField(digested, 0), 0), false, 2048,
         halvern::resultLengthError},
        {"digest present but flag off", digested, false, 2048, halvern::resultDigestError},
        {"no digest but flag on", plain, true, 2048, halvern::resultDigestError},
        {"digest before trailer", withLastByte(digested, 0x4E), false, 2048, halvern::resultDigestError},
        {"wrong trailer", withLastByte(plain, 0x4E), false, 2048, halvern::resultTrailerError},
        {"wrong trailer, digest on", withLastByte(digested, 0x4E), true, 2048, halvern::resultTrailerError},
    };
    // Each case breaks the frame at one check. Where two checks fail, the expected result shows
    // which one runs first, for example the capacity before the length field and the digest before
    // the trailer.
    for (const auto &c : cases)
        EXPECT_EQ(unwrap(c.frame, c.digest, c.capacity).result, c.result) << c.name;
}

TEST(HalvernUnwrap, OutputsOnFailure)
{
    // 26 bytes or fewer: nothing is written, not even the length.
    Bytes header(26, 0);
    // With only 26 bytes there is no payload to take, so the length keeps the 77 it was given and
    // the header fields stay 0xEE.
    Unwrapped tooShort = unwrap(header, false, 77);
    EXPECT_EQ(tooShort.length, 77u);
    EXPECT_EQ(tooShort.header1, 0xEE);

    // A 27-byte frame with no room: the payload length is still reported.
    Bytes frame27 = wrap({0x01}, false);
    // A capacity of 0 for a 1-byte payload fails, but the needed length of 1 is still written back
    // and the payload buffer is left as it was.
    Unwrapped noRoom = unwrap(frame27, false, 0);
    EXPECT_EQ(noRoom.result, halvern::resultBufferTooSmall);
    EXPECT_EQ(noRoom.length, 1u);
    EXPECT_EQ(noRoom.payload[0], 0xEE);

    // A wrong trailer is found last: header and payload have been stored already.
    Bytes frame = wrap({0x41, 0x42, 0x43}, false, 0x12, 0x34);
    frame.back() = 0x4E;
    Unwrapped badTrailer = unwrap(frame, false);
    EXPECT_EQ(badTrailer.result, halvern::resultTrailerError);
    EXPECT_EQ(badTrailer.length, 3u);
    EXPECT_EQ(badTrailer.header1, 0x12);
    EXPECT_EQ(badTrailer.header2, 0x34);
    EXPECT_EQ(Bytes(badTrailer.payload.begin(), badTrailer.payload.begin() + 4),
              (Bytes{0x41, 0x42, 0x43, 0xEE}));
}

TEST(HalvernRoundTrip, GivesBackHeaderAndPayloadForAnyContent)
{
    // A fixed seed makes the random payloads the same on every run.
    std::mt19937 random(26);
    const uint8_t headers[][2] = {{0x80, 0x02}, {0x00, 0x00}, {0xFF, 0xFF}, {0x00, 0xFF}};
    for (uint32_t length : {1u, 2u, 55u, 56u, 64u, 997u, 1500u}) {
        Bytes payload(length);
        for (auto &byte : payload)
            byte = uint8_t(random());
        for (const auto &header : headers)
            for (uint8_t digestFlag : {0, 1, 0x40}) {
                const Bytes frame = wrap(payload, digestFlag, header[0], header[1]);
                const Unwrapped out = unwrap(frame, digestFlag);
                ASSERT_EQ(out.result, halvern::resultOk) << length;
                EXPECT_EQ(out.length, length);
                EXPECT_EQ(out.header1, header[0]);
                EXPECT_EQ(out.header2, header[1]);
                EXPECT_EQ(Bytes(out.payload.begin(), out.payload.begin() + length), payload);
            }
    }
}

TEST(HalvernLibrary, ExportsExactlyTheTwoConversionFunctions)
{
    // nm -D --defined-only lists the symbols the shared library defines for dynamic linking, one
    // per line, as address, type and name.
    const std::string command = "nm -D --defined-only '" QUARNEL_BIN_DIR "/libhalvern.so' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[400];
        // Lines that do not split into three fields are left out.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            exported.insert(name);
    }
    const int status = pclose(pipe);
    // The test is skipped only when nm failed and printed nothing; any names it did print are
    // still compared.
    if (status != 0 && exported.empty())
        GTEST_SKIP() << "nm is not available";
    EXPECT_EQ(exported, (std::set<std::string>{"_convertToIpMsg", "_convertToPlainMsg"}));
}
