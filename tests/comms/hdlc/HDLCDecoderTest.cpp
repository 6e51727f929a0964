/*
 * Tests HDLCDecoder, which holds its own copy of a message laid out as a destination byte, an LCC
 * byte, a CI byte and then data. Getters read the header, and each extractor checks the CI and the
 * length for one message kind, fills caller-supplied ints and arrays, and returns whether the
 * message was valid. The helpers message and sized build these sequences. The tests cover CI
 * legality and names, the command, response and broadcast classes, each extractor's checks and
 * which outputs it writes on failure, and the static text and bit-splitting helpers.
 */
#include "comms/codec/HDLCDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// An HDLC message: transponder 5, LCC 2, the CI and its data.
ByteSequence message(uint8_t ci, std::vector<uint8_t> data = {}, uint8_t transponder = 5, uint8_t lcc = 2)
{
    // Sized first and then filled: GCC 12 at -O2 takes inserting into the short header list for a
    // read past its end (-Warray-bounds).
    ByteSequence bytes(3 + data.size());
    // Offsets 0, 1 and 2 hold the transponder, the LCC and the CI; data starts at offset 3, and
    // the tests below count data positions from there.
    bytes[0] = transponder;
    bytes[1] = lcc;
    bytes[2] = ci;
    std::copy(data.begin(), data.end(), bytes.begin() + 3);
    return bytes;
}

// Builds exactly length bytes, all set to fill, and places the CI at offset 2 only when the
// message is long enough; a length of 2 gives two fill bytes and no CI.
ByteSequence sized(uint8_t ci, size_t length, uint8_t fill = 0x11)
{
    ByteSequence bytes(length, fill);
    if (length > 2)
        bytes[2] = ci;
    return bytes;
}

} // namespace

TEST(HDLCDecoder, LegalCodesMapToThemselvesAndAllOthersAreIllegal)
{
    const std::vector<int> legal = {0x10, 0x1B, 0x1C, 0x1D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                    0x26, 0x27, 0x28, 0x29, 0x36, 0x38, 0x39, 0x3F, 0x40, 0x42,
                                    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A};
    // All 256 codes are tried: legal ones come back unchanged from getCI, and every other one
    // comes back as 255 and is named ILLEGAL.
    for (int ci = 0; ci < 256; ++ci) {
        const bool isLegal = std::find(legal.begin(), legal.end(), ci) != legal.end();
        HDLCDecoder decoder(message(static_cast<uint8_t>(ci)));
        EXPECT_EQ(decoder.getCI(), isLegal ? ci : 255) << ci;
        if (!isLegal) {
            EXPECT_EQ(decoder.getCIName(), "ILLEGAL") << ci;
        }
    }
    // 0x2A has a name in the text renderer's second table but is no CI here.
    EXPECT_EQ(HDLCDecoder(message(0x2A)).getCIName(), "ILLEGAL");
}

TEST(HDLCDecoder, NamesOfCompleteCodesAndEmptyNamesOfIncompleteOnes)
{
    // Legal codes either have a name or have an empty name; the codes with empty names also belong
    // to no class in the next test.
    const std::vector<std::pair<int, std::string>> names = {
        {0x10, "UPDATE TIME"},
        {0x1B, "REQUEST FAULT REPORT"},
        {0x1D, "FAULT REPORT"},
        {0x20, "STATION STATUS REQUEST"},
        {0x21, "STATION STATUS DATA"},
        {0x23, "DEVICE SOFTWARE REQUEST"},
        {0x25, "DEVICE SOFTWARE REPLY"},
        {0x27, "TEST DEVICES"},
        {0x29, "TEST RESULTS"},
        {0x36, "RESET"},
        {0x39, "SITE DATA"},
        {0x3F, "MESSAGE REJECT"},
        {0x40, "SET DEVICES"},
        {0x43, "REQUEST DEVICE STATUS DATA"},
        {0x46, "DEVICE STATUS DATA"},
        {0x47, "DIM SIGNALS"},
        {0x48, "BRIGHT SIGNALS"},
        {0x4A, "DEVICE DATA"},
        {0x1C, ""},
        {0x22, ""},
        {0x24, ""},
        {0x26, ""},
        {0x28, ""},
        {0x38, ""},
        {0x42, ""},
        {0x44, ""},
        {0x45, ""},
        {0x49, ""},
    };
    for (const auto &[ci, name] : names)
        EXPECT_EQ(HDLCDecoder(message(static_cast<uint8_t>(ci))).getCIName(), name) << ci;
}

