/*
 * Checks the text of the interpreter's statistics and device reports against golden files. Each
 * case resets the statistics singletons and fills them with known counts. It then builds a fresh
 * harness with one EMI device and one IP VMS device, fixed settings and a fixed clock, and runs a
 * short script that logs to a file. The log, plus any runtime errors, is compared with the golden
 * file. A last test pins how a 64-bit counter is printed.
 */
#include "ScriptHarness.h"
#include "ScriptLogFiles.h"

#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "script/ReportLine.h"
#include "statistics/CommsStatistics.h"
#include "statistics/DynamicStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/EMSStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/VMSStatistics.h"

#include <gtest/gtest.h>

namespace {

// The IP station that gets the varied counts; the other station in the presets gets fewer, flatter
// counts, so the reports can tell the two apart.
const std::string station = "127.0.0.1:4001";

SystemTime fixedTime()
{
    // Given to the processor as its local clock, so every timestamp in a log is the same on each
    // run.
    return fixedLocalTime(2026, 12, 14, 23, 5, 9, 870);
}

template <class Statistics> void presetDeviceKind(int offset)
{
    Statistics &s = *Statistics::getInstance();
    // Counter i gets (i + offset) % 4 increments at address 5 and the station, and exactly one at
    // address 6 and the other station. With offset 2, counter 3 gets one and counter 2 none, so
    // each kind shows a different pattern that includes zeros.
    for (int i = 0; i < Statistics::counterCount; ++i) {
        for (int n = 0; n < (i + offset) % 4; ++n) {
            s.increment(5, i);
            s.incrementByName(station, i);
        }
        s.increment(6, i);
        s.incrementByName("127.0.0.1:4002", i);
    }
}

void destroyStatistics()
{
    // Dropping every singleton, COBS included, makes the next getInstance start empty, so counts
    // and devices from one case never add to the next.
    CommsStatistics::destroyInstance();
    DynamicStatistics::destroyInstance();
    EMIStatistics::destroyInstance();
    EMSStatistics::destroyInstance();
    VMSStatistics::destroyInstance();
    MS3Statistics::destroyInstance();
    MS4Statistics::destroyInstance();
    EMI94xxStatistics::destroyInstance();
    COBS::destroyInstance();
}

// Counters with distinct values at addresses 5 and 6 and two IP stations.
void presetStatistics()
{
    destroyStatistics();
    CommsStatistics &c = *CommsStatistics::getInstance();
    // Event i gets i + 1 counts at address 5 and the station, and i / 2 + 1 at address 6 and the
    // second station; event 3 gives 4 and 2.
    for (int i = 0; i < CommsStatistics::eventCount; ++i)
        for (int n = 0; n <= i; ++n) {
            c.increment(5, i);
            c.incrementByName(station, i);
            if (n % 2 == 0) {
                c.increment(6, i);
                c.incrementByName("127.0.0.1:4002", i);
            }
        }
    // Attempt slot n gets n % 3 + 1 counts; failures at address 5 go to the mirrored slot
    // attemptCount - 1 - n, while the station's failures go to slot n.
    for (int n = 0; n < CommsStatistics::attemptCount; ++n)
        for (int k = 0; k <= n % 3; ++k) {
            c.incrementReplyAttempt(5, n);
            c.incrementFailureAttempt(5, CommsStatistics::attemptCount - 1 - n);
            c.incrementReplyAttemptByName(station, n);
            c.incrementFailureAttemptByName(station, n);
        }
    for (int code : {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2A, 0x2B, 0x2C, 0x30, 0x31})
        for (int n = 0; n < code % 5 + 1; ++n) {
            c.incrementMessage(5, static_cast<uint8_t>(code));
            c.incrementMessage(0xFF, static_cast<uint8_t>(code));
            c.incrementMessageByName(station, static_cast<uint8_t>(code));
        }
    presetDeviceKind<EMIStatistics>(0);
    presetDeviceKind<EMSStatistics>(1);
    presetDeviceKind<VMSStatistics>(2);
    presetDeviceKind<MS3Statistics>(3);
    presetDeviceKind<MS4Statistics>(0);
    presetDeviceKind<EMI94xxStatistics>(1);
    DynamicStatistics &d = *DynamicStatistics::getInstance();
    d.defineStat("Passes");
    d.defineStat("Fails");
    d.increment(5, "Passes");
    d.increment(5, "Passes");
    d.increment(6, "Fails");
    d.incrementByName(station, "Fails");
    d.incrementByName("127.0.0.1:4002", "Passes");
}

// One device of each kind of the script's devices: an EMI at 012 and an IP VMS.
void presetDevices()
{
    COBS::getInstance()->addLCC(0, "UNKNOWN");
    const auto lcc = COBS::getInstance()->getLCC(0);
    lcc->addTransponder(0, "UNKNOWN");
    Transponder &transponder = *lcc->getTransponder(0);
    DeviceFactory::Entry emi;
    emi.type = DeviceFactory::DeviceType::EMI;
    emi.mnemonic = "EMI-1";
    emi.geographicAddress = "M25/4123A";
    emi.serialNumber = "SN 0042";
    // An octal literal equal to 10, which is why the serial report scripts ask for device 10.
    emi.address = 012;
    DeviceFactory::create(transponder, emi);
    DeviceFactory::Entry vms;
    vms.type = DeviceFactory::DeviceType::VMSSET;
    vms.family = 5;
    vms.mnemonic = "VMS_SET";
    vms.geographicAddress = "A1/77";
    vms.serialNumber = "V-9";
    // The VMS is keyed by station name instead of an address, which is what the IP report cases
    // look up.
    vms.name = station;
    DeviceFactory::create(transponder, vms);
}

std::filesystem::path goldenPath(const std::string &name)
{
    // Golden files live in the source tree, so update mode rewrites them there.
    return std::filesystem::path(QUARNEL_SOURCE_DIR) / "tests" / "script" / "golden" / (name + ".txt");
}

struct Case {
    const char *golden;
    std::vector<std::string> script;
    int serialRetries = 2;
};

// Runs each case's script on preset statistics and a fixed clock and compares the script log with
// its golden file (QUARNEL_UPDATE_GOLDEN=1 writes them instead). "{WIN}" stands for this
// machine's system name.
void checkReports(int mode, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        presetStatistics();
        ScriptHarness harness(mode);
        presetDevices();
        Configuration::getInstance()->setSerialRetries(c.serialRetries);
        Configuration::getInstance()->setIPRetries(1);
        Configuration::getInstance()->setTestLocation("Bay 3");
        Configuration::getInstance()->setName("J. Tester");
        harness.processor->setLocalClock(fixedTime);
        std::vector<std::string> script = c.script;
        // Routes the script log into a file that is read back after the run; in IP mode TESTER IP
        // is then put in front of it and becomes the first line.
        script.insert(script.begin(), "LOGFILE \"REPORT\"");
        if (mode == Parser::IpScriptMode)
            script.insert(script.begin(), "TESTER IP");
        ASSERT_TRUE(harness.open(script)) << c.golden;
        ASSERT_TRUE(harness.runToEnd()) << c.golden;
        std::string text = readFile(harness.processor->getCurrentLogFile());
        // Runtime errors are appended, so cases whose statements fail still leave output to
        // compare.
        for (const std::string &error : harness.runtimeErrors())
            text += "error " + error + "\n";
        const std::string win = getWindowsVersionName();
        // Only the first occurrence is replaced. The empty check matters because find of an empty
        // string returns 0, and the replace would then put {WIN} at the start.
        if (const auto at = text.find(win); at != std::string::npos && !win.empty())
            text.replace(at, win.size(), "{WIN}");
        if (std::getenv("QUARNEL_UPDATE_GOLDEN")) {
            std::ofstream(goldenPath(c.golden), std::ios::binary) << text;
            // Update mode writes the file and skips the comparison, so such a run passes whatever
            // the report says.
            continue;
        }
        EXPECT_EQ(text, readFile(goldenPath(c.golden))) << c.golden;
    }
    destroyStatistics();
}

