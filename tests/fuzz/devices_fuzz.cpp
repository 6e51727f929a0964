// Feeds arbitrary runs of messages to every live device kind: serial frames, IP messages and HDLC
// entries in any order. Whatever a peer sends, no handler may read or write outside a message or
// a table, and every accessor must answer afterwards.
//
// Input: byte 0 chooses the kind; then records of [selector][length][bytes]: selector bit 0 chooses
// serial or IP, bits 1-2 an HDLC entry instead (fault report, device modification, set result, test
// result, taking the next two bytes).
#include "comms/DataPacket.h"
#include "configuration/FaultReport.h"
#include "configuration/Transponder.h"
#include "core/ConfigurationManager.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "devices/StaticVMSMM.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr const char *NAME = "10.0.0.5:4000";

std::unique_ptr<DynamicSign> makeDevice(uint8_t kind)
{
    const bool byName = (kind & 0x08) != 0;
    switch (kind % 5) {
    case 0:
        return byName ? std::make_unique<DynamicEMI>(nullptr, NAME, true)
                      : std::make_unique<DynamicEMI>(nullptr, 0x11);
    case 1:
        return byName ? std::make_unique<DynamicEMS>(nullptr, NAME, true)
                      : std::make_unique<DynamicEMS>(nullptr, 0x11);
    case 2: {
        auto device = std::make_unique<DynamicVMSCIE>(nullptr, 0x11);
        device->setCieMode((kind >> 4) % 4);
        return device;
    }
    case 3:
        return byName ? std::make_unique<DynamicVMSMM>(nullptr, NAME, true)
                      : std::make_unique<DynamicVMSMM>(nullptr, 0x11);
    default:
        return byName ? std::make_unique<DynamicVMSSET>(nullptr, NAME, true)
                      : std::make_unique<DynamicVMSSET>(nullptr, 0x11);
    }
}

void readEverything(DynamicSign &device)
{
    std::string a;
    std::string b;
    if (auto *emi = dynamic_cast<DynamicEMI *>(&device)) {
        (void)emi->getSetAspectText();
        (void)emi->getStatusAspectText();
        (void)emi->isAspectNotAsSet();
        (void)emi->getAspectSetResult(1, emi->getSetAspect());
        (void)emi->getDeviceModificationText(a, b);
        (void)emi->getSetResultSacText(a);
    } else if (auto *ems = dynamic_cast<DynamicEMS *>(&device)) {
        (void)ems->getCalculatedCrcText();
        (void)ems->hasMultiMessageCrcError();
        (void)ems->getTestResult(ems->getTestStageName());
        (void)ems->getCrcText(a);
        (void)ems->getTestFailuresText();
    } else if (auto *vms = dynamic_cast<DynamicVMS *>(&device)) {
        for (int face = 0; face < 64; ++face)
            (void)vms->getFaceResult(DynamicVMS::faceText(face));
        (void)vms->getMnemonic();
    }
    (void)device.isConnected();
    (void)device.isResponding();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::unique_ptr<DynamicSign> device = makeDevice(data[0]);
    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t length = data[at + 1] * 4u + (selector >> 3);
        at += 2;
        const size_t available = size - at;
        const size_t take = length < available ? length : available;
        const uint8_t first = take > 0 ? data[at] : 0;
        const uint8_t second = take > 1 ? data[at + 1] : 0;
        switch ((selector >> 1) & 0x03) {
        case 0: {
            const int count = take > DataPacket::capacity ? DataPacket::capacity : static_cast<int>(take);
            const DataPacket packet(data + at, count);
            if (selector & 0x01)
                device->processIpMessage(NAME, &packet, ltIP, DateTimestamp());
            else
                device->processRs485Message(&packet, ltRS485, DateTimestamp());
            break;
        }
        case 1:
            device->processFaultReport(FaultReport(3, 0x11, first, second, selector & 0x01));
            break;
        case 2:
            device->setDeviceModification(first, second);
            break;
        default:
            if (selector & 0x01)
                device->setSetResult(first, second);
            else
                device->setTestResult(first, second);
            break;
        }
        at += take;
    }
    readEverything(*device);
    if (auto *emi = dynamic_cast<DynamicEMI *>(device.get()))
        emi->reset();
    else if (auto *ems = dynamic_cast<DynamicEMS *>(device.get()))
        ems->reset();
    readEverything(*device);
    return 0;
}
