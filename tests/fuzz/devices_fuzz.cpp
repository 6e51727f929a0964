// Feeds arbitrary runs of messages to every live device kind: serial frames, IP messages and HDLC
// entries in any order. Whatever a peer sends, no handler may read or write outside a message or
// a table, and every accessor must answer afterwards.
//
// Input: byte 0 chooses the kind (bit 7 clear: EMI, EMS, VMS CIE, MM, SET by the rest modulo 5;
// bit 7 set: MS3 Normal, MS3 Int, MS4 Normal, MS4 Int, EMI94xx; bit 3 by name); then records of
// [selector][length][bytes]: selector bit 0 chooses serial or IP, bits 1-2 an HDLC entry instead (fault
// report, device modification, set result, test result, taking the next two bytes).
#include "configuration/Transponder.h"
#include "core/base/DataPacket.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/FaultReport.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticMS4Normal.h"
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
#include <type_traits>

namespace {

// The name every by-name device in the run uses and the name every IP message arrives under;
// site() registers an EMI description by this name, and by-name devices made in makeDevice and
// makeLaterKind pass it.
constexpr const char *NAME = "10.0.0.5:4000";
// Serial addresses of the single-part kinds; VMS CIE, MM and SET all share VMS_ADDRESS, which
// site() describes with one StaticVMSMM.
constexpr uint8_t EMI_ADDRESS = 0x11;
constexpr uint8_t EMS_ADDRESS = 0x12;
constexpr uint8_t VMS_ADDRESS = 0x13;
// Each two-part sign at its own address with its EMI part at the next.
constexpr uint8_t MS3_NORMAL_ADDRESS = 0x20;
constexpr uint8_t MS3_INT_ADDRESS = 0x22;
constexpr uint8_t MS4_NORMAL_ADDRESS = 0x24;
constexpr uint8_t MS4_INT_ADDRESS = 0x26;
// Placed after the last two-part pair, so it takes neither of MS4 Int's two addresses.
constexpr uint8_t EMI94XX_ADDRESS = 0x28;
// The own name of a two-part sign over IP; its EMI part stands under NAME.
constexpr const char *SIGN_NAME = "10.0.0.6:4000";

// A two-part sign registered at both addresses.
template <class Static> void addTwoPart(Transponder *transponder, Static *sign, const char *emiMnemonic)
{
    // The EMI part's mnemonic picks its catalogue entry: the calls in site() give the Normal kinds
    // EMI442 and the Int kinds EMI94xx.
    sign->setEmiMnemonic(emiMnemonic);
    transponder->addStaticSign(sign);
    // The same description is registered a second time at its EMI address, so frames for either
    // part find it; getEmiAddress's result is narrowed to the one-byte serial address.
    transponder->addStaticSignAt(sign, static_cast<uint8_t>(sign->getEmiAddress()));
}

// A catalogue with aspects, drive codes and a three-line sign, and a transponder holding the static
// descriptions, so that the devices build their tables as in use.
Transponder *site()
{
    // Built once per process in a function-local static and never freed, so every input reuses one
    // catalogue and one set of static descriptions; only the dynamic device is made anew per
    // input.
    static Transponder *transponder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarnel_devices_fuzz_XXXXXX").string();
        // mkstemp fills in the XXXXXX in place and creates the file; only the name is needed, so
        // the descriptor is closed at once and the file is reopened by name below.
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        {
            // Scoped so the stream closes and flushes the catalogue text before the configuration
            // manager reads the file.
            std::ofstream out(pattern, std::ios::binary | std::ios::trunc);
            out << "MatrixIndicator, EMI442, 1, yes, yes, no, no\n"
                   "Aspect, OFF, 1, off.bmp\nAspect, REDX, 2, redx.bmp\nAspect, STOP, 3, stop.bmp\n"
                   "Aspect, HSD, 4, hsd.bmp\nAspect, 50, 62, 50.bmp\nAspect, FAR, 0, far.bmp\n"
                   "AspectDriveCode, EMI442, OFF, 0, no, no\nAspectDriveCode, EMI442, REDX, 1, no, no\n"
                   "AspectDriveCode, EMI442, HSD, 9, no, no\nAspectDriveCode, EMI442, 50, 5, no, no\n"
                   "AspectDriveCode, EMI442, FAR, 31, no, no\n"
                   "MessageSign, EMS3x18, 2, 3, 18, no, no, 4, no, no\n"
                   "MS3, MS3_2x16, 3, 2, 16, 16, 3, no\nMS4, MS4_2, 4, 0, 0, no, no, 2, no, no, 3\n"
                   "IntelligentIndicator, EMI94xx, 5, no, no, 4\n"
                   "AspectLanCombination, BLANK, 1, Off, no, no\nAspectLanCombination, REEND, 3, End, no, "
                   "no\n"
                   "AspectLanCombination, WIDE, 300, Wide, yes, yes\n";
        }
        // The file is removed whether or not loading succeeded; a failed load aborts rather than
        // letting every input run against an empty catalogue.
        const bool loaded = ConfigurationManager::getInstance()->load(pattern);
        std::remove(pattern.c_str());
        if (!loaded)
            std::abort();
        // Descriptions follow the kinds: EMI, EMS and one VMS entry shared by CIE, MM and SET,
        // then a by-name EMI under NAME, the four two-part signs and the EMI94xx.
        auto *made = new Transponder(0, "UNKNOWN");
        made->addStaticSign(new StaticEMI(made, EMI_ADDRESS, "", 0, "EMI442", ""));
        made->addStaticSign(new StaticEMS(made, EMS_ADDRESS, "", 1, "EMS3x18", ""));
        made->addStaticSign(new StaticVMSMM(made, VMS_ADDRESS, "", 5, "VMSMM", ""));
        made->addStaticSignByName(new StaticEMI(made, "", 0, "EMI442", "", NAME));
        addTwoPart(made, new StaticMS3Normal(made, MS3_NORMAL_ADDRESS, "", 2, "MS3_2x16", ""), "EMI442");
        addTwoPart(made, new StaticMS3Int(made, MS3_INT_ADDRESS, "", 2, "MS3_2x16", ""), "EMI94xx");
        addTwoPart(made, new StaticMS4Normal(made, MS4_NORMAL_ADDRESS, "", 3, "MS4_2", ""), "EMI442");
        addTwoPart(made, new StaticMS4Int(made, MS4_INT_ADDRESS, "", 3, "MS4_2", ""), "EMI94xx");
        made->addStaticSign(new StaticEMI94xx(made, EMI94XX_ADDRESS, "", 6, "EMI94xx", ""));
        return made;
    }();
    return transponder;
}

