// Splits arbitrary bytes as operator text and as received message data, builds message data from
// the lines and reads it back; the line store must stay within its sixteen places.
#include "comms/codec/MultiMessageDecoder.h"
#include "comms/codec/MultiMessageEncoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkLines(const MultiMessageDecoder &decoder)
{
    check(decoder.getCount() >= 0 && decoder.getCount() <= MultiMessageDecoder::maxLines);
    std::string line;
    for (int i = -1; i <= MultiMessageDecoder::maxLines; ++i)
        check(decoder.getLine(i, line) == (i >= 0 && i < decoder.getCount()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int lineCount = data[0] % 20 - 2;
    const std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);

    MultiMessageDecoder typed(lineCount);
    typed.splitText(input);
    checkLines(typed);
    typed.setLine(input, static_cast<int>(data[0]) - 120);
    checkLines(typed);

    MultiMessageDecoder received(lineCount);
    received.decodeMessage(input);
    received.decodeMessage(input);
    checkLines(received);

    // Message data built from the split lines is even and reads back within the line store.
    MultiMessageEncoder encoder(lineCount);
    std::string line;
    for (int i = 0; typed.getLine(i, line); ++i)
        encoder.addPage(line);
    const std::string message = encoder.encode();
    check(message.size() % 2 == 0);
    MultiMessageDecoder back(lineCount);
    back.decodeMessage(message);
    checkLines(back);
    return 0;
}
