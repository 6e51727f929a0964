/*
 * Runs small device-table scripts in serial and IP modes and compares what they display and which
 * runtime errors they report. DeviceHarness reloads the shipped catalogue into fresh singletons
 * and resets them again afterwards. Its run method returns the displayed lines followed by the
 * errors, each prefixed with "error ". The table-driven tests use a new harness for each case. The
 * remaining tests inspect the resulting transponder, the messages sent or posted to the sink, and
 * the state of a real IP station.
 */
#include "ScriptHarness.h"
#include "support/IpLink.h"

#include "comms/link/IpSlaveLookup.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicSign.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "devices/StaticVMSCIE.h"

#include <gtest/gtest.h>

namespace {

// A harness with the shipped catalogue and an empty site.
struct DeviceHarness : ScriptHarness {
    // Serial mode is the default; slaves is handed to ScriptHarness so that IP scripts can resolve
    // stations through a caller's lookup.
    explicit DeviceHarness(int mode = Parser::SerialScriptMode, IpSlaveLookup *slaves = nullptr)
        : ScriptHarness(mode, true, slaves)
    {
        // Both singletons are destroyed before loading, so getInstance builds a new manager with
        // no devices left over from an earlier test.
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) +
                                                  "/assets/files/quarnel.csv");
    }
    // The singletons are reset again, so later tests do not see this test's devices.
    ~DeviceHarness()
    {
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
    }
    // The script is taken by value, so prepending a line does not change the caller's vector.
    std::vector<std::string> run(std::vector<std::string> script)
    {
        if (processor->getMode() == Parser::IpScriptMode)
            script.insert(script.begin(), "TESTER IP");
        // A single "did not run" entry makes an open or run failure show up as a mismatch against
        // the expected output.
        if (!open(script) || !runToEnd())
            return {"did not run"};
        std::vector<std::string> out = displayed();
        // Errors come after all displayed lines, so each Case's expected output lists displays
        // first and errors last.
        for (const std::string &error : runtimeErrors())
            out.push_back("error " + error);
        return out;
    }
    Transponder *transponder()
    {
        // This is the first transponder of LCC 0, or null when either one is absent.
        const auto lcc = COBS::getInstance()->getLCC(0);
        return lcc && lcc->getTransponder(0) ? lcc->getTransponder(0).get() : nullptr;
    }
};

// name labels a failed expectation, and after is the exact result that run is expected to return.
struct Case {
    const char *name;
    std::vector<std::string> script;
    std::vector<std::string> after;
};