TEST(Reports, SerialReportsMatchTheirGoldenFiles)
{
    // The ALL and 256 cases share one golden file, so address 256 must print the same report as
    // ALL.
    checkReports(
        Parser::SerialScriptMode,
        {
            {"header", {"LOGHEADER"}},
            {"comms_serial_5", {"LOGCOMMSSTATS 5"}},
            {"comms_serial_all", {"LOGCOMMSSTATS ALL"}},
            {"comms_serial_all", {"LOGCOMMSSTATS 256"}},
            {"comms_serial_retry_cap", {"LOGCOMMSSTATS 5"}, 25},
            {"messages_serial_5", {"LOGMSGSTATS 5"}},
            {"messages_serial_all", {"LOGMSGSTATS ALL"}},
            {"device_kinds_serial_5",
             {"LOGEMISTATS 5", "LOGEMSSTATS 5", "LOGVMSSTATS 5", "LOGMSTHREESTATS 5", "LOGMSFOURSTATS 5",
              "LOGINTELLIGENTINDICATORSTATS 5"}},
            {"device_kinds_serial_all", {"LOGEMISTATS ALL", "LOGMSFOURSTATS 0"}},
            {"dynamic_serial", {"LOGDYNAMICSTATS 5", "LOGDYNAMICSTATS 6", "LOGDYNAMICSTATS ALL"}},
            {"devices_serial",
             {"LOGDEVDETAILS 10", "LOGDEVSTATS 10", "LOGDEVDETAILS 11", "LOGDEVSTATS 11", "LOG \"end\""}},
        });
}

