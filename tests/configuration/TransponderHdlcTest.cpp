// HDLC receive of the transponder: fault reports to devices and station faults, station status,
// the per-device result messages, and the station texts.
#include "SiteFixture.h"

#include "comms/codec/CIMessageCode.h"
#include "core/settings/Messages.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"

#include <algorithm>
#include <vector>

namespace {

// Link type that processHDLCMessage acts on; the last test shows a fault report handed in under
// link type 0 changes nothing and signals nothing.
constexpr int HDLC = 3;
// Address of the transponder under test, written as the first byte of every message built here and
// expected back as the wParam of each WM_DEVICE_UPDATE that signalled() looks for.
constexpr uint8_t TPR = 0x05;
constexpr uint8_t LCC_ADDRESS = 2;

// One five-byte entry of a fault report, appended in field order after the three-byte header.
struct FaultEntry {
    uint8_t deviceType;
    uint8_t deviceAddress;
    uint8_t faultType;
    uint8_t faultData;
    uint8_t faultByte; // 0: the fault has cleared
};

// Builds the header (transponder, LCC, CI_FAULT_REPORT) and then five bytes per entry, so two
// entries make 3 + 10 = 13 bytes and 79 entries make 398.
ByteSequence faultReport(const std::vector<FaultEntry> &entries)
{
    ByteSequence message = {TPR, LCC_ADDRESS, CI_FAULT_REPORT};
    for (const FaultEntry &e : entries)
        message.insert(message.end(), {e.deviceType, e.deviceAddress, e.faultType, e.faultData, e.faultByte});
    return message;
}

// Builds the same three-byte header followed by the raw data, so {5, 1, 2} gives a six-byte
// message.
ByteSequence entries(CIMessageCode ci, const std::vector<uint8_t> &data)
{
    // Sized first and then filled: GCC 12 at -O2 takes inserting into the short header list for a
    // read past its end (-Warray-bounds).
    ByteSequence message(3 + data.size());
    message[0] = TPR;
    message[1] = LCC_ADDRESS;
    message[2] = ci;
    std::copy(data.begin(), data.end(), message.begin() + 3);
    return message;
}

// Station status: CRC 0x1234, the flags given, byte 6 as given, link counts 1..8, software
// modification 0x21, stores type 0x42, engineer code 0xBEEF.
ByteSequence stationStatus(uint8_t flags, uint8_t reserved = 0, size_t length = 30)
{
    // Bytes 3-4 are the CRC, 5 the flags, 6 the byte the decoder checks for zero, 7 a zero, then
    // eight (0, count) pairs and six trailing bytes: 8 + 16 + 6 = 30 bytes in all.
    ByteSequence message = {TPR, LCC_ADDRESS, CI_STATION_STATUS_DATA, 0x12, 0x34, flags, reserved, 0x00};
    for (uint8_t count = 1; count <= 8; ++count)
        message.insert(message.end(), {0x00, count});
    message.insert(message.end(), {0x21, 0x42, 0x00, 0x00, 0xBE, 0xEF});
    // A shorter length cuts bytes off the end and a longer one pads with zeros; 29 drops the final
    // 0xEF of the engineer code.
    message.resize(length);
    return message;
}

// An EMI whose fault reports are also recorded.
class FaultRecordingEmi : public DynamicEMI {
public:
    using DynamicEMI::DynamicEMI;
    // Records the fault type and then forwards the report, so the EMI still handles it as usual.
    void processFaultReport(const FaultReport &report) override
    {
        m_faultTypes.push_back(report.getFaultType());
        DynamicEMI::processFaultReport(report);
    }
    // Fault types in arrival order; the tests compare the whole vector, so a second delivery of
    // the same report would show up.
    std::vector<int> m_faultTypes;
};

// Uses a standalone transponder at address TPR that is not in any LCC. SiteTest is constructed
// first, so the recording sink is installed before m_tpr exists.
class TransponderHdlcTest : public SiteTest {
protected:
    // Calls a const text getter through a member pointer, returns the text and, when asked, hands
    // back the int state the getter returned.
    std::string text(int (Transponder::*get)(std::string &) const, int *state = nullptr) const
    {
        std::string result;
        const int s = (m_tpr.*get)(result);
        if (state != nullptr)
            *state = s;
        return result;
    }
    // Scans every message the sink holds. The sink keeps collecting until it is cleared, so tests
    // clear it before a signal has to come from one particular message.
    bool signalled(uint8_t address, int ci) const
    {
        for (const auto &m : m_sink->messages())
            if (m.message == WM_DEVICE_UPDATE && m.wParam == address && m.lParam == ci)
                return true;
        return false;
    }

