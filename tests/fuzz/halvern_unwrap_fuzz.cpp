// Feeds arbitrary bytes to the Halvern library's unwrapping function (and, as a payload, to its
// wrapping function), with capacities from none to plenty. Buffers are sized exactly, so any access
// outside them is caught; a frame that unwraps must wrap back into the same bytes.
#include "Halvern.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Byte 0: digest flag and how the capacity is chosen; byte 1: a small capacity. The rest is the frame.
    if (size < 2 || size > 65536)
        return 0;
    const uint8_t control = data[0];
    const uint8_t digestFlag = control & 1;
    const uint8_t *frame = data + 2;
    const uint32_t frameLength = static_cast<uint32_t>(size - 2);
    const uint32_t capacity = (control & 2) ? data[1] : frameLength;

    std::vector<uint8_t> payload(capacity);
    uint32_t length = capacity;
    uint8_t header1 = 0, header2 = 0;
    const int32_t result =
        convertToPlainMsg(frame, frameLength, &header1, &header2, payload.data(), &length, digestFlag);
    check(result >= halvern::resultOk && result <= halvern::resultTrailerError);
    if (frameLength <= halvern::frameOverhead) {
        check(result == halvern::resultInvalidInput && length == capacity);
        return 0;
    }
    check(length == frameLength - halvern::frameOverhead);
    if (result == halvern::resultOk) {
        std::vector<uint8_t> again(frameLength);
        uint32_t againLength = frameLength;
        check(convertToIpMsg(header1, header2, payload.data(), length, again.data(), &againLength,
                             digestFlag) == halvern::resultOk);
        check(againLength == frameLength && std::memcmp(again.data(), frame, frameLength) == 0);
    }

    // The same bytes as a payload: wrapping into an exact buffer and unwrapping gives them back.
    std::vector<uint8_t> wrapped(frameLength + halvern::frameOverhead);
    uint32_t wrappedLength = static_cast<uint32_t>(wrapped.size());
    check(convertToIpMsg(data[1], control, frame, frameLength, wrapped.data(), &wrappedLength, digestFlag) ==
          halvern::resultOk);
    std::vector<uint8_t> back(frameLength);
    uint32_t backLength = frameLength;
    check(convertToPlainMsg(wrapped.data(), wrappedLength, &header1, &header2, back.data(), &backLength,
                            digestFlag) == halvern::resultOk);
    check(backLength == frameLength && header1 == data[1] && header2 == control);
    check(std::memcmp(back.data(), frame, frameLength) == 0);
    return 0;
}
