// The tester configuration file: what each family creates in both layouts, the message and line of
// every fault, save-then-load round trips, the saves that are refused, and the atomic load.
#include "SiteFileFixture.h"

#include "configuration/DeviceFactory.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/StaticEMI.h"
#include "devices/StaticTwoPartSign.h"
#include "devices/StaticVMSCIE.h"

#include <atomic>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

// One line per registered device: where it stands, its configured fields and kinds, its CIE mode.
std::vector<std::string> describe(const Transponder &transponder)
{
    // typeOf is relied on to write type only when it succeeds, so EMI is only a placeholder. A
    // configured sign whose type it cannot tell shows "?".
    auto line = [](const std::string &where, const StaticSign *configured, const DynamicSign *live) {
        DeviceFactory::DeviceType type = DeviceFactory::DeviceType::EMI;
        const bool known = DeviceFactory::typeOf(*configured, type);
        std::string text = where + " " + configured->getMnemonic() + " [" +
                           configured->getGeographicAddress() + "] [" + configured->getSerialNumber() +
                           "] type " + (known ? std::to_string(int(type)) : "?") + " live " +
                           (live != nullptr ? typeid(*live).name() : "none");
        // Only CIE live signs add their mode text, such as NMCS1 or TRANS.
        if (const auto *cie = dynamic_cast<const DynamicVMSCIE *>(live))
            text += " " + cie->getCieModeText();
        if (live != nullptr && live->isConnected())
            text += " connected";
        return text;
    };
    std::vector<std::string> lines;
    // Addressed devices come first, in address order, then the devices registered by name. Two
    // descriptions can therefore be compared as vectors.
    for (int address = 0; address < Transponder::addressCount; ++address)
        if (const StaticSign *configured = transponder.getStaticSign(static_cast<uint8_t>(address)))
            lines.push_back(line(std::to_string(address), configured,
                                 transponder.getDynamicSign(static_cast<uint8_t>(address))));
    for (const auto &[name, configured] : transponder.getStaticSignsByName())
        if (configured != nullptr)
            lines.push_back(line(name, configured, transponder.getDynamicSignByName(name)));
    return lines;
}

// Serial layout with CRLF line ends. VMS_CIE takes its CIE mode as an extra field before the
// address.
const std::string serialDevices = "EMI442, 1, M25/4321A, EMI-1\r\n"
                                  "EMS2x16, 2, M25/4322A, EMS-2\r\n"
                                  "TR2095, 3, M25/4323A, VMS-3\r\n"
                                  "VMS_MM, 4, M25/4324A, VMS-4\r\n"
                                  "VMS_CIE, NMCS1, 5, M25/4325A, VMS-5\r\n";
// IP layout with LF line ends only, and an empty geographic address on EMS2x16 to show that an
// empty field is accepted.
const std::string ipDevices = "EMI442, 127.0.0.1:10001, M25/4321A, EMI-1\n"
                              "EMS2x16, 127.0.0.1:10002, , EMS-2\n"
                              "TR2095, 127.0.0.1:10003, M25/4323A, VMS-3\n"
                              "VMS_MM, 127.0.0.1:10004, M25/4324A, VMS-4\n"
                              "VMS_CIE, TRANS, 127.0.0.1:10005, M25/4325A, VMS-5\n";

class ConfigurationFileTest : public SiteFileTest {};