    Transponder m_tpr{TPR, "UNKNOWN"};
};

TEST_F(TransponderHdlcTest, FaultReportSetsAndClearsStationFaults)
{
    // Device type 0 entries are station faults: fault type 2 is mains, and fault type 12 is line
    // hogging, with the fault data naming the link; a fault byte of 1 sets the fault.
    m_tpr.processHDLCMessage(faultReport({{0, 0, 2, 0, 1}, {0, 0, 12, 3, 1}}), HDLC, DateTimestamp());
    int state = -1;
    EXPECT_EQ(text(&Transponder::getMainsText, &state), "Mains: Failed");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(text(&Transponder::getLineHoggingText, &state), "Line Hogging: Link 3");
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(signalled(TPR, CI_FAULT_REPORT));

    // Clearing mains leaves line hogging as it was, because each entry changes only its own fault
    // type.
    m_tpr.processHDLCMessage(faultReport({{0, 0, 2, 0, 0}}), HDLC, DateTimestamp());
    EXPECT_EQ(text(&Transponder::getMainsText, &state), "Mains: OK");
    EXPECT_EQ(state, 0);
    EXPECT_EQ(text(&Transponder::getLineHoggingText), "Line Hogging: Link 3");

    // The highest hogging link is named; data 255 names no link.
    m_tpr.processHDLCMessage(faultReport({{0, 0, 12, 7, 1}, {0, 0, 12, 255, 1}}), HDLC, DateTimestamp());
    EXPECT_EQ(text(&Transponder::getLineHoggingText), "Line Hogging: Link 7");

    // Device type 1 entries carry fault type 8 (battery charger), 11 (fan) and 14 (heater).
    m_tpr.processHDLCMessage(faultReport({{1, 0, 8, 0, 1}, {1, 0, 11, 0, 1}, {1, 0, 14, 0, 1}}), HDLC,
                             DateTimestamp());
    EXPECT_EQ(text(&Transponder::getBatteryChargerText), "Battery Charger: Failed");
    EXPECT_EQ(text(&Transponder::getFanText), "Fan: Failed");
    EXPECT_EQ(text(&Transponder::getHeaterText), "Heater: Failed");
    // Each fault reported present is counted against the transponder.
    EXPECT_EQ(TPRStatistics::getInstance()->getCount(TPR, TPRStatistics::MainsFailed), 1u);
    // Mains is counted once, because the later report that clears it adds nothing to the count.
    EXPECT_EQ(TPRStatistics::getInstance()->getCount(TPR, TPRStatistics::LineHogging), 2u);
}

TEST_F(TransponderHdlcTest, FaultReportReachesOnlyTheDeviceOfItsType)
{
    FaultRecordingEmi emi(&m_tpr, 0x10);
    DynamicEMS ems(&m_tpr, 0x20);
    m_tpr.addDynamicSign(&emi);
    m_tpr.addDynamicSign(&ems);
    // Type 3 to the EMI; type 3 to the EMS's address is dropped; type 64 to the EMI's too.
    m_tpr.processHDLCMessage(faultReport({{3, 0x10, 3, 0x22, 1}, {3, 0x20, 4, 0, 1}, {64, 0x10, 5, 0, 1}}),
                             HDLC, DateTimestamp());
    // Only the first entry reached the EMI, so the vector holds the single fault type 3.
    EXPECT_EQ(emi.m_faultTypes, std::vector<int>({3}));
    // No entry here is a device type 0 entry, so the station's mains state is untouched.
    EXPECT_EQ(text(&Transponder::getMainsText), "Mains: OK");
}

TEST_F(TransponderHdlcTest, RefusedFaultReportKeepsTheTableAndHandsNothingOutAgain)
{
    FaultRecordingEmi emi(&m_tpr, 0x10);
    m_tpr.addDynamicSign(&emi);
    // A valid report first, so there is one delivery on record before the oversized report
    // arrives.
    m_tpr.processHDLCMessage(faultReport({{3, 0x10, 3, 0x22, 1}}), HDLC, DateTimestamp());
    // 79 entries is more than a report may hold.
    m_tpr.processHDLCMessage(faultReport(std::vector<FaultEntry>(79, FaultEntry{0, 0, 2, 0, 1})), HDLC,
                             DateTimestamp());
    // The refused report delivers nothing, not even the earlier fault again.
    EXPECT_EQ(emi.m_faultTypes, std::vector<int>({3}));
    // Every entry of the refused report says mains failed, yet the state stays OK: the report is
    // dropped as a whole.
    EXPECT_EQ(text(&Transponder::getMainsText), "Mains: OK");
    EXPECT_TRUE(signalled(TPR, CI_FAULT_REPORT));
}

TEST_F(TransponderHdlcTest, StationStatusFillsTheStationTexts)
{
    int state = -1;
    // After construction.
    EXPECT_EQ(text(&Transponder::getSiteDataCrcText), "Outstation Site Data CRC: 0000H");
    EXPECT_EQ(text(&Transponder::getEngineerCodeText), "Engineer Code: 0000H");
    // Before any status arrives, "No" comes with state 1, the same state the getters return for a
    // present fault.
    EXPECT_EQ(text(&Transponder::getProgramCrcPassedText, &state), "Program CRC Passed: No");
    EXPECT_EQ(state, 1);

    // Bits 0-3 of 0x1F set the four CRC flags and bit 4 sets link 0's retries-exceeded flag; the
    // next test shows link 3 on bit 7.
    m_tpr.processHDLCMessage(stationStatus(0x1F), HDLC, DateTimestamp());
    EXPECT_TRUE(signalled(TPR, CI_STATION_STATUS_DATA));
    EXPECT_EQ(text(&Transponder::getSiteDataCrcText), "Outstation Site Data CRC: 1234H");
    EXPECT_EQ(text(&Transponder::getProgramCrcCompletedText, &state),
              "Program CRC Completed in last 60 seconds: Yes");
    // "Yes" for a completed CRC is good news, so its state is 0.
    EXPECT_EQ(state, 0);
    EXPECT_EQ(text(&Transponder::getProgramCrcPassedText), "Program CRC Passed: Yes");
    EXPECT_EQ(text(&Transponder::getSiteDataCrcCompletedText),
              "Outstation Site Data CRC Completed in last 60 seconds: Yes");
    EXPECT_EQ(text(&Transponder::getSiteDataCrcPassedText), "Outstation Site Data CRC Passed: Yes");
    EXPECT_EQ(text(&Transponder::getSoftwareModificationText), "Software Modification Number: 21H");
    EXPECT_EQ(text(&Transponder::getStoresTypeText), "Stores Type Number: 42H");
    EXPECT_EQ(text(&Transponder::getEngineerCodeText), "Engineer Code: BEEFH");

    std::string line;
    EXPECT_EQ(m_tpr.getLinkRetriesExceededText(0, line), 1);
    EXPECT_EQ(line, "Link 0 Retries Exceeded: Yes");
    EXPECT_EQ(m_tpr.getLinkRetriesExceededText(1, line), 0);
    EXPECT_EQ(line, "Link 1 Retries Exceeded: No");
    // Link 4 is past the four links the flags hold: its state is 2 and its text reads "No".
    EXPECT_EQ(m_tpr.getLinkRetriesExceededText(4, line), 2);
    EXPECT_EQ(line, "Link 4 Retries Exceeded: No");
    // The counts come from the (0, count) pairs, one poll-transmit and one retries pair per link,
    // so link 2 polls 5 and link 3 retries 8.
    EXPECT_EQ(m_tpr.getLinkPollTransmitText(2, line), 0);
    EXPECT_EQ(line, "Link 2 Poll Transmit: 5");
    EXPECT_EQ(m_tpr.getLinkRetriesText(3, line), 0);
    EXPECT_EQ(line, "Link 3 Retries: 8");
    // An index below range also gives state 2, with a count of 0.
    EXPECT_EQ(m_tpr.getLinkRetriesText(-1, line), 2);
    EXPECT_EQ(line, "Link -1 Retries: 0");

    // Reset brings every station value back to what construction gave.
    m_tpr.reset();
    EXPECT_EQ(text(&Transponder::getSiteDataCrcText), "Outstation Site Data CRC: 0000H");
}

TEST_F(TransponderHdlcTest, StationStatusDecodesAsFarAsTheDecoderAccepts)
{
    // Link 3's retries-exceeded bit is an ordinary flag: the whole message is taken.
    m_tpr.processHDLCMessage(stationStatus(0x80), HDLC, DateTimestamp());
    std::string line;
    EXPECT_EQ(m_tpr.getLinkRetriesExceededText(3, line), 1);
    EXPECT_EQ(text(&Transponder::getEngineerCodeText), "Engineer Code: BEEFH");

    // Reset first, so the values checked next can only come from the following message.
    m_tpr.reset();
    // A non-zero byte 6 stops after the CRC and the flags; the rest keeps its values.
    m_tpr.processHDLCMessage(stationStatus(0x02, 0x01), HDLC, DateTimestamp());
    EXPECT_EQ(text(&Transponder::getSiteDataCrcText), "Outstation Site Data CRC: 1234H");
    EXPECT_EQ(text(&Transponder::getProgramCrcPassedText), "Program CRC Passed: Yes");
    // The engineer code is past where decoding stopped, so it keeps the zero that the reset left.
    EXPECT_EQ(text(&Transponder::getEngineerCodeText), "Engineer Code: 0000H");

    // A short message changes nothing but is signalled.
    m_tpr.reset();
    // Cleared so that the signal asserted below can only come from the short message.
    m_sink->clear();
    // Twenty-nine bytes is one byte short of the full thirty.
    m_tpr.processHDLCMessage(stationStatus(0x02, 0, 29), HDLC, DateTimestamp());
    EXPECT_EQ(text(&Transponder::getSiteDataCrcText), "Outstation Site Data CRC: 0000H");
    EXPECT_TRUE(signalled(TPR, CI_STATION_STATUS_DATA));
}

TEST_F(TransponderHdlcTest, DeviceResultMessagesReachTheDevicesTheyName)
{
    // Device five has two neighbours in the message: address 9, where no device sits, and 255, the
    // broadcast address. Device six is never named.
    RecordingDynamicSign five(&m_tpr, 5);
    RecordingDynamicSign six(&m_tpr, 6);
    m_tpr.addDynamicSign(&five);
    m_tpr.addDynamicSign(&six);
    struct Case {
        CIMessageCode ci;
        const char *kind;
    };
    // Each kind is the label RecordingDynamicSign records for the handler that the code calls.
    for (const Case c : {Case{CI_DEVICE_STATUS_DATA, "set"}, Case{CI_DEVICE_SOFTWARE_REPLY, "modification"},
                         Case{CI_TEST_RESULTS, "test"}}) {
        SCOPED_TRACE(c.kind);
        const size_t before = five.callCount();
        m_sink->clear();
        // Address 5 and an address without a device, and the broadcast address.
        m_tpr.processHDLCMessage(entries(c.ci, {5, 1, 2, 9, 3, 4, 255, 5, 6}), HDLC, DateTimestamp());
        // Exactly one more call per code means the broadcast entry does not reach device five as
        // well.
        ASSERT_EQ(five.callCount(), before + 1);
        EXPECT_EQ(five.calls().back().kind, c.kind);
        EXPECT_EQ(five.calls().back().bytes, std::vector<uint8_t>({1, 2}));
        EXPECT_TRUE(signalled(TPR, c.ci));
    }
    EXPECT_EQ(six.callCount(), 0u);

    // A message too short and ragged for its entries reaches nobody.
    m_tpr.processHDLCMessage(entries(CI_DEVICE_STATUS_DATA, {5, 1}), HDLC, DateTimestamp());
    // Still three, one from each round of the loop: two data bytes do not make a whole entry.
    EXPECT_EQ(five.callCount(), 3u);
}

TEST_F(TransponderHdlcTest, BroadcastCodesAreOnlySignalledAndOtherLinksIgnored)
{
    // These three codes reach no device and change no station value; they are only passed on as a
    // signal.
    for (CIMessageCode ci : {CI_UPDATE_TIME, CI_DIM_SIGNALS, CI_BRIGHT_SIGNALS}) {
        m_sink->clear();
        m_tpr.processHDLCMessage(entries(ci, {1, 2, 3}), HDLC, DateTimestamp());
        EXPECT_TRUE(signalled(TPR, ci));
    }
    // None of them was taken as station status, so the site data CRC is still zero.
    EXPECT_EQ(text(&Transponder::getSiteDataCrcText), "Outstation Site Data CRC: 0000H");

    m_sink->clear();
    m_tpr.processHDLCMessage(faultReport({{0, 0, 2, 0, 1}}), 0, DateTimestamp());
    // Fault reports handed straight to processFaultReports under link type 2 are dropped as well.
    m_tpr.processFaultReports(faultReport({{0, 0, 2, 0, 1}}), 2);
    // CI_SITE_DATA gets no handling here, not even a signal.
    m_tpr.processHDLCMessage(entries(CI_SITE_DATA, {1, 2, 3}), HDLC, DateTimestamp());
    // An empty message is dropped without a signal.
    m_tpr.processHDLCMessage({}, HDLC, DateTimestamp());
    EXPECT_EQ(text(&Transponder::getMainsText), "Mains: OK");
    EXPECT_TRUE(m_sink->messages().empty());
}

} // namespace
