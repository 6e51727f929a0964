// Feeds arbitrary runs of serial frames, IP messages, HDLC messages and site data values to an LCC
// with two transponders and devices of every base kind. Whatever the links deliver, nothing may read
// or write outside a table or buffer, and every reader must answer afterwards.
//
// Input: records of [selector][length][bytes]; selector bits 0-1 choose serial frame, IP message,
// HDLC message or site data values, bit 2 the IP name or the site data operation.
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/SiteData.h"
#include "configuration/Transponder.h"
#include "core/base/DataPacket.h"
#include "core/log/LinkType.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *const names[] = {"10.0.0.5:4000", "224.0.0.12:10002"};

void readEverything(Transponder &tpr)
{
    std::string text;
    for (int link = -1; link <= 4; ++link) {
        tpr.getLinkRetriesExceededText(link, text);
        tpr.getLinkPollTransmitText(link, text);
        tpr.getLinkRetriesText(link, text);
    }
    tpr.getMainsText(text);
    tpr.getLineHoggingText(text);
    tpr.getSiteDataCrcText(text);
    tpr.getEngineerCodeText(text);
    (void)tpr.getLuminanceText();
    (void)tpr.getLuminanceLevelText();
    for (const char *name : names) {
        (void)tpr.getIpLuminanceText(name);
        (void)tpr.getIpFlasherSyncText(name);
    }
    bool valid = false;
    uint8_t data = 0;
    for (int code = 0; code < 256; code += 17) {
        tpr.isMessageValid(0x10, static_cast<uint8_t>(code), valid);
        tpr.getMessageData2(255, static_cast<uint8_t>(code), data);
    }
    std::vector<int32_t> words(SiteData::capacity);
    int count = 0;
    tpr.getSiteData(words, count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Devices outlive the site, as they do in the program.
    std::vector<std::unique_ptr<StaticSign>> configured;
    std::vector<std::unique_ptr<DynamicSign>> live;
    auto lcc = std::make_unique<LCC>(nullptr, 0);
    lcc->addTransponder(0, "UNKNOWN");
    lcc->addTransponder(5, SiteData());
    const std::shared_ptr<Transponder> tpr = lcc->getTransponder(0);
    configured.push_back(std::make_unique<StaticEMI>(tpr.get(), 0x10, "M1/1234A", 0, "EMI442", "1"));
    configured.push_back(std::make_unique<StaticEMS>(tpr.get(), 0x11, "M1/1234A", 1, "EMS", "1"));
    live.push_back(std::make_unique<DynamicEMI>(tpr.get(), 0x10));
    live.push_back(std::make_unique<DynamicEMS>(tpr.get(), 0x11));
    live.push_back(std::make_unique<DynamicVMSCIE>(tpr.get(), 0x12));
    live.push_back(std::make_unique<DynamicVMSMM>(tpr.get(), 0x13));
    live.push_back(std::make_unique<DynamicVMSSET>(tpr.get(), 0x14));
    live.push_back(std::make_unique<DynamicEMS>(tpr.get(), names[0], true));
    for (const auto &sign : configured)
        tpr->addStaticSign(sign.get());
    for (const auto &sign : live) {
        if (sign->getAddress() != 0)
            tpr->addDynamicSign(sign.get());
        else
            tpr->addDynamicSignByName(sign.get());
    }

    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t length = data[at + 1];
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        const uint8_t *bytes = data + at;
        switch (selector & 0x03) {
        case 0: {
            const DataPacket packet(bytes, static_cast<int>(take));
            tpr->processRs485Message(&packet, ltRS485, DateTimestamp());
            break;
        }
        case 1: {
            const DataPacket packet(bytes, static_cast<int>(take));
            tpr->processIpMessage(names[(selector >> 2) & 1], &packet, ltIP, DateTimestamp());
            break;
        }
        case 2:
            lcc->processHDLCMessage(ByteSequence(bytes, bytes + take), ltRS232HDLC, DateTimestamp());
            break;
        default:
            for (size_t i = 0; i + 1 < take; i += 2) {
                if (selector & 0x04)
                    tpr->setSiteDataWord(bytes[i] * 100 + bytes[i + 1], bytes[i + 1]);
                else
                    tpr->addBlockMessageValue(bytes[i + 1], bytes[i]);
            }
            break;
        }
        at += take;
    }
    readEverything(*tpr);
    tpr->reset();
    readEverything(*tpr);
    tpr->clear();
    lcc.reset();
    return 0;
}
