// Feeds arbitrary runs of messages to every live device kind: serial frames, IP messages and HDLC
// entries in any order. Whatever a peer sends, no handler may read or write outside a message or
// a table, and every accessor must answer afterwards.
//
// Input: byte 0 chooses the kind; then records of [selector][length][bytes]: selector bit 0 chooses
// serial or IP, bits 1-2 an HDLC entry instead (fault report, device modification, set result, test
// result, taking the next two bytes).
#include "core/base/DataPacket.h"
#include "devices/FaultReport.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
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
constexpr uint8_t EMI_ADDRESS = 0x11;
constexpr uint8_t EMS_ADDRESS = 0x12;
constexpr uint8_t VMS_ADDRESS = 0x13;

// A catalogue with aspects, drive codes and a three-line sign, and a transponder holding the static
// descriptions, so that the devices build their tables as in use.
Transponder *site()
{
    static Transponder *transponder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarnel_devices_fuzz_XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        {
            std::ofstream out(pattern, std::ios::binary | std::ios::trunc);
            out << "MatrixIndicator, EMI442, 1, yes, yes, no, no\n"
                   "Aspect, OFF, 1, off.bmp\nAspect, REDX, 2, redx.bmp\nAspect, STOP, 3, stop.bmp\n"
                   "Aspect, HSD, 4, hsd.bmp\nAspect, 50, 62, 50.bmp\nAspect, FAR, 0, far.bmp\n"
                   "AspectDriveCode, EMI442, OFF, 0, no, no\nAspectDriveCode, EMI442, REDX, 1, no, no\n"
                   "AspectDriveCode, EMI442, HSD, 9, no, no\nAspectDriveCode, EMI442, 50, 5, no, no\n"
                   "AspectDriveCode, EMI442, FAR, 31, no, no\n"
                   "MessageSign, EMS3x18, 2, 3, 18, no, no, 4, no, no\n";
        }
        const bool loaded = ConfigurationManager::getInstance()->load(pattern);
        std::remove(pattern.c_str());
        if (!loaded)
            std::abort();
        auto *made = new Transponder(nullptr, 0, "UNKNOWN");
        made->addStaticSign(new StaticEMI(made, EMI_ADDRESS, "", 0, "EMI442", ""));
        made->addStaticSign(new StaticEMS(made, EMS_ADDRESS, "", 1, "EMS3x18", ""));
        made->addStaticSign(new StaticVMSMM(made, VMS_ADDRESS, "", 5, "VMSMM", ""));
        made->addStaticSignByName(new StaticEMI(made, "", 0, "EMI442", "", NAME));
        return made;
    }();
    return transponder;
}

std::unique_ptr<DynamicSign> makeDevice(uint8_t kind)
{
    Transponder *transponder = site();
    const bool byName = (kind & 0x08) != 0;
    switch (kind % 5) {
    case 0:
        return byName ? std::make_unique<DynamicEMI>(transponder, NAME, true)
                      : std::make_unique<DynamicEMI>(transponder, EMI_ADDRESS);
    case 1:
        return byName ? std::make_unique<DynamicEMS>(transponder, NAME, true)
                      : std::make_unique<DynamicEMS>(transponder, EMS_ADDRESS);
    case 2: {
        auto device = std::make_unique<DynamicVMSCIE>(transponder, VMS_ADDRESS);
        device->setCieMode((kind >> 4) % 4);
        return device;
    }
    case 3:
        return byName ? std::make_unique<DynamicVMSMM>(transponder, NAME, true)
                      : std::make_unique<DynamicVMSMM>(transponder, VMS_ADDRESS);
    default:
        return byName ? std::make_unique<DynamicVMSSET>(transponder, NAME, true)
                      : std::make_unique<DynamicVMSSET>(transponder, VMS_ADDRESS);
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
