#include "DeviceFixture.h"

#include "core/base/Crc.h"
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
#include "devices/Result.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS4Int.h"

#include <atomic>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace {

constexpr uint8_t ADDRESS = 0x11;

class DeviceRobustnessTest : public DeviceFixture {
protected:
    // One live device of every kind at the same address, with the static descriptions they need.
    std::vector<std::unique_ptr<DynamicSign>> everyKind()
    {
        std::vector<std::unique_ptr<DynamicSign>> devices;
        devices.push_back(std::make_unique<DynamicEMI>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicEMS>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicVMSMM>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicVMSCIE>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicVMSSET>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicMS3Normal>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicMS3Int>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicMS4Normal>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicMS4Int>(m_transponder.get(), ADDRESS));
        devices.push_back(std::make_unique<DynamicEMI94xx>(m_transponder.get(), ADDRESS));
        return devices;
    }
};

// Short, long and garbled messages of every control code, on both links, after commands that
// leave something to acknowledge: nothing may read or write outside a message or a table.
TEST_F(DeviceRobustnessTest, AnyMessageOnEitherLinkIsHandledSafely)
{
    addStatic<StaticEMI>(ADDRESS, "EMI442", 0);
    // Nothing to record here: the point is that nothing goes astray.
    Signaller::setSink(nullptr);
    // Each message is a stretch of one pool of random bytes, begun at a new place each time.
    std::mt19937 random(12345);
    std::vector<uint8_t> pool(1 << 16);
    for (auto &b : pool)
        b = static_cast<uint8_t>(random());
    std::size_t at = 0;
    const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 64, 255, 512, 513, 1022, DataPacket::capacity};
    for (auto &device : everyKind()) {
        for (int code = 0; code < 256; ++code) {
            for (int length : lengths) {
                at = (at + 4099) % (pool.size() - DataPacket::capacity);
                std::vector<uint8_t> bytes(pool.begin() + static_cast<std::ptrdiff_t>(at),
                                           pool.begin() + static_cast<std::ptrdiff_t>(at) + length);
                if (!bytes.empty())
                    bytes[0] = static_cast<uint8_t>(code);
                // Commands first, so that the acknowledgements and results that follow have something to act
                // on.
                for (uint8_t command : {0x20, 0x24, 0x2B, 0x2C}) {
                    serial(*device, frame(ADDRESS, command, bytes.size() > 1 ? bytes[1] : 0, 0xFF));
                    ip(*device, ipMessage({command, 0xF0, 0xC7, 0x00}));
                }
                const DataPacket asIp = ipMessage(bytes);
                ip(*device, asIp);
                std::vector<uint8_t> serialBytes = bytes;
                if (serialBytes.size() > 1)
                    std::swap(serialBytes[0], serialBytes[1]);
                serial(*device, ipMessage(serialBytes));
                if (serialBytes.size() == 5) {
                    serialBytes[4] = static_cast<uint8_t>(serialBytes[0] ^ serialBytes[1] ^ serialBytes[2] ^
                                                          serialBytes[3]);
                    serial(*device, ipMessage(serialBytes));
                }
            }
        }
        for (int type = 0; type < 256; type += 7)
            device->processFaultReport(FaultReport(3, ADDRESS, static_cast<uint8_t>(type), 0xFF, 0));
        device->setSetResult(0xFF, 0xFF);
        device->setTestResult(0xFF, 0xFF);
        device->setDeviceModification(0xFF, 0xFF);
    }
}

