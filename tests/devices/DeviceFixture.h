#pragma once
#include "configuration/Transponder.h"
#include "core/base/DataPacket.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "core/threads/DateTimestamp.h"
#include "devices/DynamicSign.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/EMSStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/VMSStatistics.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A small catalogue: two matrix indicator types (one without red lanterns), aspects with drive
// codes, message signs of two and three lines, VMS types of each protocol, MS3 types of two, three
// and four lines, MS4 types of two and three blank-message lines, two intelligent indicator types
// and the aspect/lantern combinations they show.
inline const char *const DEVICE_TEST_CATALOGUE = R"(MatrixIndicator, EMI442, 1, yes, yes, no, no
MatrixIndicator, EMI443, 2, yes, no, no, no
Aspect, OFF, 1, off.bmp
Aspect, REDX, 2, redx.bmp
Aspect, STOP, 3, stop.bmp
Aspect, HSD, 4, hsd.bmp
Aspect, LDR, 5, ldr.bmp
Aspect, AMB, 6, amb.bmp
Aspect, 50, 10, 50.bmp
Aspect, FAR, 0, far.bmp
AspectDriveCode, EMI442, OFF, 0, no, no
AspectDriveCode, EMI442, REDX, 1, no, no
AspectDriveCode, EMI442, AMB, 3, yes, no
AspectDriveCode, EMI442, 50, 5, no, no
AspectDriveCode, EMI442, HSD, 9, no, no
AspectDriveCode, EMI442, FAR, 12, no, no
AspectDriveCode, EMI443, OFF, 0, no, no
AspectDriveCode, EMI443, 50, 5, no, no
MessageSign, EMS2x16, 1, 2, 16, no, no, 1, no, no
MessageSign, EMS3x18, 2, 3, 18, no, no, 3, no, no
MessageSign, EMS5x18, 3, 5, 18, no, no, 2, no, no
VariMsgSign, VMSSET, 0, 1, yes, no, no, no
VariMsgSign, VMSMM, 1, 2, yes, no, no, no
VariMsgSign, VMSCIE, 2, 3, yes, no, no, no
MS3, MS3_2x16, 10, 2, 16, 16, 3, no
MS3, MS3_3x18, 11, 3, 18, 18, 1, no
MS3, MS3_4x18, 12, 4, 18, 18, 1, no
MS4, MS4_2, 20, 0, 0, no, no, 2, no, no, 2
MS4, MS4_4, 21, 0, 0, no, no, 1, no, no, 3
IntelligentIndicator, EMI94xx, 30, no, no, 5
IntelligentIndicator, EMI9401, 31, no, no, 0
AspectLanCombination, BLANK, 1, Off, no, no
AspectLanCombination, STOP94, 2, Stop, no, yes
AspectLanCombination, REEND, 3, RE/END, no, no
AspectLanCombination, L40, 4, 40, no, no
AspectLanCombination, L50, 5, 50, no, no
AspectLanCombination, L60, 6, 60, no, no
AspectLanCombination, FLASH, 7, Flash, yes, no
AspectLanCombination, L70, 8, 70, no, no
)";

// Records the notifications of the devices, owns the transponder and the static descriptions, and
// builds frames and IP messages.
class DeviceFixture : public ::testing::Test {
protected:
    static constexpr const char *IP_NAME = "10.0.0.5:4000";
    static constexpr intptr_t IP_ADDRESS = (10 << 24) | 5;
    static constexpr intptr_t IP_PORT = 4000;