TEST(DeviceTable, SerialScriptsDefineAndTestDevices)
{
    // Error numbers count lines from 0 in serial mode. In the address-257 case, the first DISPLAY
    // shows @A before any assignment (0), and then @A = 1 + 2*0 + 4*0 = 1. In the last case, -1 is
    // ISEMI's 0 plus GETCIETYPE's -1.
    const Case cases[] = {
        {"addresses 0, 255 and 511", {"SETDEVICE 0, \"EMI442\""}, {"error 0 (116) address out of range"}},
        {"address 255", {"SETDEVICE 255, \"EMI442\""}, {"error 0 (116) address out of range"}},
        {"address 511", {"SETDEVICE 511, \"EMI442\""}, {"error 0 (116) address out of range"}},
        {"an unknown type", {"SETDEVICE 1, \"XYZ\""}, {"error 0 (111) sign type 'XYZ' unknown"}},
        {"an MS3 type is not looked up",
         {"SETDEVICE 1, \"MS3_2x16\""},
         {"error 0 (111) sign type 'MS3_2x16' unknown"}},
        {"address 257 is address 1; the IS tests answer for the kind",
         {"SETDEVICE 257, \"EMI442\"", "DISPLAY \"@1A\"", "@A := ISEMI(1) + 2 * ISEMS(1) + 4 * ISVMS(1)",
          "@B := ISMSTHREE(1) + ISMSFOUR(1) + ISINTELLIGENTINDICATOR(1) + ISEMI(2) + ISEMI(255)",
          "DISPLAY \"@1A @1B\""},
         {"0", "1 0"}},
        {"a second definition replaces the first",
         {"SETDEVICE 3, \"EMI442\"", "SETDEVICE 3, \"ems2x16\"", "@A := ISEMI(3)", "@B := ISEMS(3)",
          "@C := ISSIGNTYPE(3, \"EMS2X16\")", "DISPLAY \"@1A @1B @1C\""},
         {"0 1 1"}},
        {"AMS removes the device",
         {"SETDEVICE 4, \"EMI94xx\"", "@A := ISINTELLIGENTINDICATOR(4)", "SETDEVICE 4, \"AMS\"",
          "@B := ISINTELLIGENTINDICATOR(4) + ISSIGNTYPE(4, \"AMS\")", "DISPLAY \"@1A @1B\""},
         {"1 0"}},
        {"VMS protocols and the CIE mode",
         {"SETDEVICE 5, \"VMS_CIE\"", "SETDEVICE 6, \"vms_cie\"", "SETDEVICE 7, \"TR2095\"",
          "@A := GETVMSPROTOCOL(5)", "@B := GETVMSPROTOCOL(6)", "@C := GETVMSPROTOCOL(7)",
          "@D := GETVMSPROTOCOL(8)", "@E := GETVMSPROTOCOL(255)", "SETVMSCIEMODE 5, 2", "SETVMSCIEMODE 6, 2",
          "@F := GETVMSCIETYPE(5)", "@G := GETCIEMODE(6)", "@H := ISVMS(6)",
          "DISPLAY \"@1A @1B @1C @1D @1E @1F @1G @1H\""},
         {"2 2 0 -1 -1 2 -1 1"}},
        {"CIE mode out of range",
         {"SETDEVICE 5, \"VMS_CIE\"", "SETCIEMODE 5, 3"},
         {"error 1 (129) cie mode out of range"}},
        {"CIE mode of another kind",
         {"SETDEVICE 5, \"VMS_CIE\"", "SETVMSCIEMODE 10, 1"},
         {"error 1 (130) address 012 not configured as a VMS CIE type"}},
        {"CIE type outside 1..254", {"@A := GETVMSCIETYPE(256)"}, {"error 0 (116) address out of range"}},
        {"nothing configured", {"@A := ISEMI(9) + GETCIETYPE(9)", "DISPLAY \"@1A\""}, {"-1"}},
    };
    // A new harness for each case keeps a device defined by one case out of the next.
    for (const Case &c : cases) {
        DeviceHarness harness;
        EXPECT_EQ(harness.run(c.script), c.after) << c.name;
    }
}

TEST(DeviceTable, SetDeviceStoresItsTextsAndWaitsForTheMainWindow)
{
    DeviceHarness harness;
    // An empty result means the script displayed nothing and raised no runtime error.
    EXPECT_TRUE(
        harness.run({"SETDEVICE 10, \"ems2x16\"", "SETDEVICE 11, \"EMI443\", \"M25/@1A\", \"SN1\""}).empty());
    ASSERT_NE(harness.transponder(), nullptr);
    const StaticSign *plain = harness.transponder()->getStaticSign(10);
    // The cast checks which sign class was built from the catalogue type.
    ASSERT_NE(dynamic_cast<const StaticEMS *>(plain), nullptr);
    // The type as the script wrote it; message sign types match ignoring case.
    EXPECT_EQ(plain->getMnemonic(), "ems2x16");
    EXPECT_NE(dynamic_cast<const StaticEMI *>(harness.transponder()->getStaticSign(11)), nullptr);
    EXPECT_EQ(plain->getGeographicAddress(), "Not specified");
    EXPECT_EQ(plain->getSerialNumber(), "Not specified");
    // "@1A" in the geographic address text is expanded with @A, which is still 0, giving "M25/0".
    EXPECT_EQ(harness.transponder()->getStaticSign(11)->getGeographicAddress(), "M25/0");
    EXPECT_EQ(harness.transponder()->getDynamicSign(11)->isConnected(), false);
    // Only sent messages are counted, one per SETDEVICE line, which gives 2.
    std::size_t sent = 0;
    for (const auto &m : harness.sink->messages())
        sent += m.message == WM_REQUEST_SET_DEVICE && m.sent;
    EXPECT_EQ(sent, 2u);
}

