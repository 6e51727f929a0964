#include "Halvern.h"

#include "MD5Engine.h"

#include <cstring>

using namespace halvern;

namespace {

constexpr uint32_t payloadOffset = lengthFieldSize + headerSize;

void storeBigEndian(uint8_t *p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

uint32_t loadBigEndian(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

int32_t convertToIpMsg(uint8_t header1, uint8_t header2, const uint8_t *payload, uint32_t payloadLength,
                       uint8_t *output, uint32_t *outputLength, uint8_t digestFlag)
{
    if (!outputLength)
        return resultInvalidInput;
    // The size is reported before any check so the caller learns it also when the call fails. The
    // 32-bit sum may wrap for a payload near 4 GiB; the length check below refuses such a payload.
    const uint32_t capacity = *outputLength;
    const uint32_t frameLength = payloadLength + frameOverhead;
    *outputLength = frameLength;
    if (capacity < frameLength)
        return resultBufferTooSmall;
    if (payloadLength == 0 || payloadLength > UINT32_MAX - frameOverhead || !payload || !output)
        return resultInvalidInput;

    storeBigEndian(output, frameLength - lengthFieldSize);
    output[lengthFieldSize] = header1;
    output[lengthFieldSize + 1] = header2;
    std::memcpy(output + payloadOffset, payload, payloadLength);
    uint8_t *digest = output + payloadOffset + payloadLength;
    if (digestFlag)
        computeMd5Digest(payload, payloadLength, digest);
    else
        std::memset(digest, 0, digestSize);
    std::memcpy(digest + digestSize, trailer, trailerSize);
    return resultOk;
}

int32_t convertToPlainMsg(const uint8_t *frame, uint32_t frameLength, uint8_t *header1, uint8_t *header2,
                          uint8_t *output, uint32_t *outputLength, uint8_t digestFlag)
{
    if (frameLength <= frameOverhead || !frame || !outputLength)
        return resultInvalidInput;
    const uint32_t payloadLength = frameLength - frameOverhead;
    const uint32_t capacity = *outputLength;
    *outputLength = payloadLength;
    if (capacity < payloadLength)
        return resultBufferTooSmall;
    if (loadBigEndian(frame) != frameLength - lengthFieldSize)
        return resultLengthError;
    if (!output)
        return resultInvalidInput;

    // Header and payload are handed back also when a later check fails; the result tells whether
    // to use them.
    if (header1)
        *header1 = frame[lengthFieldSize];
    if (header2)
        *header2 = frame[lengthFieldSize + 1];
    std::memcpy(output, frame + payloadOffset, payloadLength);

    const uint8_t *digest = frame + payloadOffset + payloadLength;
    uint8_t expected[digestSize] = {};
    if (digestFlag)
        computeMd5Digest(output, payloadLength, expected);
    if (std::memcmp(digest, expected, digestSize) != 0)
        return resultDigestError;
    if (std::memcmp(digest + digestSize, trailer, trailerSize) != 0)
        return resultTrailerError;
    return resultOk;
}
