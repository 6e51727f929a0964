// Decoding and detail texts of logged traffic: for a mixed stream of serial frames, IP messages
// and HDLC messages of every device family, the cost per frame of what a log line needs (control
// field or CI, its name, the data checks) and of the detail text as well. Items are frames.
#include "comms/codec/HDLCDecoder.h"
#include "comms/codec/Nmcs2TextDecoder.h"
#include "comms/codec/Rs485Decoder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Chooses the decoder for a frame: HDLC frames go to HDLCDecoder, while serial and IP frames both
// go to Rs485Decoder, with Ip only switching it to IP addressing.
enum class Form { Serial, Ip, Hdlc };

// One logged frame and the catalogue context the decoders need to read it.
struct Frame {
    Form form;
    std::vector<uint8_t> bytes;
    // Only serial and IP frames use this; the HDLC path never reads it, so HDLC entries leave it
    // empty.
    std::string signType;
    // Zero means the frame has no indicator; any other value makes the IP detail text name
    // indicatorIp as the sender.
    uint8_t indicatorAddress = 0;
    // While this stays "UNKNOWN", the data check in decodeNmcs2 uses signType instead.
    std::string indicatorMnemonic = "UNKNOWN";
};

// Builds a five-byte serial frame whose last byte is the XOR of the other four.
std::vector<uint8_t> serialFrame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    // For example, (5, 0x20, 0, 0x25) gives 5 ^ 0x20 = 0x25, then 0x25 ^ 0 = 0x25, then 0x25 ^
    // 0x25 = 0, so the check byte is 0.
    return {address, control, data1, data2, static_cast<uint8_t>(address ^ control ^ data1 ^ data2)};
}

// Only IP frames pass this to Rs485Decoder; serial frames get an empty address.
const char *const deviceIp = "127.0.0.1:5000";
const char *const indicatorIp = "127.0.0.1:5001";

// Types of the shipped catalogue; the last serial frames are of a device the catalogue does not
// know, which shows every reading.
std::vector<Frame> mixedStream()
{
    // There are 38 frames in all: 25 serial, 6 IP and 7 HDLC.
    std::vector<Frame> frames = {
        {Form::Serial, serialFrame(5, 0x20, 0, 0x25), "EMI442"},
        {Form::Serial, serialFrame(5, 0x21, 0xFF, 0xDA), "EMI442"},
        {Form::Serial, serialFrame(5, 0x22, 0, 0), "EMI442"},
        {Form::Serial, serialFrame(5, 0x23, 0, 0x25), "EMI442"},
        {Form::Serial, serialFrame(5, 0x24, 0, 0x45), "EMI443"},
        {Form::Serial, serialFrame(5, 0x26, 0, 0), "EMI443"},
        {Form::Serial, serialFrame(6, 0x2B, 'S', 'L'), "EMS3x16"},
        {Form::Serial, serialFrame(6, 0x2B, 'O', 'W'), "EMS3x16"},
        {Form::Serial, serialFrame(6, 0x2C, 0x85, 0x3A), "EMS3x16"},
        {Form::Serial, serialFrame(6, 0x23, 0x80, 0x3A), "EMS3x16"},
        {Form::Serial, serialFrame(6, 0x26, 0x81, 0), "EMS3x16"},
        {Form::Serial, serialFrame(7, 0x23, 0x83, 0x85), "TR2095"},
        {Form::Serial, serialFrame(8, 0x23, 0x20, 0x12), "VMS_MM"},
        {Form::Serial, serialFrame(9, 0x23, 0x83, 0x0C), "VMS_CIE"},
        {Form::Serial, serialFrame(10, 0x23, 0x09, 3), "EMI94xx"},
        {Form::Serial, serialFrame(10, 0x26, 3, 0), "EMI94xx"},
        {Form::Serial, serialFrame(11, 0x23, 0, 0x25), "MS3_2x16", 12, "EMI442"},
        {Form::Serial, serialFrame(12, 0x23, 0, 0x25), "MS3_2x16", 12, "EMI442"},
        {Form::Serial, serialFrame(13, 0x20, 0, 2), "MS4_2", 13, "EMI94xx"},
        {Form::Serial, serialFrame(255, 0x27, 1, 0), "UNKNOWN"},
        {Form::Serial, serialFrame(255, 0x2A, 0xFF, 7), "UNKNOWN"},
        {Form::Serial, serialFrame(5, 0x31, 0x41, 0x09), "EMI442"},
        {Form::Serial, {5, 0x20, 0, 0x25, 0x99}, "EMI442"},
        {Form::Serial, serialFrame(14, 0x23, 0, 0x24), "UNKNOWN"},
        {Form::Serial, serialFrame(14, 0x24, 0, 0x05), "UNKNOWN"},
        {Form::Ip, {0x20, 0, 0x25}, "EMI442"},
        {Form::Ip, {0x23, 0x80, 0x3A}, "EMS2x12"},
        {Form::Ip, {0x2C, 'S', 'L', 'O', 'W', 0x85, 0x3A}, "EMS2x12"},
        {Form::Ip, {0x26, 0, 0, 3, 1, 4, 0}, "EMI94xx"},
        {Form::Ip, {0x23, 0, 0x25}, "MS4_4", 0, "EMI445"},
        {Form::Ip, {0x21, 0xDF, 0xDA}, "EMI442"},
        {Form::Hdlc, {255, 1, 0x10, 12, 30, 45}, ""},
        {Form::Hdlc, {5, 1, 0x1D, 3, 0x12, 3, 7, 0xFF, 64, 0x20, 12, 2, 0}, ""},
        {Form::Hdlc,
         {5, 1, 0x21, 0xAB, 0xCD, 0x8F, 0, 0x7F, 0, 1,    0,    2, 0, 3,    0,
          4, 0, 5,    0,    6,    0,    7, 0,    8, 0x21, 0x33, 0, 0, 0x12, 0x34},
         ""},
        {Form::Hdlc, {5, 1, 0x46, 0x10, 0x09, 3, 0x11, 0x80, 0x3A}, ""},
        {Form::Hdlc, {5, 1, 0x3F, 5, 1, 0, 3, 0x40, 0x20, 0x11, 0x41, 0x42}, ""},
        {Form::Hdlc, {5, 1, 0x4A, 0x21, 'S', 'L', 'O', 'W', 0x85, 0x3A}, ""},
        {Form::Hdlc, {5, 1, 0x43, 255}, ""},
    };
    return frames;
}

