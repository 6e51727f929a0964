// Reads arbitrary bytes as an NMCS2 message in the serial and the IP form through every accessor,
// the data rules of each device kind and the reply-matching rule.
#include "comms/codec/Rs485Decoder.h"
#include "core/catalogue/ConfigurationManager.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A catalogue with one indicator type of each kind, so the data rules take every branch.
void loadCatalogue()
{
    // mkstemp rewrites the trailing XXXXXX in place to make a unique name, so it needs a writable
    // buffer, hence the non-const string and pattern.data().
    std::string pattern = (std::filesystem::temp_directory_path() / "quarnel_nmcs2_fuzz_XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    // Only the name is wanted: the descriptor is closed and the file is written again through a
    // stream.
    close(fd);
    {
        // The inner scope closes and flushes the stream before load reads the file.
        std::ofstream out(pattern, std::ios::binary | std::ios::trunc);
        out << "MatrixIndicator, EMI442, 1, yes, yes, no, no\n"
               "MatrixIndicator, EMI443, 2, yes, no, no, no\n"
               "IntelligentIndicator, EMI94xx, 3, yes, yes, 10\n"
               "AspectLanCombination, BLANK, 1, Blank, no, no\n"
               "AspectLanCombination, STOP, 2, Stop, no, yes\n";
    }
    // The file is removed whether or not it loaded; a failed load aborts rather than fuzz without
    // these types.
    const bool loaded = ConfigurationManager::getInstance()->load(pattern);
    std::remove(pattern.c_str());
    if (!loaded)
        std::abort();
}

// Aborts rather than asserts, so the check still runs with NDEBUG and the fuzzer records the input
// as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void exercise(const DataPacket &packet, bool ipMode)
{
    // Only the IP form is given a peer name; the serial form gets an empty one.
    const Rs485Decoder d(&packet, ipMode, ipMode ? "127.0.0.1:5000" : "");
    const int length = packet.getLength();

    const bool valid = d.isValid();
    const ControlField field = d.getControlField(true);
    // An invalid message must report CF_ILLEGAL when the field is asked for with true.
    check(valid || field == CF_ILLEGAL);
    // With false, the field must match what toControlField gives for the raw control byte, whether
    // or not the message is valid.
    check(d.getControlField(false) == toControlField(d.getControlByte()));
    check(valid == (d.hasValidLength() && d.isChecksumValid()));
    // Only the IP form has a payload, of every byte but the first: a 6-byte packet gives 5 bytes
    // in IP and none in serial, and a 1-byte packet gives none in either.
    check(d.getPayload().size() == (ipMode && length > 1 ? static_cast<size_t>(length - 1) : 0u));
    // Two hex digits per byte with one separator between bytes: a 4-byte packet gives 8 + 3 = 11 =
    // 3*4-1 characters.
    check(d.getHexText().size() == (length > 0 ? static_cast<size_t>(3 * length - 1) : 0u));
    check(!d.getControlFieldName().empty());
    check(int(d.isRequest()) + int(d.isReply()) + int(d.isBroadcast()) <= 1);
    (void)d.getAddress();
    (void)d.getChecksum();
    // A data rule may accept only a valid message, for each catalogue type and for one that is not
    // in the catalogue.
    for (const char *type : {"EMI442", "EMI443", "EMI94xx", "UNKNOWN"})
        check(!d.isDataValid(type) || valid);

    // Out-parameters are shared by all accessors below; a value left by one call is never checked
    // by the next.
    uint8_t a = 0, b = 0;
    bool f[10] = {};
    int bright = 0;
    uint16_t crc = 0;
    std::string bytes;
    DataPacket out;

    check(!d.getAcknowledgement(a, b) || field == CF_ACKNOWLEDGEMENT);
    // The IP acknowledgement copies all but the first byte, so 7 bytes give 6; when it is refused,
    // out must stay empty.
    if (d.getIpAcknowledgement(out))
        check(out.getLength() == length - 1);
    else
        check(out.getLength() == 0);
    (void)d.getDeviceModificationReply(a, b);
    (void)d.isDeviceModificationRequest();
    if (d.getFlasherSynchronisation(bright))
        check(bright == 0 || bright == 1);
    (void)d.getLuminance(f[0], bright, a);
    (void)d.getSetCommand(f[0], f[1], bright, a);
    (void)d.getLanternOverride(f[0]);
    (void)d.getSetAspectCode(a);
    (void)d.isStatusRequest();
    // The last field is a 5-bit value, at most 0x1F.
    if (d.getEmiStatusReply(f[0], f[1], f[2], f[3], f[4], bright, f[5], a))
        check(a <= 0x1F);
    // The CRC here is a 12-bit value, at most 0xFFF.
    if (d.getEmsStatusReply(f[0], f[1], f[2], f[3], crc))
        check(crc <= 0xFFF);
    (void)d.getCieDecodeModeStatus(a, bright, f[0], f[1]);
    (void)d.getCieNmcs1ModeStatus(a, f[0], f[1]);
    (void)d.getVmsMultiMessageStatusReply(f[0], f[1], f[2], f[3], crc);
    (void)d.getVmsSetStatusReply(a, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
    (void)d.getEmi94xxStatusReply(f[0], f[1], f[2], bright, f[3], f[4], f[5], f[6], a);
    (void)d.getTestCommand(f[0], f[1], a);
    (void)d.getTestCode(a);
    (void)d.getTestAspectCode(a);
    (void)d.isRequestTestResult();
    (void)d.getTestPassed(f[0]);
    (void)d.getEmsTestResult(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    // The EMI94xx test result must be readable exactly when the message is valid.
    check(d.getEmi94xxTestResult(a, f[0]) == valid);

    // Starting at -1 makes a call that never sets count fail the range check.
    int count = -1;
    uint8_t sacs[MessageDecoder::maxIpTestResults];
    bool passed[MessageDecoder::maxIpTestResults];
    const bool results = d.getIpTestResults(count, sacs, passed);
    check(count >= 0 && count <= MessageDecoder::maxIpTestResults);
    check(results || count == 0);

    (void)d.getMultiMessagePart(a, b);
    (void)d.getMultiMessageEnd(f[0], crc);
    // The multi-message text is the packet less three bytes, so 10 bytes give 7; on refusal it
    // stays empty.
    if (d.getIpMultiMessage(bytes, f[0], crc))
        check(bytes.size() == static_cast<size_t>(length - 3) && crc <= 0xFFF);
    else
        check(bytes.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A function-local static runs loadCatalogue once per process; the comma operator gives it a
    // value to hold.
    static const bool loaded = (loadCatalogue(), true);
    (void)loaded;

    // The input is cut to DataPacket::capacity.
    const int count = static_cast<int>(size < DataPacket::capacity ? size : DataPacket::capacity);
    const DataPacket packet(data, count);
    exercise(packet, false);
    exercise(packet, true);

    // The first byte splits the rest into a request and a reply.
    if (size > 1) {
        // split lies in 1..size. For example, with size 10 and data[0] 23, 23 % 10 = 3 and split
        // is 4, so the request is data[1..3] and the reply is data[4..9]. When data[0] % size is
        // size - 1, the reply is empty.
        const size_t split = 1 + data[0] % size;
        const size_t requestSize = split - 1 < DataPacket::capacity ? split - 1 : DataPacket::capacity;
        const size_t replySize = size - split < DataPacket::capacity ? size - split : DataPacket::capacity;
        const DataPacket request(data + 1, static_cast<int>(requestSize));
        const DataPacket reply(data + split, static_cast<int>(replySize));
        for (bool ipMode : {false, true}) {
            // A reply that isReplyTo accepts must also decode as a valid reply in the same form.
            if (Rs485Decoder::isReplyTo(request, reply, ipMode)) {
                const Rs485Decoder answer(&reply, ipMode);
                check(answer.isValid() && answer.isReply());
            }
        }
    }
    return 0;
}