// By address, the device finds its description in site()'s transponder. By name, it gets a
// transponder built once per Static type: ipSite is a static local in a template, so each of the
// four instantiations has its own.
template <class Device, class Static>
std::unique_ptr<DynamicSign> makeTwoPart(Transponder *transponder, uint8_t address, bool byName)
{
    if (!byName)
        return std::make_unique<Device>(transponder, address);
    // Over IP the messages come under NAME, the EMI part's name, so that the peer's data reaches
    // the indicator; the sign stands in a transponder of its own to leave NAME's EMI alone.
    static Transponder *ipSite = [] {
        auto *made = new Transponder(0, "UNKNOWN");
        auto *sign = new Static(made, "", 2, "MS3_2x16", "", SIGN_NAME);
        // Decided at compile time from the Static type, matching addTwoPart's choices in site():
        // the Int kinds take EMI94xx, the Normal kinds EMI442.
        constexpr bool integrated =
            std::is_base_of_v<StaticMS3Int, Static> || std::is_base_of_v<StaticMS4Int, Static>;
        sign->setEmiMnemonic(integrated ? "EMI94xx" : "EMI442");
        sign->setEmiName(NAME);
        made->addStaticSignByName(sign);
        // Registered both under its own SIGN_NAME and under its EMI name NAME, so messages under
        // either name resolve to this sign.
        made->addStaticSignByEmiName(sign, NAME);
        return made;
    }();
    return std::make_unique<Device>(ipSite, SIGN_NAME, true);
}