// Destroys the singleton first, so each benchmark starts from a freshly loaded shipped catalogue
// and not from one left by an earlier run.
bool loadCatalogue(benchmark::State &state)
{
    ConfigurationManager::destroyInstance();
    return require(state,
                   ConfigurationManager::getInstance()->load(std::string(QUARNEL_BIN_DIR) + "/quarnel.csv"),
                   "the shipped catalogue did not load");
}

// What the log line needs of an HDLC message; with full set, also every field of its kind.
int decodeHdlc(const Frame &frame, bool full)
{
    // Built inside the timed loop, so the cost of parsing each message is counted for every frame.
    const HDLCDecoder decoder(frame.bytes);
    // The bools add as 0 or 1; everything is summed so that the work feeds the value run hands to
    // DoNotOptimize.
    int sum = decoder.getCI() + static_cast<int>(decoder.getCIName().size()) + decoder.isCommand(false) +
              decoder.isResponse(false) + decoder.isBroadcast();
    if (!full)
        return sum;
    // Static, so these output buffers are not allocated on every call; they are sized by the
    // decoder's own limits.
    static std::array<int, HDLCDecoder::maxEntries> a, b, c;
    static std::array<int, HDLCDecoder::maxFaultEntries> f1, f2, f3, f4, f5;
    static std::array<int, 54> detail;
    static std::array<uint8_t, HDLCDecoder::maxDeviceDataBytes> data;
    // Zeroed, so that the CIs with no case, and those that fill fewer fields, still give defined
    // values to v[0] + v[1] at the end.
    int v[15] = {};
    int count = 0, maxData = 53;
    switch (decoder.getCI()) {
    case CI_UPDATE_TIME:
        decoder.getUpdateTime(v[0], v[1], v[2]);
        break;
    case CI_FAULT_REPORT:
        decoder.getFaultReport(count, f1.data(), f2.data(), f3.data(), f4.data(), f5.data());
        // count comes from getFaultReport, so only the entries it filled are looked up, and the
        // length of each text is added.
        for (int i = 0; i < count; ++i)
            sum += static_cast<int>(HDLCDecoder::getSubsystemName(f1[i]).size() +
                                    HDLCDecoder::getFaultTypeName(f3[i]).size() +
                                    HDLCDecoder::getFaultDataText(f4[i], f3[i] == 12, false).size());
        break;
    case CI_STATION_STATUS_DATA:
        decoder.getStationStatus(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                 v[12], v[13], v[14]);
        break;
    case CI_DEVICE_STATUS_DATA:
        decoder.getDeviceStatusData(count, a.data(), b.data(), c.data());
        break;
    case CI_MESSAGE_REJECT:
        decoder.getMessageReject(v[0], v[1], v[2], v[3], v[4], v[5], detail.data(), maxData);
        break;
    case CI_DEVICE_DATA:
        decoder.getDeviceData(data.data(), count, v[0], v[1]);
        break;
    case CI_REQUEST_DEVICE_STATUS_DATA:
        decoder.getRequestDeviceStatusData(count, a.data());
        break;
    default:
        break;
    }
    // Adds count and the first two fields whatever the CI, so every case's output reaches the sum.
    return sum + count + v[0] + v[1];
}

