#include "modes/StatisticsPages.h"

#include "comms/codec/ControlField.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "statistics/CommsStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/EMSStatistics.h"
#include "statistics/HDLCStatistics.h"
#include "statistics/IpName.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/TPRStatistics.h"
#include "statistics/VMSStatistics.h"

#include <algorithm>
#include <array>
#include <optional>

namespace statisticspages {

namespace {

constexpr const char *totalHeader = " Total";
constexpr const char *notConfigured = "IP & Port NOT Configured";
constexpr const char *attemptCaption = "            Attempt ";
constexpr const char *controlByteCaption = "        Control Byte 0x";
constexpr const char *aspectListRow = " Aspect Test Failures        ";
constexpr const char *aspectListClosed = " Aspect Test Failures        +";
constexpr const char *aspectRowIndent = "   ";
constexpr const char *heaterAndLanternsTest = "Heater & Lanterns Test";
constexpr uint8_t totalAddress = 0;

// The Illegal Control Byte row of the Comms page without attempt blocks.
constexpr int lastEventRowWithoutBlocks = 12;

const char *marker(bool open)
{
    return open ? "-" : "+";
}

StatisticsRow header(const std::string &selected)
{
    return {"", selected, totalHeader};
}

StatisticsRow counted(const std::string &caption, uint64_t device, uint64_t total)
{
    return {caption, countText(device), countText(total)};
}

StatisticsRow totalOnly(const std::string &caption, uint64_t total)
{
    return {caption, notApplicable, countText(total)};
}

// --- Comms ----------------------------------------------------------------------------------

// One kind of communication counter read three ways: by address (row 0 the total), by IP name,
// and as the total over the IP devices.
template <class Entry> struct CommsGetters {
    uint64_t (CommsStatistics::*byAddress)(uint8_t, Entry) const;
    uint64_t (CommsStatistics::*byName)(const std::string &, Entry) const;
    uint64_t (CommsStatistics::*ipTotal)(Entry) const;
};

using CS = CommsStatistics;
constexpr CommsGetters<int> events{&CS::getCount, &CS::getCountByName, &CS::getIpTotal};
constexpr CommsGetters<int> replies{&CS::getReplyAttemptCount, &CS::getReplyAttemptCountByName,
                                    &CS::getIpReplyAttemptTotal};
constexpr CommsGetters<int> failures{&CS::getFailureAttemptCount, &CS::getFailureAttemptCountByName,
                                     &CS::getIpFailureAttemptTotal};
constexpr CommsGetters<uint8_t> messageCodes{&CS::getMessageCount, &CS::getMessageCountByName,
                                             &CS::getIpMessageTotal};

struct CommsReader {
    const StatisticsSelection &s;
    const CommsStatistics *stats = CommsStatistics::getInstance();

