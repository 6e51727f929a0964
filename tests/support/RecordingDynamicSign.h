#pragma once
#include "core/base/DataPacket.h"
#include "devices/FaultReport.h"
#include "core/threads/Lock.h"
#include "devices/DynamicSign.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A live device that records what the site model hands it: serial frames and IP messages (their
// bytes), fault reports and the three HDLC entry kinds. Every handler takes the device's own lock,
// as a real device does, so lock order and races show in threaded tests.
class RecordingDynamicSign : public DynamicSign {
public:
    struct Call {
        std::string kind; // "rs485", "ip", "fault", "modification", "set", "test"
        std::string name;
        std::vector<uint8_t> bytes;
        int linkType = -1;
    };

    RecordingDynamicSign(Transponder *transponder, uint8_t address)
        : DynamicSign(transponder, address, false, false)
    {
    }
    RecordingDynamicSign(Transponder *transponder, const std::string &name)
        : DynamicSign(transponder, name, false, false)
    {
    }

    void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp) override
    {
        record({"rs485", "", bytesOf(packet), linkType});
    }
    void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                          DateTimestamp) override
    {
        record({"ip", name, bytesOf(packet), linkType});
    }
    void processFaultReport(const FaultReport &report) override
    {
        record({"fault",
                "",
                {report.getDeviceType(), report.getDeviceAddress(), report.getFaultType(),
                 report.getFaultData(), static_cast<uint8_t>(report.isFault() ? 1 : 0)},
                3});
    }
    void setDeviceModification(uint8_t first, uint8_t second) override
    {
        record({"modification", "", {first, second}, 3});
    }
    void setSetResult(uint8_t first, uint8_t second) override { record({"set", "", {first, second}, 3}); }
    void setTestResult(uint8_t first, uint8_t second) override { record({"test", "", {first, second}, 3}); }

    std::vector<Call> calls() const
    {
        Lock lock(m_lock);
        return m_calls;
    }
    size_t callCount() const
    {
        Lock lock(m_lock);
        return m_calls.size();
    }

private:
    static std::vector<uint8_t> bytesOf(const DataPacket *packet)
    {
        if (packet == nullptr)
            return {};
        return std::vector<uint8_t>(packet->getData(), packet->getData() + packet->getLength());
    }
    void record(Call call)
    {
        Lock lock(m_lock);
        m_calls.push_back(std::move(call));
    }

    std::vector<Call> m_calls;
};
