// Every operation of the HDLC message decoder on arbitrary bytes: nothing may read past the
// message or write past the arrays its callers supply, and the counts stay within their bounds.
#include "comms/codec/HDLCDecoder.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting makes libFuzzer report the input as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every getter below reads from this one decoder over all size bytes.
    const HDLCDecoder decoder(ByteSequence(data, data + size));
    const int length = static_cast<int>(size);

    decoder.getDestinationAddress();
    decoder.getLccAddress();
    // The CI is either CI_ILLEGAL or byte 2 of the input, which needs at least three bytes.
    check(decoder.getCI() == CI_ILLEGAL || (size >= 3 && decoder.getCI() == data[2]));
    decoder.getCIName();
    for (bool transmitted : {false, true}) {
        decoder.isCommand(transmitted);
        decoder.isResponse(transmitted);
    }
    decoder.isBroadcast();

    // Shared scratch outputs; their values are only checked where a check follows.
    int v[16] = {};
    decoder.getUpdateTime(v[0], v[1], v[2]);
    decoder.getStationStatus(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                             v[13], v[14]);

    // Static arrays sized exactly to the documented maxima, so a count beyond them would write
    // outside and be caught.
    static std::array<int, HDLCDecoder::maxFaultEntries> f1, f2, f3, f4, f5;
    int count = 0;
    if (decoder.getFaultReport(count, f1.data(), f2.data(), f3.data(), f4.data(), f5.data()))
        check(count >= 0 && count <= HDLCDecoder::maxFaultEntries);

    // The text renderer's room: 53 data bytes after the detail byte.
    std::array<int, 54> detail{};
    // In, the room in detail after the detail byte; out, the data bytes filled. It may not exceed
    // that room, nor length - 10; for example, a 30-byte message may give at most 20.
    int maxData = 53;
    decoder.getMessageReject(v[0], v[1], v[2], v[3], v[4], v[5], detail.data(), maxData);
    check(maxData <= 53 && maxData <= length - 10);

    static std::array<int, HDLCDecoder::maxEntries> a, b, c;
    // Shared by every entry getter below, all of which write into the maxEntries-sized arrays.
    auto inRange = [&count] { return count >= 0 && count <= HDLCDecoder::maxEntries; };
    if (decoder.getDeviceSoftwareRequest(count, a.data()))
        check(inRange());
    if (decoder.getDeviceSoftwareReply(count, a.data(), b.data(), c.data()))
        check(inRange());
    if (decoder.getTestDevices(count, a.data(), b.data()))
        check(inRange());
    if (decoder.getTestResults(count, a.data(), b.data(), c.data()))
        check(inRange());
    if (decoder.getSetDevices(count, a.data(), b.data()))
        check(inRange());
    if (decoder.getRequestDeviceStatusData(count, a.data()))
        check(inRange());
    if (decoder.getDeviceStatusData(count, a.data(), b.data(), c.data()))
        check(inRange());

    static std::array<uint8_t, HDLCDecoder::maxSiteDataBytes> siteData;
    // The count may not exceed maxSiteDataBytes, and v[0] must fit in 16 bits.
    if (decoder.getSiteData(siteData.data(), count, v[0]))
        check(count >= 0 && count <= HDLCDecoder::maxSiteDataBytes && v[0] >= 0 && v[0] <= 0xFFFF);
    static std::array<uint8_t, HDLCDecoder::maxDeviceDataBytes> deviceData;
    v[1] = 0;
    if (decoder.getDeviceData(deviceData.data(), count, v[0], v[1]))
        check(count >= 0 && count <= HDLCDecoder::maxDeviceDataBytes && v[1] >= 0 && v[1] <= 0xFFF);

    // The size check guards data[0] and data[size - 1]; these static lookups name any byte value.
    if (size > 0) {
        HDLCDecoder::getSubsystemName(data[0]);
        HDLCDecoder::getFaultTypeName(data[0]);
        HDLCDecoder::getFaultDataText(data[size - 1], (data[0] & 1) != 0, (data[0] & 2) != 0);
    }
    return 0;
}