// Which frames each kind acts on: the commands it keeps until the device acknowledges them (any
// other leaves its acknowledgement unmatched) and the replies it handles.
TEST_F(DeviceRobustnessTest, EachKindActsOnlyOnItsOwnCommandsAndReplies)
{
    using Codes = std::vector<int>;
    const uint8_t commands[] = {0x20, 0x24, 0x2B, 0x2C};
    // In the order of everyKind(): per command, then for a status reply, test result and device
    // modification reply in a row.
    const Codes expected[][5] = {
        {{0x20, 0x21}, {0x24, 0x21}, {}, {}, {0x23, 0x26, 0x31}},               // EMI
        {{0x21}, {0x24, 0x21}, {0x2B, 0x21}, {0x2C, 0x21}, {0x23, 0x26, 0x31}}, // EMS
        {{}, {}, {0x2B, 0x21}, {0x2C, 0x21}, {0x23, 0x31}},                     // VMS MM
        {{0x20, 0x21}, {}, {}, {}, {0x23, 0x31}},                               // VMS CIE
        {{0x20, 0x21}, {}, {}, {}, {0x23, 0x31}},                               // VMS SET
        // The two-part signs without a configured description: every reply is told, whichever part.
        {{0x20, 0x21}, {0x24, 0x21}, {0x2B, 0x21}, {0x2C, 0x21}, {0x23, 0x26, 0x31}}, // MS3 Normal
        {{0x20, 0x21}, {0x24, 0x21}, {0x2B, 0x21}, {0x2C, 0x21}, {0x23, 0x26, 0x31}}, // MS3 Int
        {{0x20, 0x21}, {0x24, 0x21}, {0x2B, 0x21}, {0x2C, 0x21}, {0x23, 0x26, 0x31}}, // MS4 Normal
        {{0x20, 0x21}, {0x24, 0x21}, {0x2B, 0x21}, {0x2C, 0x21}, {0x23, 0x26, 0x31}}, // MS4 Int
        {{0x20, 0x21}, {0x24, 0x21}, {}, {}, {0x23, 0x26, 0x31}},                     // EMI94xx
    };
    for (std::size_t c = 0; c <= std::size(commands); ++c) {
        auto devices = everyKind();
        for (std::size_t k = 0; k < devices.size(); ++k) {
            m_sink->clear();
            if (c < std::size(commands)) {
                acknowledged(*devices[k], frame(ADDRESS, commands[c], 0x00, 0x05));
            } else {
                for (uint8_t reply : {0x23, 0x26, 0x31})
                    serial(*devices[k], frame(ADDRESS, reply, 0x00, 0x05));
            }
            EXPECT_EQ(serialUpdates(ADDRESS), expected[k][c]) << "kind " << k << ", column " << c;
        }
    }
}

// Faces come from the peer: a recall number up to 63 and face codes up to 31. Each reads back by its
// own text and never disturbs another face's result.
TEST_F(DeviceRobustnessTest, FaceNumbersFromThePeerStayInTheirOwnEntries)
{
    DynamicVMSMM mm(m_transponder.get(), ADDRESS);
    acknowledged(mm, frame(ADDRESS, 0x2B, 0xF0, 0xFF));
    acknowledged(mm, frame(ADDRESS, 0x2C, 0x0F, 0xEE));
    EXPECT_EQ(mm.getMultiMessageFace(), 63);
    EXPECT_EQ(mm.getFaceResult(" FACE 63"), RESULT_AWAITED);
    EXPECT_EQ(mm.getFaceResult(" FACE 15"), RESULT_NOT_AVAILABLE);

    DynamicVMSSET set(m_transponder.get(), ADDRESS);
    acknowledged(set, frame(ADDRESS, 0x20, 0x00, 0xFF));
    EXPECT_EQ(set.getSetFace(), 31);
    EXPECT_EQ(set.getFaceResult(" FACE 31"), RESULT_AWAITED);
    EXPECT_EQ(set.getFaceResult(" FACE 15"), RESULT_NOT_AVAILABLE);
}

// An EMI whose peer reports drive codes that its type does not have: the names are empty and the
// per-aspect counters stay untouched.
TEST_F(DeviceRobustnessTest, UnknownDriveCodesFromThePeerIndexNothing)
{
    addStatic<StaticEMI>(ADDRESS, "EMI442", 0);
    DynamicEMI emi(m_transponder.get(), ADDRESS);
    serial(emi, frame(ADDRESS, 0x23, 0x00, 0x3F));
    EXPECT_EQ(emi.getStatusAspect(), "");
    EXPECT_EQ(emi.getStatusAspectText(), " (1FH)");
    acknowledged(emi, frame(ADDRESS, 0x24, 0x00, 0x1F));
    serial(emi, frame(ADDRESS, 0x26, 0x00, 0xFF));
    EXPECT_EQ(EMIStatistics::getInstance()->getCount(ADDRESS, EMIStatistics::AspectTestFailures), 1u);
    for (int i = 0; i < 62; ++i)
        EXPECT_EQ(EMIStatistics::getInstance()->getAspectCount(0, i), 0u) << i;
}

