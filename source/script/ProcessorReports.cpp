// The script log reports: the header, the communication, message and device-kind counters, the
// script-defined statistics, and one configured device's details or counters.
#include "script/Processor.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "core/base/Version.h"
#include "core/settings/Configuration.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS3.h"
#include "devices/StaticMS4.h"
#include "devices/StaticVMS.h"
#include "script/IpStationText.h"
#include "script/ReportLine.h"
#include "statistics/CommsStatistics.h"
#include "statistics/DynamicStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/EMSStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/VMSStatistics.h"

#include <algorithm>
#include <cstdio>

namespace {

// Written in place of a value when the counter does not apply to the source, so each item still
// gets its line, as in "Status Replies: N/A".
std::string notApplicableLine(const std::string &name)
{
    return name + ": N/A";
}

// The configured device of the script's devices (transponder 0 of LCC 0), or null.
StaticSign *staticSignAt(uint8_t address)
{
    // Each step checks the one before, so a missing LCC 0 or transponder 0 yields null instead of
    // a call through a null pointer; detailLines and deviceLines both accept null.
    const auto lcc = COBS::getInstance()->getLCC(0);
    const auto transponder = lcc ? lcc->getTransponder(0) : nullptr;
    return transponder ? transponder->getStaticSign(address) : nullptr;
}

StaticSign *staticSignNamed(const std::string &station)
{
    const auto lcc = COBS::getInstance()->getLCC(0);
    const auto transponder = lcc ? lcc->getTransponder(0) : nullptr;
    return transponder ? transponder->getStaticSignByName(station) : nullptr;
}

// Where the values of one report come from: an address, a station, or the IP total.
struct Source {
    // Address reads only address and Station only station, while IpTotal reads neither; each
    // report picks its per-address, by-name or IP-total getter from kind.
    enum Kind { Address, Station, IpTotal } kind;
    uint8_t address = 0;
    std::string station;
};

// With all set the station is ignored and never checked, and the values become the IP totals.
Source sourceOf(const std::string &station, bool all)
{
    if (all)
        return {Source::IpTotal, 0, {}};
    // A station that is not an IP address and port fails before the report's first line.
    requireIpStation(station);
    return {Source::Station, 0, station};
}

// The lines of one device kind's counters.
template <class Statistics> std::vector<std::string> deviceKindLines(const Source &source)
{
    // Each statistics class is a singleton with a static counter count and counter names, so one
    // template serves every device kind below; the lines come out in counter index order.
    const Statistics &statistics = *Statistics::getInstance();
    std::vector<std::string> lines;
    for (int i = 0; i < Statistics::counterCount; ++i) {
        const uint64_t value = source.kind == Source::Address   ? statistics.getCount(source.address, i)
                               : source.kind == Source::Station ? statistics.getCountByName(source.station, i)
                                                                : statistics.getIpTotal(i);
        lines.push_back(reportValueLine(Statistics::getCounterName(i), value));
    }
    return lines;
}

using KindReport = std::vector<std::string> (*)(const Source &);

// The device-kind report of a configured device, by its class; null for another kind or none.
KindReport kindReportOf(const StaticSign *sign)
{
    // The casts are tried in this order and the first match wins, so a class derived from an
    // earlier one gets the earlier kind's report. A null sign fails every cast and yields null.
    if (dynamic_cast<const StaticEMI *>(sign))
        return deviceKindLines<EMIStatistics>;
    if (dynamic_cast<const StaticEMS *>(sign))
        return deviceKindLines<EMSStatistics>;
    if (dynamic_cast<const StaticVMS *>(sign))
        return deviceKindLines<VMSStatistics>;
    if (dynamic_cast<const StaticMS3 *>(sign))
        return deviceKindLines<MS3Statistics>;
    if (dynamic_cast<const StaticMS4 *>(sign))
        return deviceKindLines<MS4Statistics>;
    if (dynamic_cast<const StaticEMI94xx *>(sign))
        return deviceKindLines<EMI94xxStatistics>;
    return nullptr;
}

std::vector<std::string> deviceLines(const StaticSign *sign, const Source &source)
{
    const KindReport report = kindReportOf(sign);
    return report ? report(source) : std::vector<std::string>();
}

// The details of a device of the reported kinds; none for another kind or none.
std::vector<std::string> detailLines(const StaticSign *sign)
{
    // kindReportOf serves here only as the kind test; because it yields null for a null sign, the
    // sign is dereferenced below only when a device of a reported kind was found.
    if (!kindReportOf(sign))
        return {};
    return {"GEOGRAPHIC ADDRESS: " + sign->getGeographicAddress(),
            "SERIAL NUMBER: " + sign->getSerialNumber(), "SIGN TYPE: " + sign->getMnemonic()};
}

// The communication counters: per counter, whether it applies to one device and whether it is
// followed by the attempt lines of its reply or failure counts.
struct CommsItem {
    // Whether the counter is printed for one serial address (perDeviceSerial) or one IP station
    // (perDeviceIp); false gives an N/A line in a per-device report.
    bool perDeviceSerial;
    bool perDeviceIp;
};
// Indexed by counter: the first counter applies to one IP station but not to one serial address,
// the next four apply to both, and the later ones apply to neither.
constexpr CommsItem commsItems[CommsStatistics::eventCount] = {
    {false, true},  {true, true},   {true, true},   {true, true},   {true, true},   {false, false},
    {false, false}, {false, false}, {false, false}, {false, false}, {false, false}, {false, false},
};

// With perDevice false every counter applies; otherwise commsItems decides. Only PacketsReplyOK
// and FailuresToReply are followed by attempt lines.
std::vector<std::string> commsLines(const Source &source, bool perDevice, int retries)
{
    const CommsStatistics &statistics = *CommsStatistics::getInstance();
    // The statistics keep 20 attempt rows, the last one counting every later attempt too, so
    // the report stops there however many retries are asked for.
    const int attempts = std::min(retries + 1, CommsStatistics::attemptCount);
    auto count = [&](int index) {
        return source.kind == Source::Address   ? statistics.getCount(source.address, index)
               : source.kind == Source::Station ? statistics.getCountByName(source.station, index)
                                                : statistics.getIpTotal(index);
    };
    auto attempt = [&](bool reply, int n) {
        if (source.kind == Source::Address)
            return reply ? statistics.getReplyAttemptCount(source.address, n)
                         : statistics.getFailureAttemptCount(source.address, n);
        if (source.kind == Source::Station)
            return reply ? statistics.getReplyAttemptCountByName(source.station, n)
                         : statistics.getFailureAttemptCountByName(source.station, n);
        return reply ? statistics.getIpReplyAttemptTotal(n) : statistics.getIpFailureAttemptTotal(n);
    };
    std::vector<std::string> lines;
    for (int index = 0; index < CommsStatistics::eventCount; ++index) {
        const std::string name = CommsStatistics::getCounterName(index);
        // Station and IpTotal read the IP column. IpTotal reaches this test only with perDevice
        // false, because logCommsStatsIp passes !all, so it never gets an N/A line.
        const bool applies = !perDevice || (source.kind == Source::Address ? commsItems[index].perDeviceSerial
                                                                           : commsItems[index].perDeviceIp);
        if (!applies) {
            lines.push_back(notApplicableLine(name));
            continue;
        }
        lines.push_back(reportValueLine(name, count(index)));
        const bool reply = index == CommsStatistics::PacketsReplyOK;
        if (!reply && index != CommsStatistics::FailuresToReply)
            continue;
        // With retries 3 there are four lines, "- Attempt 1  " to "- Attempt 4  ", reading rows 0
        // to 3; retries below zero give none. The two trailing blanks make a line read "- Attempt
        // 1  : 7".
        for (int k = 1; k <= attempts; ++k) {
            // 32 bytes hold the label for any int: the fixed text is 12 characters and an int
            // prints in at most 11.
            char item[32];
            std::snprintf(item, sizeof item, "- Attempt %d  ", k);
            lines.push_back(reportValueLine(item, attempt(reply, k - 1)));
        }
    }
    return lines;
}

struct MessageKind {
    const char *name;
    uint8_t code;
};
constexpr MessageKind messageKinds[] = {
    {"Set Commands", 0x20},
    {"Acknowledgements", 0x21},
    {"Status Requests", 0x22},
    {"Status Replies", 0x23},
    {"Test Commands", 0x24},
    {"Test Result Requests", 0x25},
    {"Test Results", 0x26},
    {"Flasher Synch Broadcasts", 0x27},
    {"Luminance Broadcasts", 0x2A},
    {"Incomplete Multi-Messages", 0x2B},
    {"Complete Multi-Messages", 0x2C},
    {"Device Modification Requests", 0x30},
    {"Device Modification Replies", 0x31},
};
constexpr uint8_t flasherSyncCode = 0x27;
constexpr uint8_t luminanceCode = 0x2A;
constexpr uint8_t incompleteMultiMessageCode = 0x2B;

std::vector<std::string> messageLines(const Source &source)
{
    const CommsStatistics &statistics = *CommsStatistics::getInstance();
    std::vector<std::string> lines;
    // For a serial address the broadcasts are N/A only when the address is not 0, and the
    // incomplete multi-message is always counted. So logMessageStats(0) prints all thirteen
    // values, while logMessageStats(5) prints two N/A lines.
    for (const MessageKind &kind : messageKinds) {
        // Broadcasts have no one device; over IP the incomplete multi-message is never sent.
        const bool notApplicable =
            source.kind == Source::Address
                ? source.address != 0 && (kind.code == flasherSyncCode || kind.code == luminanceCode)
                : kind.code == incompleteMultiMessageCode;
        if (notApplicable) {
            lines.push_back(notApplicableLine(kind.name));
            continue;
        }
        const uint64_t value =
            source.kind == Source::Address   ? statistics.getMessageCount(source.address, kind.code)
            : source.kind == Source::Station ? statistics.getMessageCountByName(source.station, kind.code)
                                             : statistics.getIpMessageTotal(kind.code);
        lines.push_back(reportValueLine(kind.name, value));
    }
    return lines;
}

} // namespace

