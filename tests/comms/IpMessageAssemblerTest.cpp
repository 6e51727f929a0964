/*
 * Checks IpMessageAssembler, which cuts one frame off the front of a byte stream. Each frame
 * starts with a four-byte big-endian count of the bytes that follow it. assemble returns whether a
 * whole frame was there and sets atEnd when nothing follows that frame. It writes either the frame
 * or, when the frame is incomplete, the whole input into the output string.
 */
#include "comms/codec/IpMessageAssembler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the big-endian bytes of declared, so prefix(26) is 00 00 00 1A.
std::string prefix(uint32_t declared)
{
    return std::string{char(declared >> 24), char(declared >> 16), char(declared >> 8), char(declared)};
}

std::string stream(uint32_t declared, size_t total)
{
    // Builds a prefix of declared followed by 'x' bytes, cut to total bytes, so a total below 4
    // cuts into the prefix itself. For example, stream(26, 30) is exactly one frame.
    return (prefix(declared) + std::string(total, 'x')).substr(0, total);
}

} // namespace

TEST(IpMessageAssembler, CutsOneWholeFrameOffTheStream)
{
    const uint32_t longest = IpMessageAssembler::maxDeclaredLength;
    // The longest frame, prefix included, exactly fills a packet.
    ASSERT_EQ(longest + 4, uint32_t(DataPacket::capacity));
    struct Case {
        const char *name;
        std::string input;
        bool complete;
        bool atEnd;
        size_t outputLength;
    } cases[] = {
        {"empty length, nothing else", prefix(0), true, true, 4},
        {"three bytes", std::string("\x00\x00\x00", 3), false, true, 3},
        {"one byte", std::string(1, '\x00'), false, true, 1},
        {"frame still arriving", stream(26, 29), false, true, 29},
        {"exactly one frame", stream(26, 30), true, true, 30},
        {"frame and more", stream(26, 40), true, false, 30},
        {"longest frame", stream(longest, longest + 4), true, true, longest + 4},
        {"longest frame and more", stream(longest, longest + 10), true, false, longest + 4},
        // Longer frames cannot be carried in a packet: they never complete.
        {"one beyond the longest", stream(longest + 1, longest + 5), false, true, longest + 5},
        {"declared 1025 with 2000 bytes", stream(1025, 2000), false, true, 2000},
        // Lengths near 2^32 must not wrap around into a small frame.
        {"largest prefix", stream(0xFFFFFFFF, 64), false, true, 64},
        {"prefix that wraps when 4 is added", stream(0xFFFFFFFC, 64), false, true, 64},
    };
    // Each case gets a fresh assembler, and output starts as "stale" to show that every call
    // replaces it. For example, declared 26 with 40 bytes is complete and outputs the first 30
    // bytes, with atEnd false.
    for (const auto &c : cases) {
        IpMessageAssembler assembler;
        std::string output = "stale";
        bool atEnd = false;
        EXPECT_EQ(assembler.assemble(c.input, output, atEnd), c.complete) << c.name;
        EXPECT_EQ(atEnd, c.atEnd) << c.name;
        EXPECT_EQ(output, c.input.substr(0, c.outputLength)) << c.name;
    }
}

TEST(IpMessageAssembler, KeepsNothingBetweenCalls)
{
    IpMessageAssembler assembler;
    std::string output;
    bool atEnd = false;
    // Ten bytes of a 26-byte frame are incomplete. The next call's 6 bytes form a whole frame of
    // declared length 2 on their own, so nothing of the first input was kept.
    EXPECT_FALSE(assembler.assemble(stream(26, 10), output, atEnd));
    atEnd = false;
    EXPECT_TRUE(assembler.assemble(stream(2, 6), output, atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(output.size(), 6u);
}
