// Cuts frames off an arbitrary byte stream the way an IP connection does, and checks that every
// frame found is a prefix of the stream, agrees with its length prefix and fits a packet.
#include "comms/codec/IpMessageAssembler.h"
#include "core/base/DataPacket.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string buffer(reinterpret_cast<const char *>(data), size);
    while (!buffer.empty()) {
        IpMessageAssembler assembler;
        std::string frame;
        bool atEnd = false;
        const bool complete = assembler.assemble(buffer, frame, atEnd);
        check(frame.size() <= buffer.size() && buffer.compare(0, frame.size(), frame) == 0);
        check(atEnd == (frame.size() == buffer.size()));
        if (!complete) {
            check(frame == buffer);
            break;
        }
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(frame[i])); };
        check(frame.size() >= 4);
        check(size_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)) + 4 == frame.size());
        const DataPacket packet(reinterpret_cast<const uint8_t *>(frame.data()),
                                static_cast<int>(frame.size()));
        check(packet.getLength() == static_cast<int>(frame.size()));
        if (atEnd)
            break;
        buffer.erase(0, frame.size());
    }
    return 0;
}