    void SetUp() override
    {
        const std::string path = (m_folder.path() / "quarnel.csv").string();
        std::ofstream(path) << DEVICE_TEST_CATALOGUE;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load(path))
            << ConfigurationManager::getInstance()->getErrorText();
        EMIStatistics::getInstance()->reset();
        EMSStatistics::getInstance()->reset();
        VMSStatistics::getInstance()->reset();
        MS3Statistics::getInstance()->reset();
        MS4Statistics::getInstance()->reset();
        EMI94xxStatistics::getInstance()->reset();
        Signaller::setSink(m_sink);
        m_transponder = std::make_unique<Transponder>(0, "UNKNOWN");
    }

    void TearDown() override { Signaller::setSink(nullptr); }

    // Registers a static description with the transponder; the fixture keeps it alive.
    template <class T> T *addStatic(uint8_t address, const std::string &mnemonic, int family)
    {
        auto sign = std::make_unique<T>(m_transponder.get(), address, "M1/1234A", family, mnemonic, "SN1");
        T *raw = sign.get();
        m_transponder->addStaticSign(raw);
        m_statics.push_back(std::move(sign));
        return raw;
    }
    template <class T> T *addStaticByName(const std::string &name, const std::string &mnemonic, int family)
    {
        auto sign = std::make_unique<T>(m_transponder.get(), "M1/1234A", family, mnemonic, "SN1", name);
        T *raw = sign.get();
        m_transponder->addStaticSignByName(raw);
        m_statics.push_back(std::move(sign));
        return raw;
    }

public:
    // A five-byte frame with its check byte (spoiled on request).
    static DataPacket frame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2,
                            bool badCheck = false)
    {
        const uint8_t check = static_cast<uint8_t>(address ^ code ^ data1 ^ data2 ^ (badCheck ? 1 : 0));
        const uint8_t bytes[] = {address, code, data1, data2, check};
        return DataPacket(bytes, 5);
    }
    // The acknowledgement of a frame: its data bytes complemented.
    static DataPacket ackOf(const DataPacket &command)
    {
        return frame(command.at(0), 0x21, static_cast<uint8_t>(~command.at(2)),
                     static_cast<uint8_t>(~command.at(3)));
    }
    static DataPacket ipMessage(std::initializer_list<uint8_t> bytes)
    {
        const std::vector<uint8_t> v(bytes);
        return DataPacket(v.data(), static_cast<int>(v.size()));
    }
    static DataPacket ipMessage(const std::vector<uint8_t> &bytes)
    {
        return DataPacket(bytes.data(), static_cast<int>(bytes.size()));
    }
    // The IP acknowledgement of an IP command: every byte after the control byte complemented.
    static DataPacket ipAckOf(const DataPacket &command)
    {
        std::vector<uint8_t> bytes{0x21};
        for (int i = 1; i < command.getLength(); ++i)
            bytes.push_back(static_cast<uint8_t>(~command.at(i)));
        return ipMessage(bytes);
    }

protected:
    static void serial(DynamicSign &device, const DataPacket &packet)
    {
        device.processRs485Message(&packet, ltRS485, DateTimestamp());
    }
    static void ip(DynamicSign &device, const DataPacket &packet)
    {
        device.processIpMessage(IP_NAME, &packet, ltIP, DateTimestamp());
    }
    // Sends a command and its acknowledgement, as the driver hands both to the site model.
    static void acknowledged(DynamicSign &device, const DataPacket &command)
    {
        serial(device, command);
        serial(device, ackOf(command));
    }
    static void ipAcknowledged(DynamicSign &device, const DataPacket &command)
    {
        ip(device, command);
        ip(device, ipAckOf(command));
    }

    // The control codes of the serial device-changed notifications so far, in order.
    std::vector<int> serialUpdates(uint8_t address) const
    {
        std::vector<int> codes;
        for (const auto &m : m_sink->messages())
            if (m.message == WM_DEVICE_UPDATE && m.wParam == address)
                codes.push_back(static_cast<int>(m.lParam));
        return codes;
    }
    // The message numbers of the IP device-changed notifications for IP_NAME so far, in order.
    std::vector<uint32_t> ipUpdates() const
    {
        std::vector<uint32_t> numbers;
        for (const auto &m : m_sink->messages())
            if (m.message >= WM_APP + 65 && m.message <= WM_APP + 78 && m.wParam == IP_ADDRESS &&
                m.lParam == IP_PORT)
                numbers.push_back(m.message);
        return numbers;
    }
    std::size_t notificationCount() const { return m_sink->messages().size(); }

    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::unique_ptr<Transponder> m_transponder;
    std::vector<std::unique_ptr<StaticSign>> m_statics;
};