TEST(DeviceTable, IpScriptsNameDevicesByStation)
{
    const Case cases[] = {
        {"an invalid station",
         {"SETDEVICE \"10.0.0.1\", \"EMI442\""},
         {"error 1 (134) invalid ip address '10.0.0.1'"}},
        {"ISEMI refuses what ISSIGNTYPE takes",
         {"@A := ISSIGNTYPE(\"x\", \"EMI442\")", "DISPLAY \"@1A\"", "@A := ISEMI(\"x\")"},
         {"0", "error 3 (134) invalid ip address 'x'"}},
        {"defined and tested by station",
         {"SETDEVICE \"127.0.0.1:40@1A\", \"EMI442\"", "@A := ISEMI(\"127.0.0.1:400\")",
          "@B := ISSIGNTYPE(\"127.0.0.1:400\", \"emi442\")", "@C := ISEMS(\"127.0.0.1:400\")",
          "@D := GETVMSPROTOCOL(\"127.0.0.1:400\")", "DISPLAY \"@1A @1B @1C @1D\""},
         {"1 1 0 -1"}},
        {"the CIE mode by station",
         {"SETDEVICE \"127.0.0.1:1\", \"VMS_CIE\"", "SETVMSCIEMODE \"127.0.0.1:1\", 1",
          "@A := GETVMSCIETYPE(\"127.0.0.1:1\")", "DISPLAY \"@1A\"", "SETVMSCIEMODE \"127.0.0.1:2\", 1"},
         {"1", "error 5 (139) ip address '127.0.0.1:2' not configured as a VMS CIE type"}},
    };
    for (const Case &c : cases) {
        DeviceHarness harness(Parser::IpScriptMode);
        EXPECT_EQ(harness.run(c.script), c.after) << c.name;
    }
}

TEST(DeviceTable, AnIpRedefinitionKeepsTheConnectedFlagAndAnAmsRemovalIsPosted)
{
    DeviceHarness harness(Parser::IpScriptMode);
    EXPECT_TRUE(harness.run({"SETDEVICE \"127.0.0.1:7\", \"EMI442\""}).empty());
    // The station is marked connected between runs, so the redefinition to EMI443 must carry the
    // flag over.
    harness.transponder()->getDynamicSignByName("127.0.0.1:7")->setConnected(true);
    EXPECT_TRUE(harness.run({"SETDEVICE \"127.0.0.1:7\", \"EMI443\""}).empty());
    EXPECT_TRUE(harness.transponder()->getDynamicSignByName("127.0.0.1:7")->isConnected());
    // After AMS removes the device, ISEMI on the station gives 0.
    EXPECT_TRUE(harness.run({"SETDEVICE \"127.0.0.1:7\", \"AMS\"", "@A := ISEMI(\"127.0.0.1:7\")",
                             "DISPLAY \"@1A\""}) == std::vector<std::string>{"0"});
    EXPECT_EQ(harness.transponder()->getStaticSignByName("127.0.0.1:7"), nullptr);
    std::size_t posted = 0;
    for (const auto &m : harness.sink->messages())
        posted += m.message == WM_REQUEST_SET_DEVICE && !m.sent && m.lParam == 7;
    EXPECT_EQ(posted, 3u);
}

// A station dropped from the table is stopped and disconnected first: nothing would stop it later,
// since the end of a run stops only the stations still in the table.
TEST(DeviceTable, AnIpDeviceRemovedBySetDeviceHasItsStationStopped)
{
    // A real link with one station, registered in the lookup under its address, lets the test see
    // what removal does to it.
    IpLink link;
    IpSecondaryStation *station = link.addStation();
    const std::string address = link.address();
    IpSlaveLookup lookup;
    lookup.addStation(address, station);
    {
        DeviceHarness harness(Parser::IpScriptMode, &lookup);
        EXPECT_TRUE(harness.run({"SETDEVICE \"" + address + "\", \"AMS\""}).empty());
    }
    // Removal also drops the station from the lookup, so it cannot be found again.
    EXPECT_EQ(lookup.find(address), nullptr);
    EXPECT_FALSE(station->isRunning());
    EXPECT_FALSE(station->isMainConnected());
}

} // namespace