// Takes a report built beforehand, so no line building runs under m_lock. The state turns to
// LineDone once, after the last line and under the same lock; an empty list writes no line but
// still sets it.
void Processor::writeLogLines(const std::vector<std::string> &lines)
{
    // One report's lines stay together: the lock is held from the first to the last.
    Lock lock(m_lock);
    for (const std::string &line : lines)
        writeLogLine(line);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::logHeader()
{
    // The date and time lines both come from this one timestamp. The empty string between operator
    // and Windows version goes out as its own blank line.
    const DateTimestamp now(localNow());
    const Configuration &settings = *Configuration::getInstance();
    writeLogLines({"DATE: " + now.getDateText(), "TIME: " + now.getTimeText(),
                   "LOCATION: " + settings.getTestLocation(), "OPERATOR: " + settings.getName(), "",
                   "WIN VERSION: " + getWindowsVersionName(), "SOFTWARE VERSION: " + getVersionText()});
}

void Processor::logCommsStats(int32_t address)
{
    // Only the low 8 bits of the script's address are kept, so 300 reports as 44. Address 0 turns
    // off the per-device N/A rules, so every counter is printed. The retries are read and the
    // lines built before writeLogLines takes the lock.
    const uint8_t a = static_cast<uint8_t>(address);
    writeLogLines(commsLines({Source::Address, a, {}}, a != 0, readLocked(m_saved.serialRetries)));
}

void Processor::logCommsStatsIp(const std::string &station, bool all)
{
    // With all set the IP totals print with no N/A lines; otherwise the station is checked first
    // and the IP column of commsItems applies. The IP retry setting decides the attempt lines.
    writeLogLines(commsLines(sourceOf(station, all), !all, readLocked(m_saved.ipRetries)));
}

void Processor::logMessageStats(int32_t address)
{
    writeLogLines(messageLines({Source::Address, static_cast<uint8_t>(address), {}}));
}

void Processor::logMessageStatsIp(const std::string &station, bool all)
{
    writeLogLines(messageLines(sourceOf(station, all)));
}

// Expands to the serial and the IP report of one device kind, which differ only in how the Source
// is made.
#define QUARNEL_DEVICE_KIND_REPORT(Serial, Ip, Statistics)                                                   \
    void Processor::Serial(int32_t address)                                                                  \
    {                                                                                                        \
        writeLogLines(deviceKindLines<Statistics>({Source::Address, static_cast<uint8_t>(address), {}}));    \
    }                                                                                                        \
    void Processor::Ip(const std::string &station, bool all)                                                 \
    {                                                                                                        \
        writeLogLines(deviceKindLines<Statistics>(sourceOf(station, all)));                                  \
    }

QUARNEL_DEVICE_KIND_REPORT(logEmiStats, logEmiStatsIp, EMIStatistics)
QUARNEL_DEVICE_KIND_REPORT(logEmsStats, logEmsStatsIp, EMSStatistics)
QUARNEL_DEVICE_KIND_REPORT(logVmsStats, logVmsStatsIp, VMSStatistics)
QUARNEL_DEVICE_KIND_REPORT(logMs3Stats, logMs3StatsIp, MS3Statistics)
QUARNEL_DEVICE_KIND_REPORT(logMs4Stats, logMs4StatsIp, MS4Statistics)
QUARNEL_DEVICE_KIND_REPORT(logEmi94xxStats, logEmi94xxStatsIp, EMI94xxStatistics)

void Processor::logDynamicStats(int32_t address)
{
    // One line per script-defined statistic in index order, each value looked up by name for the
    // address cut to 8 bits.
    const DynamicStatistics &statistics = *DynamicStatistics::getInstance();
    std::vector<std::string> lines;
    for (int i = 0; i < statistics.getStatCount(); ++i) {
        const std::string name = statistics.getStatName(i);
        lines.push_back(reportValueLine(
            name, static_cast<uint64_t>(statistics.getCount(static_cast<uint8_t>(address), name))));
    }
    writeLogLines(lines);
}

void Processor::logDynamicStatsIp(const std::string &station, bool all)
{
    const DynamicStatistics &statistics = *DynamicStatistics::getInstance();
    std::vector<std::string> lines;
    for (int i = 0; i < statistics.getStatCount(); ++i) {
        const std::string name = statistics.getStatName(i);
        // With all set the station is not used. Each int64_t value prints its low 32 bits as
        // signed, so -5 prints as -5 and 4294967296 prints as 0.
        const int64_t value = all ? statistics.getIpTotal(name) : statistics.getCountByName(station, name);
        lines.push_back(reportValueLine(name, static_cast<uint64_t>(value)));
    }
    writeLogLines(lines);
}

void Processor::logDeviceDetails(int32_t address)
{
    const uint8_t a = static_cast<uint8_t>(address);
    // The address line is written even when no device is configured there; geographic address,
    // serial number and sign type follow only for a device of a reported kind.
    std::vector<std::string> lines{"ELECTRONIC ADDRESS: " + toOctal3(a) + " (" + toHex2(a) + "H)"};
    for (std::string &line : detailLines(staticSignAt(a)))
        lines.push_back(std::move(line));
    writeLogLines(lines);
}

void Processor::logDeviceDetailsIp(const std::string &station)
{
    // The station is checked before any line is built, so a bad one ends the report before its
    // first line.
    requireIpStation(station);
    std::vector<std::string> lines{"IP ADDRESS: " + station};
    for (std::string &line : detailLines(staticSignNamed(station)))
        lines.push_back(std::move(line));
    writeLogLines(lines);
}

void Processor::logDeviceStats(int32_t address)
{
    const uint8_t a = static_cast<uint8_t>(address);
    // Only the counters of the configured device's own kind are shown; with no device, or one of
    // another kind, the report has no lines.
    writeLogLines(deviceLines(staticSignAt(a), {Source::Address, a, {}}));
}

void Processor::logDeviceStatsIp(const std::string &station)
{
    requireIpStation(station);
    writeLogLines(deviceLines(staticSignNamed(station), {Source::Station, 0, station}));
}