TEST(Reports, IpReportsMatchTheirGoldenFiles)
{
    // Several cases name an unconfigured station, or text that is not a station at all; whatever
    // the interpreter logs or reports as an error for them is part of the golden text.
    checkReports(
        Parser::IpScriptMode,
        {
            {"comms_ip_station", {"LOGCOMMSSTATS \"127.0.0.1:4001\""}},
            {"comms_ip_all", {"LOGCOMMSSTATS ALL"}},
            {"messages_ip", {"LOGMSGSTATS \"127.0.0.1:4001\"", "LOGMSGSTATS ALL"}},
            {"device_kinds_ip", {"LOGMSFOURSTATS \"127.0.0.1:4001\"", "LOGEMISTATS ALL"}},
            {"dynamic_ip",
             {"LOGDYNAMICSTATS \"127.0.0.1:4001\"", "LOGDYNAMICSTATS ALL", "LOGDYNAMICSTATS \"nowhere\""}},
            {"devices_ip",
             {"LOGDEVDETAILS \"127.0.0.1:4001\"", "LOGDEVSTATS \"127.0.0.1:4001\"",
              "LOGDEVDETAILS \"127.0.0.1:4009\"", "LOGDEVSTATS \"not a station\"", "LOG \"end\""}},
            {"invalid_station", {"LOG \"before\"", "LOGEMISTATS \"10.0.0.1\""}},
        });
}

} // namespace

namespace {

// Counters are 64-bit; a report prints their low 32 bits as a signed number.
TEST(Reports, ValuesPrintTheLow32BitsOfTheCounter)
{
    // 0x1'0000'0005 keeps only 5, and 0x8000'0000 has the top bit of the low half set, so it
    // prints as -2147483648.
    const std::pair<uint64_t, const char *> cases[] = {
        {5, "x: 5"},
        {0x1'0000'0005ull, "x: 5"},
        {0x7FFF'FFFFull, "x: 2147483647"},
        {0x8000'0000ull, "x: -2147483648"},
        {0xFFFF'FFFF'FFFF'FFFFull, "x: -1"},
    };
    for (const auto &[value, line] : cases)
        EXPECT_EQ(reportValueLine("x", value), line) << value;
}

} // namespace