TEST(HDLCDecoder, CommandResponseAndBroadcastClassesFollowTheDirection)
{
    struct Case {
        int ci;
        bool commandTx, commandRx, responseTx, responseRx, broadcast;
    };
    // Each Tx column is checked against the call with true and each Rx column against the call
    // with false; for example 0x1D is a command only with true but a response either way, while
    // 0x36 and 0x39 are responses only with false.
    const Case cases[] = {
        {0x10, false, false, false, false, true},
        {0x1B, true, true, false, false, false},
        {0x1D, true, false, true, true, false},
        {0x20, true, true, false, false, false},
        {0x21, false, false, true, true, false},
        {0x23, true, true, false, false, false},
        {0x25, false, false, true, true, false},
        {0x27, true, true, false, false, false},
        {0x29, false, false, true, true, false},
        {0x36, true, true, false, true, false},
        {0x39, true, true, false, true, false},
        {0x3F, false, false, true, true, false},
        {0x40, true, true, false, false, false},
        {0x43, true, true, false, false, false},
        {0x46, false, false, true, true, false},
        {0x47, false, false, false, false, true},
        {0x48, false, false, false, false, true},
        {0x4A, true, true, false, false, false},
        // Incomplete and illegal codes are in no class.
        {0x1C, false, false, false, false, false},
        {0x38, false, false, false, false, false},
        {0x44, false, false, false, false, false},
        {0x2A, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        HDLCDecoder decoder(message(static_cast<uint8_t>(c.ci)));
        EXPECT_EQ(decoder.isCommand(true), c.commandTx) << c.ci;
        EXPECT_EQ(decoder.isCommand(false), c.commandRx) << c.ci;
        EXPECT_EQ(decoder.isResponse(true), c.responseTx) << c.ci;
        EXPECT_EQ(decoder.isResponse(false), c.responseRx) << c.ci;
        EXPECT_EQ(decoder.isBroadcast(), c.broadcast) << c.ci;
    }
}

TEST(HDLCDecoder, KeepsItsOwnCopyOfTheMessage)
{
    // The bytes are transponder 255, LCC 3 and data 12, 34, 56, so every value read later can come
    // only from the decoder's copy.
    ByteSequence bytes = message(0x10, {12, 34, 56}, 255, 3);
    HDLCDecoder decoder(bytes);
    bytes.assign(bytes.size(), 0);
    bytes.clear();
    bytes.shrink_to_fit();
    int hour = -1, minute = -1, second = -1;
    EXPECT_TRUE(decoder.getUpdateTime(hour, minute, second));
    EXPECT_EQ(decoder.getDestinationAddress(), 255);
    EXPECT_EQ(decoder.getLccAddress(), 3);
    EXPECT_EQ(hour, 12);
    EXPECT_EQ(minute, 34);
    EXPECT_EQ(second, 56);
}

// Every extractor on every CI and every length from empty to past the largest fixed layout: none
// reads past the message (the sanitizer build checks this) and none writes past the stated array
// sizes. A message shorter than its header has fixed answers.
TEST(HDLCDecoder, NoExtractorReadsPastAShortMessage)
{
    // The output arrays are sized by the decoder's own limits, and detail has one slot more than
    // the maxData of 53 passed in.
    std::array<int, HDLCDecoder::maxEntries> a{}, b{}, c{};
    std::array<int, HDLCDecoder::maxFaultEntries> f1{}, f2{}, f3{}, f4{}, f5{};
    std::array<int, 54> detail{};
    std::array<uint8_t, HDLCDecoder::maxSiteDataBytes> siteData{};
    std::array<uint8_t, HDLCDecoder::maxDeviceDataBytes> deviceData{};
    // Each extractor sees its own CI as well as the others, so both the CI mismatch path and the
    // matching path are swept across every length.
    for (uint8_t ci : {0x10, 0x1D, 0x21, 0x23, 0x25, 0x27, 0x29, 0x39, 0x3F, 0x40, 0x43, 0x46, 0x4A}) {
        for (size_t length = 0; length <= 40; ++length) {
            // With every byte 0x00 or 0xFF, any count or length byte an extractor reads takes its
            // smallest or largest value.
            for (uint8_t fill : {0x00, 0xFF}) {
                HDLCDecoder d(sized(ci, length, fill));
                int v[16] = {};
                // maxData is reset on every pass because getMessageReject writes it back.
                int count = 0, maxData = 53;
                d.getUpdateTime(v[0], v[1], v[2]);
                d.getFaultReport(count, f1.data(), f2.data(), f3.data(), f4.data(), f5.data());
                d.getStationStatus(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                   v[12], v[13], v[14]);
                d.getMessageReject(v[0], v[1], v[2], v[3], v[4], v[5], detail.data(), maxData);
                d.getDeviceSoftwareRequest(count, a.data());
                d.getDeviceSoftwareReply(count, a.data(), b.data(), c.data());
                d.getTestDevices(count, a.data(), b.data());
                d.getTestResults(count, a.data(), b.data(), c.data());
                d.getSiteData(siteData.data(), count, v[0]);
                d.getSetDevices(count, a.data(), b.data());
                d.getRequestDeviceStatusData(count, a.data());
                d.getDeviceStatusData(count, a.data(), b.data(), c.data());
                d.getDeviceData(deviceData.data(), count, v[0], v[1]);
                d.isCommand(true);
                d.isResponse(false);
                d.isBroadcast();
            }
        }
    }
    // Messages of 0 to 2 bytes have no CI byte; a missing address byte reads as 0 and a present
    // one as its fill, so a length of 1 gives destination 0x10 and LCC 0.
    for (size_t length = 0; length < 3; ++length) {
        HDLCDecoder d(ByteSequence(length, 0x10));
        EXPECT_EQ(d.getCI(), CI_ILLEGAL);
        EXPECT_EQ(d.getCIName(), "ILLEGAL");
        EXPECT_EQ(d.getDestinationAddress(), length > 0 ? 0x10 : 0);
        EXPECT_EQ(d.getLccAddress(), length > 1 ? 0x10 : 0);
        int h, m, s;
        EXPECT_FALSE(d.getUpdateTime(h, m, s));
    }
}

TEST(HDLCDecoder, UpdateTimeWritesItsFieldsAndChecksTheirRanges)
{
    int hour = -1, minute = -1, second = -1;
    // 23:59:59 is the top of the accepted range.
    EXPECT_TRUE(HDLCDecoder(message(0x10, {23, 59, 59}, 255)).getUpdateTime(hour, minute, second));
    // Hour 24 is out of range, yet all three fields are still written before the call returns
    // false.
    EXPECT_FALSE(HDLCDecoder(message(0x10, {24, 0, 0}, 255)).getUpdateTime(hour, minute, second));
    EXPECT_EQ(hour, 24);
    EXPECT_EQ(minute, 0);
    EXPECT_EQ(second, 0);
    hour = minute = second = -1;
    // Both a message one byte short and the wrong CI return false without writing, so hour keeps
    // its -1.
    EXPECT_FALSE(HDLCDecoder(message(0x10, {1, 2}, 255)).getUpdateTime(hour, minute, second));
    EXPECT_FALSE(HDLCDecoder(message(0x47, {1, 2, 3}, 255)).getUpdateTime(hour, minute, second));
    EXPECT_EQ(hour, -1);
}

TEST(HDLCDecoder, FaultReportEntries)
{
    // Each array holds 78 entries, the largest count accepted below.
    std::array<int, 78> type{}, address{}, fault{}, data{}, cleared{};
    int count = -1;

    // The CI alone, with no entries, is a valid empty report.
    EXPECT_TRUE(
        HDLCDecoder(message(0x1D))
            .getFaultReport(count, type.data(), address.data(), fault.data(), data.data(), cleared.data()));
    EXPECT_EQ(count, 0);

    // One whole entry; the byte after it is ignored.
    EXPECT_TRUE(
        HDLCDecoder(message(0x1D, {3, 0x12, 12, 2, 0, 0x99}))
            .getFaultReport(count, type.data(), address.data(), fault.data(), data.data(), cleared.data()));
    // An entry is five bytes: type, address, fault, data, and a last byte where 0 gives cleared 1
    // and 0xFF gives cleared 0, as the check on the final entry below shows.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(type[0], 3);
    EXPECT_EQ(address[0], 0x12);
    EXPECT_EQ(fault[0], 12);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(cleared[0], 1);

    std::vector<uint8_t> entries;
    // 78 entries of 5 bytes make 390 data bytes; setting the address to i lets the last entry be
    // identified.
    for (int i = 0; i < 78; ++i)
        entries.insert(entries.end(), {64, static_cast<uint8_t>(i), 3, 0, 0xFF});
    EXPECT_TRUE(
        HDLCDecoder(message(0x1D, entries))
            .getFaultReport(count, type.data(), address.data(), fault.data(), data.data(), cleared.data()));
    EXPECT_EQ(count, 78);
    EXPECT_EQ(address[77], 77);
    EXPECT_EQ(cleared[77], 0);

    // 79 entries are refused whole, before the count is touched.
    entries.insert(entries.end(), {64, 79, 3, 0, 0xFF});
    // Resetting to -1 shows that the refusal leaves count untouched, unlike the wrong CI below,
    // which writes 0.
    count = -1;
    EXPECT_FALSE(
        HDLCDecoder(message(0x1D, entries))
            .getFaultReport(count, type.data(), address.data(), fault.data(), data.data(), cleared.data()));
    EXPECT_EQ(count, -1);

    // The wrong CI clears the count.
    EXPECT_FALSE(
        HDLCDecoder(message(0x1C, {3, 1, 1, 0, 0}))
            .getFaultReport(count, type.data(), address.data(), fault.data(), data.data(), cleared.data()));
    EXPECT_EQ(count, 0);
}

TEST(HDLCDecoder, StationStatusFieldsAndPartialWrites)
{
    // The 27 bytes give 15 values: byte pairs become big-endian 16-bit values, so 0xAB and 0xCD
    // give 0xABCD. After the first pair come flags A 0x80, the reserved byte 0, then 0x4F, eight
    // pairs from 0x0102 to 0x0F10, 0x21 and 0x33; the two 0xEE bytes are skipped, and the last
    // pair gives 0x1234.
    std::vector<uint8_t> data = {0xAB, 0xCD, 0x80, 0x00, 0x4F, 0x01, 0x02, 0x03, 0x04,
                                 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                 0x0E, 0x0F, 0x10, 0x21, 0x33, 0xEE, 0xEE, 0x12, 0x34};
    ASSERT_EQ(data.size(), 27u);
    int v[15];
    auto extract = [&v](const ByteSequence &bytes) {
        return HDLCDecoder(bytes).getStationStatus(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                                                   v[10], v[11], v[12], v[13], v[14]);
    };

    // Link 3's retries flag and a non-zero engineer code do not refuse the message.
    std::fill(std::begin(v), std::end(v), -1);
    EXPECT_TRUE(extract(message(0x21, data)));
    const int expected[15] = {0xABCD, 0x80,   0,      0x4F,   0x0102, 0x0304, 0x0506, 0x0708,
                              0x090A, 0x0B0C, 0x0D0E, 0x0F10, 0x21,   0x33,   0x1234};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;

    std::fill(std::begin(v), std::end(v), -1);
    // One byte short, the message is refused before any output is written.
    EXPECT_FALSE(extract(message(0x21, std::vector<uint8_t>(data.begin(), data.end() - 1))));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(v[i], -1) << i;

    // A non-zero reserved byte stops after the site data CRC, flags A and the reserved byte.
    data[3] = 0x01;
    // The refusal comes after the reserved byte is stored, so v[2] holds 1 and everything after it
    // keeps -1.
    EXPECT_FALSE(extract(message(0x21, data)));
    EXPECT_EQ(v[0], 0xABCD);
    EXPECT_EQ(v[1], 0x80);
    EXPECT_EQ(v[2], 1);
    for (int i = 3; i < 15; ++i)
        EXPECT_EQ(v[i], -1) << i;
}

TEST(HDLCDecoder, MessageRejectChecksAndDetail)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> data; // from offset 3
        int maxDataIn;
        bool result;
        int maxDataOut;
        std::vector<int> detail; // the detail values expected, from detail[0]
    };
    // Data bytes in order: a destination echo that must equal the message's transponder 5, a
    // source echo that must equal its LCC 2, psn, msn, the rejected CI, the error bits, then
    // optional detail bytes. maxData comes back -1 when no detail byte was taken, and as the
    // number of data bytes copied when one was; the cut case copies only 2 of the 5 data bytes.
    const Case cases[] = {
        {"busy, exactly nine bytes", {5, 2, 0, 7, 0x27, 0x40}, 53, true, -1, {}},
        {"destination error with a detail byte", {5, 2, 0, 7, 0x27, 0x01, 0x00}, 53, false, 0, {}},
        {"destination echo differs", {6, 2, 0, 7, 0x27, 0x40}, 53, false, -1, {}},
        {"source echo differs", {5, 3, 0, 7, 0x27, 0x40}, 53, false, -1, {}},
        {"all unused error bits", {5, 2, 0, 7, 0x27, 0x8A}, 53, false, -1, {}},
        {"invalid data with five data bytes",
         {5, 2, 1, 7, 0x40, 0x20, 0x01, 9, 8, 7, 6, 5},
         53,
         true,
         5,
         {0x01, 9, 8, 7, 6, 5}},
        {"invalid data, data cut to maxData",
         {5, 2, 1, 7, 0x40, 0x20, 0x10, 9, 8, 7, 6, 5},
         2,
         true,
         2,
         {0x10, 9, 8}},
        {"invalid data without data bits", {5, 2, 1, 7, 0x40, 0x20, 0x02}, 53, true, 0, {0x02}},
        {"invalid CI with the expected CI", {5, 2, 1, 7, 0x41, 0x10, 0x10, 0x40}, 53, true, 1, {0x10, 0x40}},
        {"all unused detail bits", {5, 2, 1, 7, 0x41, 0x10, 0xE0}, 53, false, 0, {0xE0}},
        // The detail byte and the expected CI are required where the error bits announce them.
        {"invalid CI without its detail byte", {5, 2, 1, 7, 0x41, 0x10}, 53, false, -1, {}},
        {"invalid data without its detail byte", {5, 2, 1, 7, 0x41, 0x20}, 53, false, -1, {}},
        {"incorrect CI without the expected CI", {5, 2, 1, 7, 0x41, 0x10, 0x10}, 53, false, 0, {0x10}},
        {"no room for the expected CI", {5, 2, 1, 7, 0x41, 0x10, 0x10, 0x40}, 0, false, 0, {0x10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Filling with -1 lets the check after the loop show that nothing was written past the
        // expected detail values.
        std::array<int, 60> detail;
        detail.fill(-1);
        int destination = -1, source = -1, psn = -1, msn = -1, rejected = -1, error = -1,
            maxData = c.maxDataIn;
        EXPECT_EQ(
            HDLCDecoder(message(0x3F, c.data))
                .getMessageReject(destination, source, psn, msn, rejected, error, detail.data(), maxData),
            c.result);
        EXPECT_EQ(maxData, c.maxDataOut);
        for (size_t i = 0; i < c.detail.size(); ++i)
            EXPECT_EQ(detail[i], c.detail[i]) << i;
        EXPECT_EQ(detail[c.detail.size()], -1);
        // On failure the other outputs are left unchecked; on success, error and rejected come
        // from data offsets 5 and 4.
        if (c.result) {
            EXPECT_EQ(destination, 5);
            EXPECT_EQ(source, 2);
            EXPECT_EQ(msn, 7);
            EXPECT_EQ(error, c.data[5]);
            EXPECT_EQ(rejected, c.data[4]);
        }
    }
    // The wrong CI still shortens maxData but writes nothing else.
    int unused = -1, maxData = 53, detail[54];
    EXPECT_FALSE(HDLCDecoder(message(0x3E, {5, 2, 0, 7, 0x27, 0x40}))
                     .getMessageReject(unused, unused, unused, unused, unused, unused, detail, maxData));
    EXPECT_EQ(maxData, -1);
    // The other outputs keep their -1.
    EXPECT_EQ(unused, -1);
}

TEST(HDLCDecoder, EntryListsAcceptWholeEntriesAndRefuseShortOrOverlongMessages)
{
    enum Kind {
        SoftwareRequest,
        SoftwareReply,
        TestDevices,
        TestResults,
        SetDevices,
        StatusRequest,
        StatusData
    };
    struct Case {
        Kind kind;
        uint8_t ci;
        size_t dataLength;
        bool result;
        int count;
    };
    // Entry widths are 1 byte for the two request kinds, 2 for test and set devices, and 3 for the
    // rest. Up to 255 entries are accepted, so 765 bytes (255 × 3) pass and 768 (256 × 3) fail. A
    // trailing partial entry is ignored: 4 bytes of a 3-byte kind give 1 entry. An empty software
    // reply is valid with count 0, while an empty software request is refused.
    const Case cases[] = {
        {SoftwareRequest, 0x23, 0, false, -1},
        {SoftwareRequest, 0x23, 1, true, 1},
        {SoftwareRequest, 0x23, 255, true, 255},
        {SoftwareRequest, 0x23, 256, false, -1},
        {SoftwareReply, 0x25, 1, false, -1},
        {SoftwareReply, 0x25, 3, true, 1},
        {SoftwareReply, 0x25, 4, true, 1},
        {SoftwareReply, 0x25, 765, true, 255},
        {SoftwareReply, 0x25, 768, false, -1},
        {SoftwareReply, 0x25, 0, true, 0},
        {TestDevices, 0x27, 1, false, -1},
        {TestDevices, 0x27, 2, true, 1},
        {TestDevices, 0x27, 3, true, 1},
        {TestDevices, 0x27, 510, true, 255},
        {TestDevices, 0x27, 512, false, -1},
        {TestResults, 0x29, 2, false, -1},
        {TestResults, 0x29, 3, true, 1},
        {TestResults, 0x29, 7, true, 2},
        {SetDevices, 0x40, 1, false, -1},
        {SetDevices, 0x40, 4, true, 2},
        {SetDevices, 0x40, 512, false, -1},
        {StatusRequest, 0x43, 0, false, -1},
        {StatusRequest, 0x43, 3, true, 3},
        {StatusData, 0x46, 2, false, -1},
        {StatusData, 0x46, 6, true, 2},
        {StatusData, 0x46, 768, false, -1},
        // The wrong CI sets the count to 0 once the lengths have passed.
        {TestDevices, 0x26, 2, false, 0},
        {StatusData, 0x45, 3, false, 0},
        {SoftwareRequest, 0x22, 2, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " ci " << int(c.ci) << " data " << c.dataLength);
        std::vector<uint8_t> data(c.dataLength);
        // Bytes 1, 2, 3 and so on make each position distinct, so an entry read from the wrong
        // offset would show.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i + 1);
        HDLCDecoder d(message(c.ci, data));
        // 255 slots hold the largest accepted count, and the -1 fill shows which slots were
        // written.
        std::array<int, 255> a, b, x;
        a.fill(-1);
        b.fill(-1);
        x.fill(-1);
        int count = -1;
        bool result = false;
        // width is the number of bytes per entry; field k of entry i is data[i * width + k].
        int width = 1;
        switch (c.kind) {
        case SoftwareRequest:
            result = d.getDeviceSoftwareRequest(count, a.data());
            break;
        case StatusRequest:
            result = d.getRequestDeviceStatusData(count, a.data());
            break;
        case SoftwareReply:
            result = d.getDeviceSoftwareReply(count, a.data(), b.data(), x.data());
            width = 3;
            break;
        case TestResults:
            result = d.getTestResults(count, a.data(), b.data(), x.data());
            width = 3;
            break;
        case StatusData:
            result = d.getDeviceStatusData(count, a.data(), b.data(), x.data());
            width = 3;
            break;
        case TestDevices:
            result = d.getTestDevices(count, a.data(), b.data());
            width = 2;
            break;
        case SetDevices:
            result = d.getSetDevices(count, a.data(), b.data());
            width = 2;
            break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(count, c.count);
        for (int i = 0; i < std::max(count, 0); ++i) {
            EXPECT_EQ(a[i], data[i * width]);
            if (width > 1) {
                EXPECT_EQ(b[i], data[i * width + 1]);
            }
            if (width > 2) {
                EXPECT_EQ(x[i], data[i * width + 2]);
            }
        }
        // The slot after the last entry must stay -1, so no extractor writes past its count.
        if (count >= 0 && count < 255) {
            EXPECT_EQ(a[count], -1);
        }
    }
}

TEST(HDLCDecoder, SiteDataAcknowledgementDataAndCrc)
{
    // Two spare bytes beyond maxSiteDataBytes reveal any write past the limit.
    std::vector<uint8_t> data(HDLCDecoder::maxSiteDataBytes + 2, 0);
    int count = -1, crc = -1;

    // A message with no data is a valid acknowledgement, with count 0 and CRC 0.
    EXPECT_TRUE(HDLCDecoder(message(0x39)).getSiteData(data.data(), count, crc));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(crc, 0);

    count = crc = -1;
    // A single byte can't hold the CRC, so the message is refused and count is untouched.
    EXPECT_FALSE(HDLCDecoder(message(0x39, {1})).getSiteData(data.data(), count, crc));
    EXPECT_EQ(count, -1);

    // Two bytes are the big-endian CRC alone: 0x12 and 0x34 give 0x1234 and no data.
    EXPECT_TRUE(HDLCDecoder(message(0x39, {0x12, 0x34})).getSiteData(data.data(), count, crc));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(crc, 0x1234);

    EXPECT_TRUE(
        HDLCDecoder(message(0x39, {0x1F, 0x05, 0x07, 0xAB, 0xCD})).getSiteData(data.data(), count, crc));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(crc, 0xABCD);
    EXPECT_EQ(data[0], 0x1F);
    EXPECT_EQ(data[2], 0x07);

    // Further data bytes are ignored; the CRC still comes from the end.
    std::vector<uint8_t> big(HDLCDecoder::maxSiteDataBytes + 10, 0x5A);
    // The CRC is taken from the last two bytes, 0x0F and 0xF0, giving 0x0FF0, while the copy stops
    // at maxSiteDataBytes and the byte after it stays 0.
    big.push_back(0x0F);
    big.push_back(0xF0);
    data.assign(data.size(), 0);
    EXPECT_TRUE(HDLCDecoder(message(0x39, big)).getSiteData(data.data(), count, crc));
    EXPECT_EQ(count, HDLCDecoder::maxSiteDataBytes);
    EXPECT_EQ(crc, 0x0FF0);
    EXPECT_EQ(data[HDLCDecoder::maxSiteDataBytes - 1], 0x5A);
    EXPECT_EQ(data[HDLCDecoder::maxSiteDataBytes], 0);

    // Any CI other than 0x39 is refused.
    EXPECT_FALSE(HDLCDecoder(message(0x38, {1, 2, 3})).getSiteData(data.data(), count, crc));
}

TEST(HDLCDecoder, DeviceDataTextAndCrc)
{
    std::vector<uint8_t> data(HDLCDecoder::maxDeviceDataBytes + 2, 0);
    int count = -1, address = -1, crc = -1;

    // Four bytes: no text, and the CRC taken from bytes 2 and 3.
    EXPECT_TRUE(HDLCDecoder(message(0x4A, {0x21})).getDeviceData(data.data(), count, address, crc));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(address, 0x21);
    // With no CRC bytes, the CRC is built from the CI's low four bits and the address byte: 0x0A ×
    // 256 + 0x21 = 0x0A21.
    EXPECT_EQ(crc, (0x4A & 0x0F) * 256 + 0x21);

    // The lantern bit of the CRC's high byte is not part of the CRC.
    EXPECT_TRUE(HDLCDecoder(message(0x4A, {0x21, 'H', 'I', 0x85, 0x3A}))
                    .getDeviceData(data.data(), count, address, crc));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(data[0], 'H');
    EXPECT_EQ(data[1], 'I');
    // Only the low four bits of the high byte count: 0x85 & 0x0F = 5, so the CRC is 0x53A.
    EXPECT_EQ(crc, 0x53A);

    count = -1;
    // A message of only the header has no address byte, so it is refused and count is untouched;
    // the wrong CI, by contrast, sets count to 0.
    EXPECT_FALSE(HDLCDecoder(ByteSequence{5, 2, 0x4A}).getDeviceData(data.data(), count, address, crc));
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(HDLCDecoder(message(0x49, {1, 2, 3})).getDeviceData(data.data(), count, address, crc));
    EXPECT_EQ(count, 0);

    // An overlong text is cut and its CRC left as it was.
    std::vector<uint8_t> big(1 + HDLCDecoder::maxDeviceDataBytes + 1, 'A');
    big.push_back(0x81);
    big.push_back(0x23);
    data.assign(data.size(), 0);
    crc = -1;
    // The data is 1 address byte, maxDeviceDataBytes + 1 text bytes and 2 CRC bytes; count is
    // capped at the maximum, crc keeps -1 and the byte after the limit stays 0.
    EXPECT_TRUE(HDLCDecoder(message(0x4A, big)).getDeviceData(data.data(), count, address, crc));
    EXPECT_EQ(count, HDLCDecoder::maxDeviceDataBytes);
    EXPECT_EQ(crc, -1);
    EXPECT_EQ(data[HDLCDecoder::maxDeviceDataBytes], 0);
}

TEST(HDLCDecoder, FaultTexts)
{
    // Each name ends in \r\n, and any number outside the listed ones, negative numbers included,
    // gives Unknown.
    EXPECT_EQ(HDLCDecoder::getSubsystemName(3), "SIG (Signal Driver)\r\n");
    EXPECT_EQ(HDLCDecoder::getSubsystemName(27), "Signal Subsystem\r\n");
    EXPECT_EQ(HDLCDecoder::getSubsystemName(31), "Signal Subsystem Device Defination\r\n");
    EXPECT_EQ(HDLCDecoder::getSubsystemName(64), "MS Subsystem\r\n");
    EXPECT_EQ(HDLCDecoder::getSubsystemName(100), "Ambient Light Monitors\r\n");
    for (int other : {0, 4, 17, 33, 101, 255, -1})
        EXPECT_EQ(HDLCDecoder::getSubsystemName(other), "Unknown\r\n") << other;

    EXPECT_EQ(HDLCDecoder::getFaultTypeName(1), "Unobtainable\r\n");
    EXPECT_EQ(HDLCDecoder::getFaultTypeName(4), "DimmerFailed\r\n");
    EXPECT_EQ(HDLCDecoder::getFaultTypeName(16), "Reserved for MIDAS\r\n");
    for (int other : {0, 17, 255, -5})
        EXPECT_EQ(HDLCDecoder::getFaultTypeName(other), "Unknown\r\n") << other;

    // The value is printed as two uppercase hex digits, and the flags choose the label: with
    // false, true, the value 7 gets Failed SAC but 0 falls back to Fault Data.
    EXPECT_EQ(HDLCDecoder::getFaultDataText(0x1A, true, true), "Link Number: 1A\r\n");
    EXPECT_EQ(HDLCDecoder::getFaultDataText(7, false, true), "Failed SAC: 07\r\n");
    EXPECT_EQ(HDLCDecoder::getFaultDataText(0, false, true), "Fault Data: 00\r\n");
    EXPECT_EQ(HDLCDecoder::getFaultDataText(0xB2, false, false), "Fault Data: B2\r\n");
}

TEST(HDLCDecoder, Splitters)
{
    bool f[8];
    // 0xA5 is 10100101, which reads the same from either end, so this checks that each flag
    // follows one bit but not which end comes first.
    HDLCDecoder::splitTestResult(0xA5, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    const bool expected[8] = {true, false, true, false, false, true, false, true};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f[i], expected[i]) << i;

    // 0x09 is 1001 in its low four bits, which sets the first and last flags.
    HDLCDecoder::splitEmiStatus(0x09, f[0], f[1], f[2], f[3]);
    EXPECT_TRUE(f[0]);
    EXPECT_FALSE(f[1]);
    EXPECT_FALSE(f[2]);
    EXPECT_TRUE(f[3]);

    int crc = 0;
    // The CRC joins the low four bits of the first byte, 0xB, with the second byte, 0xCD, giving
    // 0xBCD; the high four bits, 0110, supply the four flags.
    HDLCDecoder::splitEmsStatus(0x6B, 0xCD, f[0], f[1], f[2], f[3], crc);
    EXPECT_FALSE(f[0]);
    EXPECT_TRUE(f[1]);
    EXPECT_TRUE(f[2]);
    EXPECT_FALSE(f[3]);
    EXPECT_EQ(crc, 0xBCD);
}