// A reader on another thread sees each accessor's answer whole: never the text of one message with
// the CRC of another, nor one aspect's name with another's drive code.
TEST_F(DeviceRobustnessTest, ConcurrentReadersNeverSeeTornState)
{
    addStatic<StaticEMI>(ADDRESS, "EMI442", 0);
    addStaticByName<StaticEMS>(IP_NAME, "EMS2x16", 1);
    DynamicEMI emi(m_transponder.get(), ADDRESS);
    DynamicEMS ems(m_transponder.get(), IP_NAME, true);

    auto ipMultiMessage = [](const std::string &text) {
        const uint16_t crc = calculateCrc12(text.data(), static_cast<int>(text.size()));
        std::vector<uint8_t> bytes{0x2C};
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
        bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
        return ipMessage(bytes);
    };
    const DataPacket messages[] = {ipMultiMessage("FIRST MESSAGE\x03"), ipMultiMessage("2ND\x03")};
    const DataPacket sets[] = {frame(ADDRESS, 0x20, 0, 0x20), frame(ADDRESS, 0x20, 0, 0x25)};

    // The sign starts from a message whose CRC is its own; a reset would leave the blank CRC with no text.
    ipAcknowledged(ems, messages[1]);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            ipAcknowledged(ems, messages[i % 2]);
            acknowledged(emi, sets[i % 2]);
            serial(emi, frame(ADDRESS, 0x23, 0, sets[i % 2].at(3)));
            if (i % 100 == 0)
                emi.reset();
        }
        done = true;
    });
    const std::set<std::string> aspects{"OFF (00H)", "50 (05H)"};
    int reads = 0;
    while (!done || reads < 100) {
        EXPECT_FALSE(ems.hasMultiMessageCrcError()) << ems.getMultiMessageText();
        const std::string text = emi.getSetAspectText();
        EXPECT_TRUE(aspects.count(text)) << text;
        EXPECT_TRUE(aspects.count(emi.getStatusAspectText()));
        (void)emi.isAspectNotAsSet();
        (void)ems.getTestResult(" TEST 1");
        (void)emi.isConnected();
        ++reads;
    }
    writer.join();
}

// A two-part sign handled on a link thread through its transponder while the GUI thread reads it
// and resets the site: the locks are taken in one order, so neither waits for ever, and each
// answer is whole.
TEST_F(DeviceRobustnessTest, TwoPartSignIsHandledAndResetConcurrently)
{
    constexpr uint8_t EMI = ADDRESS + 1;
    StaticMS4Int configured(m_transponder.get(), ADDRESS, "", 3, "MS4_2", "");
    configured.setEmiMnemonic("EMI94xx");
    m_transponder->addStaticSign(&configured);
    m_transponder->addStaticSignAt(&configured, EMI);
    DynamicMS4Int sign(m_transponder.get(), ADDRESS);
    m_transponder->addDynamicSign(&sign);
    m_transponder->addDynamicSignAt(&sign, EMI);

    const DataPacket sets[] = {frame(EMI, 0x20, 0, 4), frame(EMI, 0x20, 0, 5)};
    std::atomic<bool> done{false};
    std::thread link([&] {
        for (int i = 0; i < 2000; ++i) {
            const DataPacket &set = sets[i % 2];
            const DataPacket replies[] = {set, ackOf(set), frame(EMI, 0x23, 0x01, set.at(3)),
                                          frame(ADDRESS, 0x23, 0x01, 0xE3)};
            for (const DataPacket &packet : replies)
                m_transponder->processRs485Message(&packet, ltRS485, DateTimestamp());
        }
        done = true;
    });
    const std::set<std::string> aspects{"BLANK (01)", "L40 (04)", "L50 (05)"};
    int reads = 0;
    while (!done || reads < 100) {
        EXPECT_TRUE(aspects.count(sign.getSetAspectText())) << sign.getSetAspectText();
        EXPECT_TRUE(aspects.count(sign.getStatusAspectText())) << sign.getStatusAspectText();
        (void)sign.isCrcFailure();
        (void)sign.getTestResult(" TEST 1");
        if (++reads % 50 == 0)
            m_transponder->reset();
    }
    link.join();
    m_transponder->clear();
}

} // namespace