TEST_F(ConfigurationFileTest, EveryOnePartFamilyMakesItsPairInBothLayouts)
{
    std::string message;
    ASSERT_TRUE(loadConfiguration(write("devices.cfg", serialDevices), message)) << message;
    // transponder0 is fetched again after each load, because a load puts a new transponder in
    // place.
    std::shared_ptr<Transponder> serial = transponder0();
    ASSERT_TRUE(serial);
    const std::vector<std::string> serialLines = describe(*serial);
    ASSERT_EQ(serialLines.size(), 5u);
    // The type numbers seen here are EMI 0, EMS 1, VMS_MM 3 and VMS_CIE 4.
    EXPECT_EQ(serialLines[0],
              "1 EMI442 [M25/4321A] [EMI-1] type 0 live " + std::string(typeid(DynamicEMI).name()));
    EXPECT_EQ(serialLines[3],
              "4 VMS_MM [M25/4324A] [VMS-4] type 3 live " + std::string(typeid(DynamicVMSMM).name()));
    EXPECT_EQ(serialLines[4], "5 VMS_CIE [M25/4325A] [VMS-5] type 4 live " +
                                  std::string(typeid(DynamicVMSCIE).name()) + " NMCS1");
    EXPECT_EQ(serial->getSignCount(), 5);

    ASSERT_TRUE(loadConfiguration(write("devices.ip", ipDevices), message)) << message;
    std::shared_ptr<Transponder> ip = transponder0();
    const std::vector<std::string> ipLines = describe(*ip);
    ASSERT_EQ(ipLines.size(), 5u);
    // The live class of the EMS sign is compared with itself, so this line checks the name key and
    // the fields, not which class was made.
    EXPECT_EQ(ipLines[1], "127.0.0.1:10002 EMS2x16 [] [EMS-2] type 1 live " +
                              std::string(typeid(*ip->getDynamicSignByName("127.0.0.1:10002")).name()));
    EXPECT_EQ(ipLines[4], "127.0.0.1:10005 VMS_CIE [M25/4325A] [VMS-5] type 4 live " +
                              std::string(typeid(DynamicVMSCIE).name()) + " TRANS");
    // The IP load replaced the serial configuration whole.
    EXPECT_EQ(ip->getStaticSign(1), nullptr);
}

TEST_F(ConfigurationFileTest, TheSamplesMakeEveryFamilyAtBothPartsOfATwoPartSign)
{
    using Type = DeviceFactory::DeviceType;
    // Where each sample device stands (serial address, IP port), its type and its EMI part's place.
    const struct {
        int address;
        Type type;
        // An emiAddress of 0 marks a one-part sign. Otherwise it is the place of the pair's EMI
        // part.
        int emiAddress;
        const char *emiMnemonic;
    } devices[] = {
        {1, Type::EMI, 0, ""},
        {2, Type::EMS, 0, ""},
        {3, Type::VMSSET, 0, ""},
        {4, Type::VMSMM, 0, ""},
        {5, Type::VMSCIE, 0, ""},
        {10, Type::EMI, 0, ""},
        {11, Type::EMS, 0, ""},
        {14, Type::MS3Normal, 15, "EMI443"},
        {16, Type::MS3Int, 17, "EMI94xx"},
        {20, Type::MS4Normal, 21, "EMI445"},
        {22, Type::MS4Int, 23, "EMI94xx"},
        {30, Type::EMI94xx, 0, ""},
    };
    // The serial and IP samples go through the same checks, with places read as addresses in one
    // and as ports in the other.
    for (const bool ip : {false, true}) {
        SCOPED_TRACE(ip ? "IP" : "serial");
        std::string message;
        ASSERT_TRUE(loadConfiguration(sample(ip ? "Conf/Sample.ip" : "Conf/Sample.cfg"), message)) << message;
        const std::shared_ptr<Transponder> transponder = transponder0();
        auto nameOf = [](int port) { return "127.0.0.1:" + std::to_string(10000 + port); };
        auto configuredAt = [&](int place) {
            return ip ? transponder->getStaticSignByName(nameOf(place))
                      : transponder->getStaticSign(static_cast<uint8_t>(place));
        };
        auto liveAt = [&](int place) {
            return ip ? transponder->getDynamicSignByName(nameOf(place))
                      : transponder->getDynamicSign(static_cast<uint8_t>(place));
        };
        for (const auto &d : devices) {
            SCOPED_TRACE(d.address);
            const StaticSign *configured = configuredAt(d.address);
            DynamicSign *live = liveAt(d.address);
            ASSERT_TRUE(configured && live);
            DeviceFactory::DeviceType type = Type::EMI;
            ASSERT_TRUE(DeviceFactory::typeOf(*configured, type));
            EXPECT_EQ(type, d.type);
            EXPECT_FALSE(live->isConnected());
            if (d.emiAddress == 0)
                continue;
            // Both parts of a two-part sign find the one pair.
            EXPECT_EQ(configuredAt(d.emiAddress), configured);
            EXPECT_EQ(liveAt(d.emiAddress), live);
            const auto *pair = dynamic_cast<const StaticTwoPartSign *>(configured);
            ASSERT_TRUE(pair);
            EXPECT_EQ(pair->getEmiMnemonic(), d.emiMnemonic);
            // The pair counts as integrated exactly when its EMI part is an EMI94xx.
            EXPECT_EQ(pair->isIntegrated(), std::string(d.emiMnemonic) == "EMI94xx");
        }
        EXPECT_TRUE(dynamic_cast<DynamicMS3Normal *>(liveAt(14)));
        EXPECT_TRUE(dynamic_cast<DynamicMS4Int *>(liveAt(23)));
        EXPECT_TRUE(dynamic_cast<DynamicEMI94xx *>(liveAt(30)));
        EXPECT_EQ(dynamic_cast<DynamicVMSCIE *>(liveAt(5))->getCieModeText(), ip ? "TRANS" : "NMCS1");

        // Saved and loaded again: the same devices; a two-part sign written once, also when the IP
        // layout is saved twice in a row.
        const std::vector<std::string> loaded = describe(*transponder);
        const std::string saved = (m_folder.path() / (ip ? "again.ip" : "again.cfg")).string();
        ASSERT_TRUE(transponder->saveConfiguration(saved, message)) << message;
        // Saving twice to the same path checks that a second save still writes each pair once. The
        // find after it checks that MS3_2x16 appears only once.
        ASSERT_TRUE(transponder->saveConfiguration(saved, message)) << message;
        const std::string text = read(saved);
        // A pair is written as one line holding both places: the main place, the EMI mnemonic, the
        // EMI place, then the geographic address and the serial number.
        EXPECT_NE(text.find(ip ? "\r\nMS3_2x16, 127.0.0.1:10014, EMI443, 127.0.0.1:10015, M25/4330B, MS3-0014"
                               : "\r\nMS3_2x16, 14, EMI443, 15, M25/4330B, MS3-0014"),
                  std::string::npos);
        EXPECT_EQ(text.find("MS3_2x16", text.find("MS3_2x16") + 1), std::string::npos);
        ASSERT_TRUE(loadConfiguration(saved, message)) << message;
        EXPECT_EQ(describe(*transponder0()), loaded);
    }
}