// Handles kinds with bit 7 set; (kind & 0x7F) % 5 picks the type. For example, 0x83 gives 3 % 5 =
// 3, MS4 Int by address, while 0x8B has bit 3 set and 0x0B % 5 = 1, MS3 Int by name.
std::unique_ptr<DynamicSign> makeLaterKind(uint8_t kind)
{
    Transponder *transponder = site();
    // Bit 3 also enters the modulo below, so setting it shifts the type by 8 % 5 = 3 places; the
    // same type is reached by name and by address through different bytes.
    const bool byName = (kind & 0x08) != 0;
    switch ((kind & 0x7F) % 5) {
    case 0:
        return makeTwoPart<DynamicMS3Normal, StaticMS3Normal>(transponder, MS3_NORMAL_ADDRESS, byName);
    case 1:
        return makeTwoPart<DynamicMS3Int, StaticMS3Int>(transponder, MS3_INT_ADDRESS, byName);
    case 2:
        return makeTwoPart<DynamicMS4Normal, StaticMS4Normal>(transponder, MS4_NORMAL_ADDRESS, byName);
    case 3:
        return makeTwoPart<DynamicMS4Int, StaticMS4Int>(transponder, MS4_INT_ADDRESS, byName);
    default:
        return byName ? std::make_unique<DynamicEMI94xx>(transponder, NAME, true)
                      : std::make_unique<DynamicEMI94xx>(transponder, EMI94XX_ADDRESS);
    }
}