    template <class Entry> uint64_t device(const CommsGetters<Entry> &get, Entry entry) const
    {
        return s.ipAddressing ? (stats->*get.byName)(s.ipName, entry)
                              : (stats->*get.byAddress)(s.address, entry);
    }
    template <class Entry> uint64_t total(const CommsGetters<Entry> &get, Entry entry) const
    {
        return s.ipAddressing ? (stats->*get.ipTotal)(entry) : (stats->*get.byAddress)(totalAddress, entry);
    }
    uint64_t device(int event) const { return device(events, event); }
    uint64_t total(int event) const { return total(events, event); }
};

// The error events below the attempt blocks, counted in the total only.
constexpr std::array<const char *, 6> errorCaptions = {
    " Parity Errors", " Checksum Errors", " Framing Errors",
    " Data Errors",   " Hardware Breaks", " Short Packets",
};

void addAttemptRows(StatisticsPage &page, int attemptCount, const CommsReader &read,
                    const CommsGetters<int> &attempts)
{
    for (int n = 1; n <= attemptCount; ++n)
        page.push_back(counted(attemptCaption + std::to_string(n), read.device(attempts, n - 1),
                               read.total(attempts, n - 1)));
}

// --- Messages -------------------------------------------------------------------------------

enum class Column { Device, NotApplicable };

struct MessageRow {
    const char *caption;
    uint8_t code;
    Column serialDevice;
    Column ipDevice;
    Column ipTotal;
};

constexpr Column D = Column::Device;
constexpr Column NA = Column::NotApplicable;

constexpr std::array<MessageRow, 13> messageRows = {{
    {" Set Commands", 0x20, D, D, D},
    {" Acknowledgements", 0x21, D, D, D},
    {" Status Requests", 0x22, D, D, D},
    {" Status Replies", 0x23, D, D, D},
    {" Test Commands", 0x24, D, D, D},
    {" Test Result Requests", 0x25, D, D, D},
    {" Test Results", 0x26, D, D, D},
    {" Flasher Synch Broadcasts", 0x27, NA, D, D},
    {" Luminance Broadcasts", 0x2A, NA, D, D},
    {" Incomplete Multi-Messages", 0x2B, D, NA, NA},
    {" Complete Multi-Messages", 0x2C, D, D, D},
    {" Device Modification Requests", 0x30, D, D, D},
    {" Device Modification Replies", 0x31, D, D, D},
}};

// --- LCC ------------------------------------------------------------------------------------

struct HdlcRow {
    const char *caption;
    uint8_t code;
    Column device;
};

constexpr std::array<HdlcRow, 10> hdlcDriverRows = {{
    {" Frames Broadcast", HDLCStatistics::FramesBroadcast, NA},
    {" Frames Transmitted", HDLCStatistics::FramesTransmitted, D},
    {" Frames Received OK", HDLCStatistics::FramesReceived, D},
    {" Frames Transmit Error", HDLCStatistics::TransmitErrors, D},
    {" Frames Transmit Failure", HDLCStatistics::TransmitFailures, D},
    {" Franes Received Error", HDLCStatistics::ReceiveErrors, D},
    {" Frames Recieved Failure", HDLCStatistics::ReceiveFailures, D},
    {" Receive Timeout", HDLCStatistics::ReceiveTimeouts, D},
    {" Invalid Frames", HDLCStatistics::InvalidFrames, D},
    {" Invalid CI", HDLCStatistics::InvalidCI, D},
}};

// Set Devices Complete is CI 64 and its incomplete form CI 68, as the HDLC protocol numbers them.
constexpr std::array<HdlcRow, 28> hdlcMessageRows = {{
    {" Updata Time", 16, NA},
    {" Request Fault Report", 27, D},
    {" Fault Report Incomplete", 28, D},
    {" Fault Report Complete", 29, D},
    {" Station Status Request", 32, D},
    {" Station Status Data", 33, D},
    {" Device s/w Request Incomplete", 34, D},
    {" Device s/w Request Complete", 35, D},
    {" Device s/w Reply Incomplete", 36, D},
    {" Device s/w Reply Complete", 37, D},
    {" Test Devices Incomplete", 38, D},
    {" Test Devices Complete", 39, D},
    {" Test Results Incomplete", 40, D},
    {" Test Results Complete", 41, D},
    {" Reset", 54, D},
    {" Site Data Incomplete", 56, D},
    {" Site Data Complete", 57, D},
    {" Message Reject", 63, D},
    {" Set Devices Incomplete", 68, D},
    {" Set Devices Complete", 64, D},
    {" Request Device Status Data Incomplete", 66, D},
    {" Request Device Status Data Complete", 67, D},
    {" Device Status Data Incomplete", 69, D},
    {" Device Status Data Complete", 70, D},
    {" Dim Signals", 71, NA},
    {" Brighten Signals", 72, NA},
    {" Device Data Incomplete", 73, D},
    {" Device Data Complete", 74, D},
}};

template <std::size_t N, class Count>
StatisticsPage hdlcPage(uint8_t address, const std::array<HdlcRow, N> &rows, Count count)
{
    StatisticsPage page{header(serialHeader(address))};
    for (const HdlcRow &row : rows) {
        const uint64_t total = count(totalAddress, row.code);
        page.push_back(row.device == NA ? totalOnly(row.caption, total)
                                        : counted(row.caption, count(address, row.code), total));
    }
    return page;
}

constexpr std::array<const char *, TPRStatistics::counterCount> transponderCaptions = {
    " Unobtainable", " Mains Failed", " Battery Charger Fault",
    " Fan Failure",  " Line Hogging", " Heater Failed",
};

// --- Device pages ---------------------------------------------------------------------------

constexpr std::array<const char *, EMIStatistics::counterCount> emiCaptions = {
    " Amber Lanterns not as Set",
    " Red Lanterns not as Set",
    " Dim/Bright Inverted",
    " Aspects not as Requested",
    " Lamp Failures",
    " Flasher Synch Failures",
    " Heater Failures",
    " Amber Lantern Test Failures",
    " Red Lantern Test Failures",
    aspectListClosed,
};

constexpr std::array<const char *, MessageSignCounters::messageSignCounterCount> messageSignCaptions = {
    " Lantern Status Failures", " Pixel Failures",        " Message Failures",    " CRC Errors",
    " Power Status Failures",   " Lantern Test Failures", " Luminance Failures",  " Temperature Alarm",
    " Watchdog Resets",         " Fibre Optics Failures", " Power Test Failures", " Internal Comms Failures",
    " Heater Failures",
};

constexpr std::array<const char *, VMSStatistics::counterCount> vmsCaptions = {
    " Flasher Synch Failures",
    " Lantern/Dim/Bright Failures",
    " Message Face Failures",
    " Lamp/LED Failures",
    " Lighting Failures",
    " Data Failures",
    " Heater/Fan Failures",
    " Dimmer Monitor Count",
    " Maintenance Mode Count",
    " Power Failures",
    " CRC Errors",
};

// The MS3 and MS4 table: the message sign part's rows, then the indicator part's.
constexpr std::array<const char *, MSCounters::indicatorCounterCount> indicatorCaptions = {
    " Amber Lanterns not as Set",
    " Red Lanterns not as Set",
    " Dim/Bright Inverted",
    " Aspects not as Requested",
    " Lamp Failures",
    " Flasher Synch Failures",
    " Amber Lantern Test Failures",
    " Red Lantern Test Failures",
    " Set Failures",
    " Faulty",
    " Red Lantern Failures (Intelligent)",
    " Amber Lantern Failures (Intelligent)",
    " RE/END Not Timed Out To OFF",
    aspectListClosed,
};

constexpr std::array<const char *, EMI94xxStatistics::counterCount> emi94xxCaptions = {
    " Set Failures",           " Faulty",          " Red Lanterns Faliures", " Amber Lanterns Failures",
    " Flasher Synch Failures", " Heater Failures", " Aspect Not As Set",     " RE/END Not Timed Out To OFF",
    aspectListClosed,
};

constexpr std::array<const char *, MSCounters::msCounterCount> msCaptions = [] {
    std::array<const char *, MSCounters::msCounterCount> captions{};
    std::size_t next = 0;
    for (const char *caption : messageSignCaptions)
        captions[next++] = caption;
    for (const char *caption : indicatorCaptions)
        captions[next++] = caption;
    return captions;
}();

// Column 1 of a device page: the selected device, or both parts of the selected MS3 or MS4 added.
enum class DeviceColumn { Selected, BothParts };

template <class Stats> struct DeviceReader {
    const StatisticsSelection &s;
    const Stats *stats = Stats::getInstance();

    uint64_t at(uint8_t address, const std::string &name, int index) const
    {
        return s.ipAddressing ? stats->getCountByName(name, index) : stats->getCount(address, index);
    }
    uint64_t device(int index, DeviceColumn column) const
    {
        if (column == DeviceColumn::Selected)
            return at(s.address, s.ipName, index);
        return at(s.msEmiAddress, s.msEmiName, index) + at(s.msSignAddress, s.msSignName, index);
    }
    uint64_t total(int index) const
    {
        return s.ipAddressing ? stats->getIpTotal(index) : stats->getCount(totalAddress, index);
    }
    // Per aspect: the selected device, or the EMI part of the selected MS3 or MS4.
    uint64_t aspect(int aspect, DeviceColumn column) const
    {
        const bool emiPart = column == DeviceColumn::BothParts;
        if (s.ipAddressing)
            return stats->getAspectCountByName(emiPart ? s.msEmiName : s.ipName, aspect);
        return stats->getAspectCount(emiPart ? s.msEmiAddress : s.address, aspect);
    }
    uint64_t aspectTotal(int aspect) const
    {
        return s.ipAddressing ? stats->getIpAspectTotal(aspect) : stats->getAspectCount(totalAddress, aspect);
    }
    // The list row is the last counter.
    bool listCounts(DeviceColumn column) const
    {
        const int row = Stats::counterCount - 1;
        return device(row, column) > 0 || total(row) > 0;
    }
};

template <class Stats, class Captions>
StatisticsPage counterPage(const StatisticsSelection &selection, const Captions &captions,
                           DeviceColumn column)
{
    const DeviceReader<Stats> read{selection};
    StatisticsPage page{header(selectionHeader(selection))};
    for (int i = 0; i < Stats::counterCount; ++i)
        page.push_back(counted(captions[i], read.device(i, column), read.total(i)));
    return page;
}

// The caption of an aspect of a list; none when the catalogue names no such aspect.
using AspectName = std::optional<std::string> (*)(int index);

std::optional<std::string> standardAspectName(int index)
{
    if (auto code = ConfigurationManager::getInstance()->getStandardAspectCode(index))
        return code->getName();
    return std::nullopt;
}

std::optional<std::string> combinationName(int code)
{
    if (auto combination = ConfigurationManager::getInstance()->findAspectLanCombinationByCode(code))
        return combination->getMnemonic();
    if (code == 0)
        return std::string(heaterAndLanternsTest);
    return std::nullopt;
}

int standardAspectCodeCount()
{
    return ConfigurationManager::getInstance()->getStandardAspectCodeCount();
}

// The aspect list of a page. The catalogue may name more aspects than the counters keep; the list
// ends with the last counter kept, so nothing is read past the table.
struct AspectList {
    int lastIndex; // as the catalogue asks, before the bound
    AspectName name;
};

template <class Stats, class Captions>
StatisticsPage listPage(const StatisticsSelection &selection, const Captions &captions, DeviceColumn column,
                        const AspectList &list, bool &listOpen)
{
    StatisticsPage page = counterPage<Stats>(selection, captions, column);
    if (!listOpen)
        return page;
    const DeviceReader<Stats> read{selection};
    if (!read.listCounts(column)) {
        listOpen = false;
        return page;
    }
    page.back().caption = std::string(aspectListRow) + marker(true);
    const int last = std::min(list.lastIndex, Stats::aspectCount - 1);
    for (int index = 0; index <= last; ++index) {
        const uint64_t total = read.aspectTotal(index);
        if (total == 0)
            continue;
        if (std::optional<std::string> name = list.name(index))
            page.push_back(counted(aspectRowIndent + *name, read.aspect(index, column), total));
    }
    return page;
}

} // namespace

std::string countText(uint64_t count)
{
    // Appended rather than " " + string: GCC 12 at -O2 takes that for an overlapping copy
    // (-Wrestrict), which two separate strings cannot be.
    std::string text = " ";
    text += std::to_string(count);
    return text;
}

std::string serialHeader(uint8_t address)
{
    return " Address " + toOctal3(address) + " (" + toHex2(address) + "H) ";
}

std::string selectionHeader(const StatisticsSelection &selection)
{
    if (!selection.ipAddressing)
        return serialHeader(selection.address);
    return statistics::isIpName(selection.ipName) ? selection.ipName : notConfigured;
}

int attemptRows(int retries)
{
    // A negative setting means no retries; attempts past the counters kept have no row.
    return std::clamp(retries, 0, CommsStatistics::attemptCount - 1) + 1;
}

int failuresRow(int attemptCount, const CommsExpansion &open)
{
    return successesRow + 1 + (open.successes ? attemptCount : 0);
}

int illegalRow(int attemptCount, const CommsExpansion &open)
{
    return lastEventRowWithoutBlocks + (open.successes ? attemptCount : 0) +
           (open.failures ? attemptCount : 0);
}

StatisticsPage comms(const StatisticsSelection &selection, int attemptCount, CommsExpansion &open)
{
    const CommsReader read{selection};
    StatisticsPage page{header(selectionHeader(selection))};
    const uint64_t broadcastTotal = read.total(CS::PacketsBroadcast);
    page.push_back(selection.ipAddressing
                       ? counted(" Packets Broadcast", read.device(CS::PacketsBroadcast), broadcastTotal)
                       : totalOnly(" Packets Broadcast", broadcastTotal));
    page.push_back(
        counted(" Packets Transmitted", read.device(CS::PacketsTxed), read.total(CS::PacketsTxed)));
    page.push_back(
        counted(" Packets Received", read.device(CS::PacketsRxedOK), read.total(CS::PacketsRxedOK)));
    page.push_back(counted(std::string(" Successful Replies       ") + marker(open.successes),
                           read.device(CS::PacketsReplyOK), read.total(CS::PacketsReplyOK)));
    if (open.successes)
        addAttemptRows(page, attemptCount, read, replies);
    const std::string failuresCaption =
        open.successes ? " Failures To Reply      " : " Failures To Reply        ";
    page.push_back(counted(failuresCaption + marker(open.failures), read.device(CS::FailuresToReply),
                           read.total(CS::FailuresToReply)));
    if (open.failures)
        addAttemptRows(page, attemptCount, read, failures);
    for (std::size_t i = 0; i < errorCaptions.size(); ++i)
        page.push_back(
            totalOnly(errorCaptions[i], read.total(CS::PacketsWithBadParity + static_cast<int>(i))));

    const uint64_t illegalTotal = read.total(CS::PacketsWithBadControl);
    if (open.illegal && illegalTotal < 1)
        open.illegal = false;
    page.push_back(totalOnly(std::string(" Illegal Control Byte     ") + marker(open.illegal), illegalTotal));
    if (open.illegal)
        for (int code = 0; code < CS::messageCount; ++code) {
            if (toControlField(static_cast<uint8_t>(code)) != CF_ILLEGAL)
                continue;
            const uint64_t total = read.total(messageCodes, static_cast<uint8_t>(code));
            if (total != 0)
                page.push_back(totalOnly(controlByteCaption + toHex2(static_cast<uint8_t>(code)), total));
        }
    return page;
}

bool illegalCounts(const StatisticsSelection &selection)
{
    return CommsReader{selection}.total(CommsStatistics::PacketsWithBadControl) >= 1;
}

StatisticsPage messages(const StatisticsSelection &selection)
{
    const CommsReader read{selection};
    StatisticsPage page{header(selectionHeader(selection))};
    for (const MessageRow &row : messageRows) {
        const Column device = selection.ipAddressing ? row.ipDevice : row.serialDevice;
        const bool totalShown = !selection.ipAddressing || row.ipTotal == D;
        page.push_back({row.caption,
                        device == D ? countText(read.device(messageCodes, row.code)) : notApplicable,
                        totalShown ? countText(read.total(messageCodes, row.code)) : notApplicable});
    }
    return page;
}

StatisticsPage hdlcDriver(uint8_t address)
{
    const HDLCStatistics *stats = HDLCStatistics::getInstance();
    return hdlcPage(address, hdlcDriverRows,
                    [stats](uint8_t a, int code) { return stats->getCount(a, code); });
}

StatisticsPage hdlcMessages(uint8_t address)
{
    const HDLCStatistics *stats = HDLCStatistics::getInstance();
    return hdlcPage(address, hdlcMessageRows, [stats](uint8_t a, int ci) {
        return stats->getMessageCount(a, static_cast<uint8_t>(ci));
    });
}

StatisticsPage transponder(const StatisticsSelection &selection)
{
    const TPRStatistics *stats = TPRStatistics::getInstance();
    // The transponder's own IP form of the header names the device unchecked.
    StatisticsPage page{
        header(selection.ipAddressing ? " Address " + selection.ipName : serialHeader(selection.address))};
    for (int i = 0; i < TPRStatistics::counterCount; ++i)
        page.push_back(counted(transponderCaptions[i], stats->getCount(selection.address, i),
                               stats->getCount(totalAddress, i)));
    return page;
}

StatisticsPage emi(const StatisticsSelection &selection, bool &listOpen)
{
    return listPage<EMIStatistics>(selection, emiCaptions, DeviceColumn::Selected,
                                   {standardAspectCodeCount() - 1, standardAspectName}, listOpen);
}

StatisticsPage ems(const StatisticsSelection &selection)
{
    return counterPage<EMSStatistics>(selection, messageSignCaptions, DeviceColumn::Selected);
}

StatisticsPage vms(const StatisticsSelection &selection)
{
    return counterPage<VMSStatistics>(selection, vmsCaptions, DeviceColumn::Selected);
}

StatisticsPage ms3(const StatisticsSelection &selection, bool &listOpen)
{
    return listPage<MS3Statistics>(selection, msCaptions, DeviceColumn::BothParts,
                                   {standardAspectCodeCount(), combinationName}, listOpen);
}

StatisticsPage ms4(const StatisticsSelection &selection, bool &listOpen)
{
    return listPage<MS4Statistics>(selection, msCaptions, DeviceColumn::BothParts,
                                   {standardAspectCodeCount(), combinationName}, listOpen);
}

StatisticsPage emi94xx(const StatisticsSelection &selection, bool &listOpen)
{
    return listPage<EMI94xxStatistics>(selection, emi94xxCaptions, DeviceColumn::Selected,
                                       {EMI94xxStatistics::aspectCount - 1, combinationName}, listOpen);
}

bool emiListCounts(const StatisticsSelection &selection)
{
    return DeviceReader<EMIStatistics>{selection}.listCounts(DeviceColumn::Selected);
}

bool ms3ListCounts(const StatisticsSelection &selection)
{
    return DeviceReader<MS3Statistics>{selection}.listCounts(DeviceColumn::BothParts);
}

bool ms4ListCounts(const StatisticsSelection &selection)
{
    return DeviceReader<MS4Statistics>{selection}.listCounts(DeviceColumn::BothParts);
}

bool emi94xxListCounts(const StatisticsSelection &selection)
{
    return DeviceReader<EMI94xxStatistics>{selection}.listCounts(DeviceColumn::Selected);
}

} // namespace statisticspages