TEST_F(ConfigurationFileTest, TwoPartSignFaultsNameTheirField)
{
    const struct {
        std::string text;
        bool ip;
        const char *message;
    } cases[] = {
        {"MS3_2x16, 10, EMI448, 11, g, s", false, "MS3/MS4 doesn't support this EMI sign type \"EMI448\""},
        {"MS4_2, 10, emi442, 11, g, s", false, "MS3/MS4 doesn't support this EMI sign type \"emi442\""},
        {"MS3_2x16, 10, EMI442, 10, g, s", false, "invalid MS3/MS4 EMI address \"10\""},
        {"MS3_2x16, 10, EMI442, 255, g, s", false, "invalid MS3/MS4 EMI address \"255\""},
        {"EMI442, 11, g, s\nMS3_2x16, 10, EMI442, 11, g, s", false, "Re-definition Address \"11\""},
        {"MS3_2x16, 10, EMI442, 11, g, s\nEMI442, 11, g, s", false, "Re-definition address \"11\""},
        {"MS4_4, 127.0.0.1:1, EMI94xx, 127.0.0.1, g, s", true,
         "Invalid MS3/MS4 EMI IP Address \"127.0.0.1\""},
        {"MS4_4, 127.0.0.1:1, EMI94xx, 127.0.0.1:1, g, s", true,
         "Re-definition MS3/MS4 EMI IP Address \"127.0.0.1:1\""},
        {"EMI442, 127.0.0.1:2, g, s\nMS4_4, 127.0.0.1:1, EMI94xx, 127.0.0.1:2, g, s", true,
         "Re-definition IP Address \"127.0.0.1:2\""},
        {"MS4_4, 127.0.0.1:1, EMI94xx, 127.0.0.1:2, g, s\nEMI442, 127.0.0.1:2, g, s", true,
         "Re-definition IP Address \"127.0.0.1:2\""},
    };
    // EMI mnemonics must match exactly, so lowercase emi442 is refused, and an EMI place equal to
    // the sign's own place, or 255, is invalid. A clash reads "Address" when the plain EMI442 came
    // first and "address" when it came second.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string message;
        EXPECT_FALSE(loadConfiguration(write(c.ip ? "bad.ip" : "bad.cfg", c.text), message));
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(ConfigurationFileTest, EachFaultNamesItsFieldAndLine)
{
    const struct {
        const char *what;
        std::string text;
        bool ip;
        const char *message;
        int line;
    } cases[] = {
        {"header only", "; a comment\r\n\r\n; another\r\n", false, "empty configuration file", 4},
        {"cut short", "EMI442, 1\r\n", false, "empty configuration file", 2},
        {"unknown type", "EMI442, 1, g, s\r\nFOO, 2, g, s", false, "invalid or unknown sign type \"FOO\"", 2},
        {"CIE mode", "VMS_CIE, decode, 5, g, s", false, "invalid or unknown CIE mode \"decode\"", 1},
        {"address 0", "EMI442, 1, g, s\r\nEMI442, 0, g, s\r\n", false, "invalid address \"0\" ", 2},
        {"address 255", "EMI442,\r\n255, g, s", false, "invalid address \"255\" ", 2},
        {"address text", "EMI442, 1a, g, s", false, "invalid address \"1a\" ", 1},
        {"address twice", "EMI442, 7, g, s\nEMS2x16, 7, g, s", false, "Re-definition address \"7\"", 2},
        {"no port", "EMI442, 127.0.0.1, g, s", true, "Invalid IP Address \"127.0.0.1\"", 1},
        {"serial address in IP", "EMI442, 5, g, s", true, "Invalid IP Address \"5\"", 1},
        {"name twice", "EMI442, 127.0.0.1:1, g, s\n\nTR2095, 127.0.0.1:1, g, s", true,
         "Re-definition IP Address \"127.0.0.1:1\"", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        EXPECT_FALSE(loadConfiguration(write(c.ip ? "bad.ip" : "bad.cfg", c.text), message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(COBS::getInstance()->getLineNumber(), c.line);
        // Nothing of the failed file was registered, not even LCC 0.
        EXPECT_EQ(COBS::getInstance()->getLCC(0), nullptr);
    }
    std::string message;
    // A missing file fails before any line is read, so only the message is checked.
    EXPECT_FALSE(loadConfiguration((m_folder.path() / "missing.cfg").string(), message));
    EXPECT_EQ(message, "unable to open config file.");
}

TEST_F(ConfigurationFileTest, FieldsNotLinesDriveTheReader)
{
    // An entry over three lines; an extra field skipped with the rest of its line; an empty last
    // field that completes an entry lacking only its serial number.
    std::string message;
    // The first entry is EMI442, then 1 on the next line, then g1 and s1 on the third; extra and
    // more are dropped up to the line end. EMS2x16, 2, g2 ends at the end of the file with an
    // empty serial number, which shows as [].
    ASSERT_TRUE(loadConfiguration(write("fields.cfg", "EMI442,\n 1,\n g1, s1, extra, more\nEMS2x16, 2, g2\n"),
                                  message))
        << message;
    const std::vector<std::string> lines = describe(*transponder0());
    ASSERT_EQ(lines.size(), 2u);
    // Only the prefix is compared, which leaves out the type number and the live class.
    EXPECT_EQ(lines[0].substr(0, 23), "1 EMI442 [g1] [s1] type");
    EXPECT_EQ(lines[1].substr(0, 22), "2 EMS2x16 [g2] [] type");
}

TEST_F(ConfigurationFileTest, SaveThenLoadGivesTheSameDevicesInBothLayouts)
{
    for (const auto &[name, devices] :
         {std::pair<std::string, std::string>{"a.cfg", serialDevices}, {"a.ip", ipDevices}}) {
        SCOPED_TRACE(name);
        std::string message;
        ASSERT_TRUE(loadConfiguration(write(name, devices), message)) << message;
        const std::vector<std::string> loaded = describe(*transponder0());
        const std::string saved = (m_folder.path() / ("saved-" + name)).string();
        ASSERT_TRUE(transponder0()->saveConfiguration(saved, message)) << message;
        const std::string text = read(saved);
        // rfind at position 0 checks that the file starts with the header.
        EXPECT_EQ(text.rfind("; Tester 4.03 Configuration File\r\n; Mnemonic : string\r\n", 0), 0u);
        EXPECT_NE(text.find("; Serial Number : string\r\n\r\n"), std::string::npos);
        // The saved file does not end with a line break.
        EXPECT_NE(text.back(), '\n');
        ASSERT_TRUE(loadConfiguration(saved, message)) << message;
        EXPECT_EQ(describe(*transponder0()), loaded);
    }
}

TEST_F(ConfigurationFileTest, SaveChoosesTheLayoutByExtensionAsTheLoadDoes)
{
    std::string message;
    ASSERT_TRUE(loadConfiguration(write("one.cfg", "EMI442, 9, g, s"), message));
    // Only the last extension picks the layout, in either case: site.ip.cfg is serial and site.IP
    // is IP.
    for (const auto &[name, line] : {std::pair<const char *, const char *>{"site.ip.cfg", "EMI442, 9, g, s"},
                                     {"site.IP", "EMI442, 0.0.0.0:0"}}) {
        // The serial device has no name: in the IP layout it is not written at all.
        const std::string path = (m_folder.path() / name).string();
        ASSERT_TRUE(transponder0()->saveConfiguration(path, message)) << message;
        const bool written = read(path).find(std::string("\r\n") + line) != std::string::npos;
        EXPECT_EQ(written, std::string(name) == "site.ip.cfg") << name;
        EXPECT_EQ(ConfigurationFile::isIpLayout(path), std::string(name) == "site.IP");
    }
}

TEST_F(ConfigurationFileTest, SaveRefusesWhatCouldNotBeReadBackAndKeepsTheOldFile)
{
    const std::string path = write("kept.cfg", "old content");
    // A bare transponder outside the site, so the save works only on the devices added here and
    // nothing loaded gets in the way.
    auto transponder = std::make_shared<Transponder>(0, "UNKNOWN");
    // The signs are registered by raw pointer first and then handed to the transponder to own.
    // After adoptDevices the unique_ptrs are empty.
    auto add = [&](std::unique_ptr<StaticSign> configured, std::unique_ptr<DynamicSign> live) {
        transponder->addStaticSign(configured.get());
        transponder->addDynamicSign(live.get());
        transponder->adoptDevices(std::move(configured), std::move(live));
    };
    const struct {
        const char *what;
        const char *mnemonic;
        const char *geographicAddress;
        const char *serialNumber;
        bool cieLive;
        const char *message;
    } cases[] = {
        {"comma", "EMI442", "M1/1234A,x", "s", false,
         "device at address 1 (\"EMI442\") cannot be saved: geographic address \"M1/1234A,x\" holds ',' or "
         "';' or a "
         "line break, or begins or ends with a blank"},
        {"semicolon", "EMI442", "g", "s;1", false,
         "device at address 1 (\"EMI442\") cannot be saved: serial number \"s;1\" holds ',' or ';' or a line "
         "break, or "
         "begins or ends with a blank"},
        {"blank", "EMI442", " g", "s", false,
         "device at address 1 (\"EMI442\") cannot be saved: geographic address \" g\" holds ',' or ';' or a "
         "line "
         "break, or begins or ends with a blank"},
        {"CIE type, other live kind", "VMS_CIE", "g", "s", false,
         "device at address 1 (\"VMS_CIE\") cannot be saved: its CIE mode does not match its sign type"},
        {"CIE live, other type", "VMS_MM", "g", "s", true,
         "device at address 1 (\"VMS_MM\") cannot be saved: its CIE mode does not match its sign type"},
        {"unknown type", "NOSUCH", "g", "s", false,
         "device at address 1 (\"NOSUCH\") cannot be saved: its sign type is not in the catalogue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // clear empties the transponder so that each case holds only its one device at address 1.
        transponder->clear();
        // A mnemonic starting with VMS gets a CIE static sign with either a CIE or an MM live
        // sign. This sets the mode against the type both ways round.
        if (std::string(c.mnemonic).rfind("VMS", 0) == 0)
            add(std::make_unique<StaticVMSCIE>(transponder.get(), 1, c.geographicAddress, sfVMS, c.mnemonic,
                                               c.serialNumber),
                c.cieLive
                    ? std::unique_ptr<DynamicSign>(std::make_unique<DynamicVMSCIE>(transponder.get(), 1))
                    : std::make_unique<DynamicVMSMM>(transponder.get(), 1));
        else
            add(std::make_unique<StaticEMI>(transponder.get(), 1, c.geographicAddress, sfEMI, c.mnemonic,
                                            c.serialNumber),
                std::make_unique<DynamicEMI>(transponder.get(), 1));
        std::string message;
        EXPECT_FALSE(transponder->saveConfiguration(path, message));
        EXPECT_EQ(message, c.message);
        // Each refusal leaves the earlier file exactly as it was.
        EXPECT_EQ(read(path), "old content");
    }
}

TEST_F(ConfigurationFileTest, SaveThatCannotWriteSaysSoAndKeepsWhatWasThere)
{
    std::string message;
    ASSERT_TRUE(loadConfiguration(write("one.cfg", "EMI442, 9, g, s"), message));
    // A path inside a folder that does not exist cannot be written. Only the start of the message
    // is fixed.
    EXPECT_FALSE(
        transponder0()->saveConfiguration((m_folder.path() / "no-folder" / "x.cfg").string(), message));
    EXPECT_EQ(message.rfind("unable to write config file", 0), 0u);

    // A folder in the way: the rename fails, the folder and its content stay, no temporary is left.
    const std::filesystem::path blocked = m_folder.path() / "blocked.cfg";
    std::filesystem::create_directories(blocked / "inside");
    message.clear();
    EXPECT_FALSE(transponder0()->saveConfiguration(blocked.string(), message));
    EXPECT_EQ(message.rfind("unable to write config file", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    // path plus .new is the temporary file this check looks for.
    EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".new"));
}

TEST_F(ConfigurationFileTest, AFailedLoadLeavesTheRunningConfigurationAndALoadSwapsItWhole)
{
    std::string message;
    ASSERT_TRUE(loadConfiguration(write("good.cfg", serialDevices), message));
    const std::shared_ptr<Transponder> before = transponder0();
    const std::vector<std::string> devices = describe(*before);

    // Address 300 fails on the second entry, after EMS2x16 at 20 was read, yet nothing from this
    // file reaches the running site.
    EXPECT_FALSE(loadConfiguration(write("bad.cfg", "EMS2x16, 20, g, s\nEMI442, 300, g, s"), message));
    EXPECT_EQ(transponder0(), before);
    EXPECT_EQ(describe(*before), devices);
    EXPECT_EQ(before->getStaticSign(20), nullptr);

    // A driver that holds the old transponder keeps a working site after a load replaced it.
    ASSERT_TRUE(loadConfiguration(write("other.cfg", "EMS2x16, 20, g, s"), message));
    EXPECT_NE(transponder0(), before);
    EXPECT_EQ(describe(*before), devices);
    // The old transponder, already replaced in the site, still handles a frame for device 1 and
    // records that message as valid.
    const DataPacket status = serialFrame(1, 0x23, 0, 0x41);
    before->processRs485Message(&status, 0, DateTimestamp());
    bool valid = false;
    before->isMessageValid(1, 0x23, valid);
    EXPECT_TRUE(valid);
}

TEST_F(ConfigurationFileTest, ADriverKeepsDispatchingWhileLoadsSwapTheConfiguration)
{
    std::string message;
    const std::string good = write("good.cfg", serialDevices);
    const std::string bad = write("bad.cfg", "EMI442, 1, g, s\nEMI442, 0, g, s");
    ASSERT_TRUE(loadConfiguration(good, message));
    std::atomic<bool> stop{false};
    std::atomic<int> dispatched{0};
    // The driver thread reads transponder0 for every frame. The shared_ptr it holds keeps a
    // replaced transponder alive until that frame is handled.
    std::thread driver([&] {
        const DataPacket frames[] = {serialFrame(1, 0x23, 0, 0x41), serialFrame(2, 0x22, 0, 0),
                                     serialFrame(5, 0x23, 0, 0)};
        while (!stop.load()) {
            // As the receive path does: the site looked up afresh for every frame.
            for (const DataPacket &frame : frames)
                if (const std::shared_ptr<Transponder> transponder = transponder0())
                    transponder->processRs485Message(&frame, 0, DateTimestamp());
            ++dispatched;
        }
    });
    // Each round swaps in a fresh configuration and then fails a load, so the driver meets both a
    // replacement and a refused load.
    for (int round = 0; round < 20; ++round) {
        EXPECT_TRUE(loadConfiguration(good, message)) << message;
        EXPECT_FALSE(loadConfiguration(bad, message));
    }
    // Waiting for ten rounds makes sure the driver really ran during or after the loads.
    while (dispatched.load() < 10)
        std::this_thread::yield();
    stop = true;
    driver.join();
    // The last good load still stands because the failed load after it changes nothing, so five
    // devices remain.
    EXPECT_EQ(describe(*transponder0()).size(), 5u);
}

} // namespace
