#pragma once
#include "core/base/ByteSequence.h"
#include "core/base/DataPacket.h"
#include "core/log/LogDisplayer.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "support/LogDescriptions.h"

#include "support/FakeLogView.h"
#include "support/FileText.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace logtest {

inline DataPacket packetOf(const std::vector<uint8_t> &bytes)
{
    return DataPacket(bytes.data(), static_cast<int>(bytes.size()));
}

// A serial frame with its check byte.
inline DataPacket frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    return packetOf(
        {address, control, data1, data2, static_cast<uint8_t>(address ^ control ^ data1 ^ data2)});
}

// A program folder of its own, a recording sink, a fake view, the displayer and the logger, wired
// as the main window wires them.
class LogFixture : public ::testing::Test {
protected:
    void TearDown() override { Configuration::destroyInstance(); }

    std::filesystem::path logFolder() const { return m_folder.path() / "LOG"; }

    // A transmitted RS485 frame of an EMI at its address.
    void logSerialTx(const DataPacket &packet, const DateTimestamp &time = DateTimestamp(12, 0, 0, 0))
    {
        m_logger.logTransmitted(ltRS485, DeviceDescription::serial(0, "EMI442", "EMI442", 0), packet, time);
    }
    void logSerialRx(const DataPacket &packet, bool lineBreak = false, bool framing = false,
                     bool parity = false, const DateTimestamp &time = DateTimestamp(12, 0, 0, 0))
    {
        m_logger.logReceived(ltRS485, DeviceDescription::serial(0, "EMI442", "EMI442", 0), packet, time,
                             LineErrors{lineBreak, framing, parity}, false);
    }

    // How often a file was told as one that cannot be written.
    std::size_t writeFailures() const
    {
        std::size_t count = 0;
        for (const auto &m : m_sink->messages())
            count += m.message == WM_LOG_WRITE_FAILED && m.lParam == Logger::writeFailed;
        return count;
    }

    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    FakeLogView m_view;
    LogDisplayer m_displayer{&m_view, m_sink};
    Logger m_logger{&m_displayer, m_sink, nmcs2Describer()};
};

} // namespace logtest