int decodeNmcs2(const Frame &frame, const DataPacket &packet, bool withText)
{
    const bool ip = frame.form == Form::Ip;
    // The decoder is built on the packet that run prepared, so only decoding, not packet
    // construction, falls inside the timing.
    const Rs485Decoder decoder(&packet, ip, ip ? deviceIp : "");
    // The data check is given the indicator's mnemonic when the frame has one, and the sign type
    // otherwise.
    int sum =
        decoder.getControlField(true) + static_cast<int>(decoder.getControlFieldName().size()) +
        decoder.isDataValid(frame.indicatorMnemonic != "UNKNOWN" ? frame.indicatorMnemonic : frame.signType);
    if (!withText)
        return sum;
    const Nmcs2TextDecoder text(&decoder);
    // For IP, the sender is indicatorIp when the frame has an indicator address and deviceIp
    // otherwise; serial frames are described by their sign type and indicator.
    const std::string detail =
        ip ? text.describeIp(frame.indicatorAddress ? indicatorIp : deviceIp, frame.signType, indicatorIp,
                             frame.indicatorMnemonic, false)
           : text.describe(frame.signType, frame.indicatorAddress, frame.indicatorMnemonic, false);
    // Only the length of the text is added, which is enough to keep its construction from being
    // optimized away.
    return sum + static_cast<int>(detail.size());
}

void run(benchmark::State &state, const std::vector<Frame> &frames, bool withText)
{
    // Built once before timing; packets[i] belongs to frames[i], which the loop below relies on.
    std::vector<DataPacket> packets;
    for (const Frame &frame : frames)
        packets.emplace_back(frame.bytes.data(), static_cast<int>(frame.bytes.size()));
    for (auto _ : state) {
        int sum = 0;
        // Each iteration decodes the whole stream once, in order.
        for (size_t i = 0; i < frames.size(); ++i)
            sum += frames[i].form == Form::Hdlc ? decodeHdlc(frames[i], withText)
                                                : decodeNmcs2(frames[i], packets[i], withText);
        benchmark::DoNotOptimize(sum);
    }
    // Counting frames rather than iterations makes the rate per frame: 1000 iterations of the
    // 38-frame mixed stream report 38,000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frames.size()));
}

void BM_DecodeMixedStream(benchmark::State &state)
{
    // If the load fails, require has already marked the state and the decoding is skipped; the
    // singleton is destroyed either way.
    if (loadCatalogue(state))
        run(state, mixedStream(), false);
    ConfigurationManager::destroyInstance();
    state.SetLabel("goal: at least 1,000,000 decodes a second");
}

// HDLC messages have no text renderer of their own here; they are decoded field by field, as the
// renderer would read them.
void BM_DecodeAndTextMixedStream(benchmark::State &state)
{
    if (loadCatalogue(state))
        run(state, mixedStream(), true);
    ConfigurationManager::destroyInstance();
    state.SetLabel("goal: at least 100,000 texts a second");
}

// The dearest case: a device the catalogue does not know, whose Status Reply shows six readings.
void BM_DecodeAndTextUncatalogued(benchmark::State &state)
{
    // With a stream of one frame, items processed equal iterations.
    if (loadCatalogue(state))
        run(state, {{Form::Serial, serialFrame(14, 0x23, 0, 0x24), "UNKNOWN"}}, true);
    ConfigurationManager::destroyInstance();
    state.SetLabel("goal: at least 100,000 texts a second");
}

} // namespace

// No unit is given, so these three report in the library's default of nanoseconds.
BENCHMARK(BM_DecodeMixedStream);
BENCHMARK(BM_DecodeAndTextMixedStream);
BENCHMARK(BM_DecodeAndTextUncatalogued);