// Handles kinds with bit 7 clear. For example, 0x0A gives 10 % 5 = 0 with bit 3 set, a DynamicEMI
// by name; 0x02 gives VMS CIE.
std::unique_ptr<DynamicSign> makeDevice(uint8_t kind)
{
    if (kind & 0x80)
        return makeLaterKind(kind);
    Transponder *transponder = site();
    const bool byName = (kind & 0x08) != 0;
    switch (kind % 5) {
    case 0:
        return byName ? std::make_unique<DynamicEMI>(transponder, NAME, true)
                      : std::make_unique<DynamicEMI>(transponder, EMI_ADDRESS);
    case 1:
        return byName ? std::make_unique<DynamicEMS>(transponder, NAME, true)
                      : std::make_unique<DynamicEMS>(transponder, EMS_ADDRESS);
    // VMS CIE is only ever made by address, so bit 3 is read but has no effect for it.
    case 2: {
        auto device = std::make_unique<DynamicVMSCIE>(transponder, VMS_ADDRESS);
        // kind is below 0x80 here, so kind >> 4 ranges from 0 to 7 and % 4 gives modes 0 to 3; for
        // example, 0x16 gives 22 % 5 = 2 (CIE) and mode 1.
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

// The results are discarded; each call need only stay within its tables. sac runs over all 256
// byte values, so the set and test result lookups are tried for every one-byte code, whatever the
// input stored.
template <class Indicator> void readIndicator(const Indicator &indicator)
{
    for (int sac = 0; sac < 256; ++sac) {
        (void)indicator.getAspectSetResult(sac);
        (void)indicator.getAspectTestResult(sac);
    }
    (void)indicator.getSetAspectText();
    (void)indicator.getStatusAspectText();
    (void)indicator.getTestAspect();
    (void)indicator.isAspectNotAsSet();
    (void)indicator.isReNotTimedOut();
    (void)indicator.isTestAspectMismatch();
    (void)indicator.getCountDownDelay();
}

// Shared by MS3 and MS4. The common accessors are read first, then the casts below add those that
// only some concrete classes have.
template <class Sign> void readTwoPart(const Sign &sign)
{
    (void)sign.getCalculatedCrcText();
    (void)sign.hasMultiMessageCrcError();
    (void)sign.isCrcFailure();
    (void)sign.getTestResult(sign.getCurrentTestStage());
    (void)sign.getTestFailureList();
    (void)sign.getEmiName();
    (void)sign.getEmiMnemonic();
    // The MS3 Normal kind adds aspect, dim/bright and aspect-test accessors, MS4 Normal adds red
    // lanterns text, and the Int kinds are read in full through readIndicator.
    if (const auto *normal = dynamic_cast<const NormalTwoPartSign<DynamicMS3, StaticMS3Normal> *>(&sign)) {
        (void)normal->getSetAspectText();
        (void)normal->getStatusDimBrightText();
        (void)normal->getAspectTestResult(normal->getTestAspect());
    }
    if (const auto *normal = dynamic_cast<const NormalTwoPartSign<DynamicMS4, StaticMS4Normal> *>(&sign))
        (void)normal->getSetRedLanternsText();
    if (const auto *integrated = dynamic_cast<const DynamicMS3Int *>(&sign))
        readIndicator(*integrated);
    if (const auto *integrated = dynamic_cast<const DynamicMS4Int *>(&sign))
        readIndicator(*integrated);
}

// The first cast that succeeds picks the branch, so a class deriving from more than one of the
// tested types is read only as the earlier one.
void readEverything(DynamicSign &device)
{
    // Output strings for the text getters, reused across calls since their contents are not
    // checked.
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
    } else if (auto *indicator = dynamic_cast<DynamicEMI94xx *>(&device)) {
        readIndicator(*indicator);
    } else if (auto *ms3 = dynamic_cast<DynamicMS3 *>(&device)) {
        readTwoPart(*ms3);
    } else if (auto *ms4 = dynamic_cast<DynamicMS4 *>(&device)) {
        readTwoPart(*ms4);
        (void)ms4->isMultiMessageTestBitmap();
    } else if (auto *vms = dynamic_cast<DynamicVMS *>(&device)) {
        // Faces 0 to 63 go through faceText, so getFaceResult is asked about every face name that
        // faceText renders for these numbers.
        for (int face = 0; face < 64; ++face)
            (void)vms->getFaceResult(DynamicVMS::faceText(face));
        (void)vms->getMnemonic();
    }
    (void)device.isConnected();
    (void)device.isResponding();
}

} // namespace

// Byte 0 builds the device and the records follow; a one-byte input only builds the device, reads
// it, resets it and reads it again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // With no kind byte there is nothing to build.
    if (size == 0)
        return 0;
    std::unique_ptr<DynamicSign> device = makeDevice(data[0]);
    size_t at = 1;
    // A record needs at least its selector and length byte; a single trailing byte is ignored.
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        // Four times the length byte plus selector bits 3 to 7, from 0 to 1051. For example,
        // selector 0x29 gives 0x29 >> 3 = 5, and with length byte 3 the length is 12 + 5 = 17.
        const size_t length = data[at + 1] * 4u + (selector >> 3);
        at += 2;
        const size_t available = size - at;
        // Clamped to what remains, so the last record may be short; at advances by take each time,
        // so the loop always ends.
        const size_t take = length < available ? length : available;
        // The two-byte entries read zero for any byte the record does not have.
        const uint8_t first = take > 0 ? data[at] : 0;
        const uint8_t second = take > 1 ? data[at + 1] : 0;
        switch ((selector >> 1) & 0x03) {
        case 0: {
            // A record longer than a packet's capacity is cut to fit before the packet is built.
            const int count = take > DataPacket::capacity ? DataPacket::capacity : static_cast<int>(take);
            const DataPacket packet(data + at, count);
            // Selector bit 0 sends the packet as an IP message under NAME; otherwise it goes as a
            // serial frame. This is the same for devices made by address.
            if (selector & 0x01)
                device->processIpMessage(NAME, &packet, ltIP, DateTimestamp());
            else
                device->processRs485Message(&packet, ltRS485, DateTimestamp());
            break;
        }
        case 1:
            // Only the last three arguments vary with the input: the record's first two bytes and
            // selector bit 0.
            device->processFaultReport(FaultReport(3, 0x11, first, second, selector & 0x01));
            break;
        case 2:
            device->setDeviceModification(first, second);
            break;
        default:
            // Selector bit 0 chooses between a set result and a test result, both taking the
            // record's first two bytes.
            if (selector & 0x01)
                device->setSetResult(first, second);
            else
                device->setTestResult(first, second);
            break;
        }
        at += take;
    }
    // The first read sees the state left by the whole run of records.
    readEverything(*device);
    // The reset is called through the first of these types that matches, with EMI and EMS tried
    // before KindedDynamicSign.
    if (auto *emi = dynamic_cast<DynamicEMI *>(device.get()))
        emi->reset();
    else if (auto *ems = dynamic_cast<DynamicEMS *>(device.get()))
        ems->reset();
    else if (auto *kinded = dynamic_cast<KindedDynamicSign *>(device.get()))
        kinded->reset();
    // Reading again checks that every accessor also answers after the reset.
    readEverything(*device);
    return 0;
}
