#pragma once
// The two functions of the Halvern library, which puts plain NMCS2 messages into the frame in which
// they travel over IP and takes them out again.
//
// Frame: length (4 bytes, big-endian, n + 22), two header bytes, the n payload bytes, the MD5
// digest of the payload (or 16 zero bytes when the digest is off), trailer 9B 40 64 4F.
//
// The functions are exported under the names "_convertToIpMsg" and "_convertToPlainMsg", which is
// what the main program looks up. A program that links the library directly can call them through
// these declarations.
#include <cstdint>

#define HALVERN_API extern "C" __attribute__((visibility("default")))

// Wraps `payloadLength` bytes into a frame. On entry *outputLength is the capacity of `output`; on
// return it is the frame length (set also when the call fails, so the caller learns the size needed).
HALVERN_API int32_t convertToIpMsg(uint8_t header1, uint8_t header2, const uint8_t *payload,
                                   uint32_t payloadLength, uint8_t *output, uint32_t *outputLength,
                                   uint8_t digestFlag) __asm__("_convertToIpMsg");

// Checks a frame and unwraps its payload. On entry *outputLength is the capacity of `output`; on
// return it is the payload length.
HALVERN_API int32_t convertToPlainMsg(const uint8_t *frame, uint32_t frameLength, uint8_t *header1,
                                      uint8_t *header2, uint8_t *output, uint32_t *outputLength,
                                      uint8_t digestFlag) __asm__("_convertToPlainMsg");

namespace halvern {

// Result codes of both functions.
enum Result : int32_t {
    resultOk = 0,
    resultBufferTooSmall = 1,
    resultInvalidInput = 2,
    resultLengthError = 3,  // unwrapping only
    resultDigestError = 4,  // unwrapping only
    resultTrailerError = 5, // unwrapping only
};

constexpr uint32_t lengthFieldSize = 4;
constexpr uint32_t headerSize = 2;
constexpr uint32_t digestSize = 16;
constexpr uint32_t trailerSize = 4;
constexpr uint8_t trailer[trailerSize] = {0x9B, 0x40, 0x64, 0x4F};
// Bytes a frame adds to its payload.
constexpr uint32_t frameOverhead = lengthFieldSize + headerSize + digestSize + trailerSize;

} // namespace halvern
