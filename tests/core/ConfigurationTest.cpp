/*
 * Checks the settings singleton against a settings file in a fresh temporary program folder. Each
 * test writes the file, or leaves it out, then restarts (destroyInstance followed by getInstance)
 * and reads the values back through the getters. Saves are compared as exact text, including the
 * CR LF line ends, blank lines and section order. TearDown destroys the instance so the next test
 * starts from a fresh load. The last two tests drive getters, setters, save and the first
 * getInstance from several threads at once.
 */
#include "core/settings/Configuration.h"

#include "support/FileText.h"
#include "support/SpecialFiles.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so the instance goes before
    // m_folder does. Without it, the next test's getInstance would return this test's settings
    // instead of reading its own file.
    void TearDown() override { Configuration::destroyInstance(); }

    // The tests rely on the instance reading and saving this exact path inside the temporary
    // folder.
    std::filesystem::path iniPath() const { return m_folder.path() / Configuration::fileName; }
    // Binary mode keeps the CR LF pairs of the test texts as written. The temporary stream is
    // closed, and its text flushed, at the end of the statement, before any restart reads the
    // file.
    void writeIni(const std::string &text) const { std::ofstream(iniPath(), std::ios::binary) << text; }
    // Reads the settings file afresh, as the next start of the program does.
    Configuration *restart()
    {
        Configuration::destroyInstance();
        return Configuration::getInstance();
    }

    TempProgramFolder m_folder;
};

// With no settings file, every getter gives its built-in default, and isSerialChanged starts true.
TEST_F(ConfigurationTest, MissingFileGivesEveryDefault)
{
    Configuration *c = Configuration::getInstance();
    EXPECT_TRUE(c->isSerialChanged());
    EXPECT_EQ(c->getCommsMode(), 1);
    EXPECT_EQ(c->getPort(), 1);
    EXPECT_EQ(c->getBaudRate(), 2400);
    EXPECT_EQ(c->getParity(), 2);
    EXPECT_EQ(c->getStopBits(), 0);
    EXPECT_EQ(c->getDataBits(), 8);
    EXPECT_EQ(c->getSerialRetries(), 2);
    EXPECT_EQ(c->getSerialReplyTimeout(), 100);
    EXPECT_EQ(c->getInterCharacterTimeout(), 6);
    EXPECT_EQ(c->getInterPacketDelay(), 7);
    EXPECT_EQ(c->getTurnaroundDelay(), 7);
    EXPECT_EQ(c->getStatusReplyDelay(), 300);
    EXPECT_EQ(c->getVMSStatusReplyDelay(), 5000);
    EXPECT_EQ(c->getSetAllAspectsInterDelay(), 5000);
    EXPECT_EQ(c->getRequestTestResultsDelay(), 200);
    EXPECT_EQ(c->getEMSTestSequenceDelay(), 5000);
    EXPECT_EQ(c->getEMITestSequenceDelay(), 10);
    EXPECT_EQ(c->getModemLinkTimeout(), 50);
    EXPECT_EQ(c->getFastPollInterDelay(), 10);
    EXPECT_EQ(c->getFastPollReplyTimeout(), 100);
    EXPECT_EQ(c->getIPFastPollInterDelay(), 100);
    EXPECT_EQ(c->getIPFastPollReplyTimeout(), 20000);
    EXPECT_EQ(c->getKeepAliveTimeout(), 300);
    EXPECT_EQ(c->getIPRetries(), 0);
    EXPECT_EQ(c->getIPReplyTimeout(), 10000);
    EXPECT_EQ(c->getHDLCTxTimeout(), 750);
    EXPECT_EQ(c->getHDLCRxTimeout(), 450);
    EXPECT_EQ(c->getName(), "Not specified");
    EXPECT_EQ(c->getTestLocation(), "Not specified");
    EXPECT_EQ(c->getFlasherSyncBroadcast(), 0);
    EXPECT_EQ(c->getFlasherSyncBroadcastInterval(), 60);
    EXPECT_EQ(c->getFlasherSyncBroadcastDimBright(), 0);
    EXPECT_EQ(c->getLuminanceBroadcast(), 1);
    EXPECT_EQ(c->getLuminanceBroadcastInterval(), 60);
    EXPECT_EQ(c->getLuminanceBroadcastLevel(), 1);
    EXPECT_EQ(c->getLuminanceBroadcastDimBright(), 0);
    EXPECT_EQ(c->getMulticastAddress(), "224.0.0.12:10002");
    EXPECT_EQ(c->getIPBroadcastMethod(), 1);
    EXPECT_EQ(c->getMode(), 11);
    EXPECT_EQ(c->getTimerResolution(), 1);
    EXPECT_EQ(c->getAppPriorityClass(), 256);
    EXPECT_EQ(c->getAppThreadPriority(), 2);
    EXPECT_EQ(c->getCommsThreadPriority(), 2);
    EXPECT_EQ(c->getScriptThreadPriority(), 1);
    // ipStatusReplyWait is a static member, read from the class rather than the instance.
    EXPECT_EQ(Configuration::ipStatusReplyWait, 25000);
}

// quarnel.ini read at start-up as a FIFO or far beyond any settings file: the defaults at once,
// and the reason for the start-up notice; a save puts a real file in its place.
TEST_F(ConfigurationTest, AFifoOrAHugeFileGivesTheDefaultsAtOnceAndSaysWhy)
{
    {
        specialfiles::Fifo fifo(iniPath());
        ASSERT_TRUE(fifo.made());
        Configuration *c = Configuration::getInstance();
        EXPECT_TRUE(fifo.done()) << "the settings waited on the FIFO";
        EXPECT_EQ(c->getPort(), 1);
        // The load error gives the bare file name, not the full path, then the reason after a
        // colon.
        EXPECT_EQ(c->getLoadError(), "quarnel.ini: is not a regular file");
        Configuration::destroyInstance();
    }
    // The file is 104857600 bytes, ten times the 10485760-byte limit named in the message.
    ASSERT_TRUE(specialfiles::makeHugeFile(iniPath()));
    Configuration *c = Configuration::getInstance();
    EXPECT_EQ(c->getBaudRate(), 2400);
    EXPECT_EQ(c->getLoadError(), "quarnel.ini: is too large to be read (104857600 bytes, at most 10485760)");
    // Saving replaces the oversized file with a real settings file, so the next load reports no
    // error.
    ASSERT_TRUE(c->save());
    Configuration::destroyInstance();
    EXPECT_EQ(Configuration::getInstance()->getLoadError(), "");
}

TEST_F(ConfigurationTest, SavedDefaultsMatchTheShippedFileByteForByte)
{
    ASSERT_TRUE(Configuration::getInstance()->save());
    // Both the expected data file and the shipped quarnel.ini must equal the saved defaults, so
    // changing any default means updating both files.
    const std::string golden =
        readFile(std::filesystem::path(QUARNEL_SOURCE_DIR) / "tests/core/data/quarnel-defaults.ini");
    // An unreadable or empty data file would make the comparisons below say nothing, so the test
    // stops here instead.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(readFile(iniPath()), golden);
    EXPECT_EQ(readFile(std::filesystem::path(QUARNEL_SOURCE_DIR) / "assets/files/quarnel.ini"), golden);
    // Nothing but the settings file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()), {}), 1);
}

TEST_F(ConfigurationTest, LoadReadsWordsNumbersAndTextsAsTheTableSays)
{
    // Each row writes one settings text, restarts, and reads one value through get; expected is
    // that value as an int.
    struct Case {
        const char *ini;
        std::function<int(Configuration &)> get;
        int expected;
    };
    auto port = [](Configuration &c) { return c.getPort(); };
    auto retries = [](Configuration &c) { return c.getSerialRetries(); };
    // int{} refuses a narrowing conversion, so these lines compile only while getParity and
    // getStopBits return a type that fits in int.
    auto parity = [](Configuration &c) { return int{c.getParity()}; };
    auto stopBits = [](Configuration &c) { return int{c.getStopBits()}; };
    auto commsMode = [](Configuration &c) { return c.getCommsMode(); };
    auto flasher = [](Configuration &c) { return c.getFlasherSyncBroadcast(); };
    auto luminance = [](Configuration &c) { return c.getLuminanceBroadcast(); };
    auto flasherDimBright = [](Configuration &c) { return c.getFlasherSyncBroadcastDimBright(); };
    auto luminanceDimBright = [](Configuration &c) { return c.getLuminanceBroadcastDimBright(); };
    auto method = [](Configuration &c) { return c.getIPBroadcastMethod(); };
    auto baudRate = [](Configuration &c) { return c.getBaudRate(); };
    // The rows encode these rules. Ports outside 1..255 fall back to 1, and a negative retry count
    // falls back to 2. Section and key names ignore case, and blanks round '=' and CR LF line ends
    // are accepted. Parity takes a word or its first letter in any case. Both 'X' and an empty
    // value give 0, while a missing key keeps the default 2. An empty or non-numeric baud rate
    // keeps 2400. StopBits wants exactly '1.5', as '1.50' gives 0.
    const Case cases[] = {
        {"[Serial]\nPort=0\n", port, 1},
        {"[Serial]\nPort=256\n", port, 1},
        {"[Serial]\nPort=255\n", port, 255},
        {"[serial]\r\nport = 7\r\n", port, 7},
        {"[Timing]\nSerialRetries=-1\n", retries, 2},
        {"[Timing]\nSerialRetries=0\n", retries, 0},
        {"[Serial]\nParity=o\n", parity, 1},
        {"[Serial]\nParity=Even\n", parity, 2},
        {"[Serial]\nParity=X\n", parity, 0},
        {"[Serial]\nParity=mark\n", parity, 3},
        {"[Serial]\nParity=S\n", parity, 4},
        {"[Serial]\nParity=none\n", parity, 0},
        {"[Serial]\nParity=\n", parity, 0},
        {"[Serial]\n", parity, 2},
        {"[Serial]\nBaudRate=\n", baudRate, 2400},
        {"[Serial]\nStopBits=1.50\n", stopBits, 0},
        {"[Serial]\nStopBits=1.5\n", stopBits, 1},
        {"[Serial]\nStopBits=2\n", stopBits, 2},
        {"[Serial]\nCommsMode=RS-485\n", commsMode, 1},
        {"[Serial]\nCommsMode=modem\n", commsMode, 3},
        {"[Serial]\nCommsMode=Rs232\n", commsMode, 0},
        {"[Serial]\nBaudRate=abc\n", baudRate, 2400},
        {"[Serial]\nBaudRate=19200\n", baudRate, 19200},
        {"[Broadcasts]\nFlasherSyncBroadcast=yes\n", flasher, 0},
        {"[Broadcasts]\nFlasherSyncBroadcast=off\n", flasher, 1},
        {"[Broadcasts]\nFlasherSyncBroadcast=NTP\n", flasher, 2},
        {"[Broadcasts]\nLuminanceBroadcast=yes\n", luminance, 1},
        {"[Broadcasts]\nLuminanceBroadcast=On\n", luminance, 0},
        {"[Broadcasts]\nLuminanceBroadcast=ntp\n", luminance, 2},
        {"[Broadcasts]\nFlasherSyncBroadcastDimBright=Bright\n", flasherDimBright, 1},
        {"[Broadcasts]\nLuminanceBroadcastDimBright=brighter\n", luminanceDimBright, 0},
        {"[Broadcasts]\nIPBroadcastMethod=tcpip\n", method, 0},
        {"[Broadcasts]\nIPBroadcastMethod=TCP\n", method, 0},
        {"[Broadcasts]\nIPBroadcastMethod=tc\n", method, 1},
    };
    // In the broadcast rows, 'yes' gives each setting's own default: 0 for the flasher, 1 for
    // luminance. 'off' and 'On' map to 1 and 0, and 'NTP' in any case to 2. 'brighter' is not
    // taken as 'Bright'. IPBroadcastMethod takes 'tcpip' and 'TCP' as 0, while 'tc' keeps the
    // default 1.
    for (const Case &c : cases) {
        writeIni(c.ini);
        // Each row is a fresh start from its own file, and the streamed ini text names the failing
        // row.
        EXPECT_EQ(c.get(*restart()), c.expected) << c.ini;
    }
}

TEST_F(ConfigurationTest, TextsAreCutToTheirLengthsAndChecked)
{
    // An empty Name falls back to 'Not specified', and TestLocation is cut to its first 25
    // characters. The address with octet 300 is refused whole, leaving the default address.
    writeIni("[Session]\r\nName=\r\nTestLocation=A location longer than twenty-five\r\n"
             "[Broadcasts]\r\nMulticastAddress=224.0.0.300:1\r\n");
    Configuration *c = restart();
    EXPECT_EQ(c->getName(), "Not specified");
    EXPECT_EQ(c->getTestLocation(), "A location longer than tw");
    EXPECT_EQ(c->getMulticastAddress(), "224.0.0.12:10002");

    // Name keeps only its first 15 characters, which gives 'Operator name t'.
    writeIni("[Session]\nName=Operator name that is long\n[Broadcasts]\nMulticastAddress=239.1.2.3:5000\n");
    c = restart();
    EXPECT_EQ(c->getName(), "Operator name t");
    EXPECT_EQ(c->getMulticastAddress(), "239.1.2.3:5000");

    // A valid address cut at 21 characters would be another address: it must not be taken.
    writeIni("[Broadcasts]\nMulticastAddress=239.1.2.3:5000 trailing words\n");
    EXPECT_EQ(restart()->getMulticastAddress(), "224.0.0.12:10002");
}

// Every setter gets a value away from its default. The two texts sit exactly at their 15 and 25
// character limits and the address is at its longest. One save and a restart must give back every
// value.
TEST_F(ConfigurationTest, SettingsSurviveASaveAndTheNextStart)
{
    Configuration *c = Configuration::getInstance();
    c->setCommsMode(3);
    c->setPort(17);
    c->setBaudRate(9600);
    c->setParity(4);
    c->setStopBits(2);
    c->setSerialRetries(5);
    // These twenty values, 101 to 120, are set in the order the timings array below reads them
    // back, so entry i must equal 101 + i. IPRetries at 117 travels with the timings.
    c->setSerialReplyTimeout(101);
    c->setInterCharacterTimeout(102);
    c->setInterPacketDelay(103);
    c->setTurnaroundDelay(104);
    c->setStatusReplyDelay(105);
    c->setVMSStatusReplyDelay(106);
    c->setSetAllAspectsInterDelay(107);
    c->setRequestTestResultsDelay(108);
    c->setEMSTestSequenceDelay(109);
    c->setEMITestSequenceDelay(110);
    c->setModemLinkTimeout(111);
    c->setFastPollInterDelay(112);
    c->setFastPollReplyTimeout(113);
    c->setIPFastPollInterDelay(114);
    c->setIPFastPollReplyTimeout(115);
    c->setKeepAliveTimeout(116);
    c->setIPRetries(117);
    c->setIPReplyTimeout(118);
    c->setHDLCTxTimeout(119);
    c->setHDLCRxTimeout(120);
    c->setName("Fifteen chars!!");
    c->setTestLocation("Twenty-five characters!!!");
    c->setFlasherSyncBroadcast(2);
    c->setFlasherSyncBroadcastInterval(30);
    c->setFlasherSyncBroadcastDimBright(1);
    c->setLuminanceBroadcast(0);
    c->setLuminanceBroadcastInterval(31);
    c->setLuminanceBroadcastLevel(15);
    c->setLuminanceBroadcastDimBright(1);
    c->setMulticastAddress("239.255.255.255:65535");
    c->setIPBroadcastMethod(0);
    c->setTimerResolution(2);
    c->setAppPriorityClass(128);
    // The negative priorities check that signed numbers survive the trip through the file.
    c->setAppThreadPriority(-1);
    c->setCommsThreadPriority(15);
    c->setScriptThreadPriority(-15);
    ASSERT_TRUE(c->save());

    c = restart();
    EXPECT_EQ(c->getCommsMode(), 3);
    EXPECT_EQ(c->getPort(), 17);
    EXPECT_EQ(c->getBaudRate(), 9600);
    EXPECT_EQ(c->getParity(), 4);
    EXPECT_EQ(c->getStopBits(), 2);
    EXPECT_EQ(c->getSerialRetries(), 5);
    const int timings[] = {c->getSerialReplyTimeout(),
                           c->getInterCharacterTimeout(),
                           c->getInterPacketDelay(),
                           c->getTurnaroundDelay(),
                           c->getStatusReplyDelay(),
                           c->getVMSStatusReplyDelay(),
                           c->getSetAllAspectsInterDelay(),
                           c->getRequestTestResultsDelay(),
                           c->getEMSTestSequenceDelay(),
                           c->getEMITestSequenceDelay(),
                           c->getModemLinkTimeout(),
                           c->getFastPollInterDelay(),
                           c->getFastPollReplyTimeout(),
                           c->getIPFastPollInterDelay(),
                           c->getIPFastPollReplyTimeout(),
                           c->getKeepAliveTimeout(),
                           c->getIPRetries(),
                           c->getIPReplyTimeout(),
                           c->getHDLCTxTimeout(),
                           c->getHDLCRxTimeout()};
    for (int i = 0; i < static_cast<int>(std::size(timings)); ++i)
        EXPECT_EQ(timings[i], 101 + i) << "timing " << i;
    EXPECT_EQ(c->getName(), "Fifteen chars!!");
    EXPECT_EQ(c->getTestLocation(), "Twenty-five characters!!!");
    EXPECT_EQ(c->getFlasherSyncBroadcast(), 2);
    EXPECT_EQ(c->getFlasherSyncBroadcastInterval(), 30);
    EXPECT_EQ(c->getFlasherSyncBroadcastDimBright(), 1);
    EXPECT_EQ(c->getLuminanceBroadcast(), 0);
    EXPECT_EQ(c->getLuminanceBroadcastInterval(), 31);
    EXPECT_EQ(c->getLuminanceBroadcastLevel(), 15);
    EXPECT_EQ(c->getLuminanceBroadcastDimBright(), 1);
    EXPECT_EQ(c->getMulticastAddress(), "239.255.255.255:65535");
    EXPECT_EQ(c->getIPBroadcastMethod(), 0);
    EXPECT_EQ(c->getTimerResolution(), 2);
    EXPECT_EQ(c->getAppPriorityClass(), 128);
    EXPECT_EQ(c->getAppThreadPriority(), -1);
    EXPECT_EQ(c->getCommsThreadPriority(), 15);
    EXPECT_EQ(c->getScriptThreadPriority(), -15);
}

// CommsMode 2 and StopBits 7 have no word in the file, so each is saved as an empty value. An
// empty value then loads as the default: CommsMode 1 and StopBits 0.
TEST_F(ConfigurationTest, CodesWithoutAWordAreSavedEmptyAndLoadAsTheDefault)
{
    Configuration *c = Configuration::getInstance();
    c->setCommsMode(2);
    c->setStopBits(7);
    ASSERT_TRUE(c->save());
    const std::string text = readFile(iniPath());
    EXPECT_NE(text.find("CommsMode=\r\n"), std::string::npos);
    // StopBits is the last key of [Serial], and a blank line separates it from the [Timing]
    // header.
    EXPECT_NE(text.find("StopBits=\r\n\r\n[Timing]"), std::string::npos);
    c = restart();
    EXPECT_EQ(c->getCommsMode(), 1);
    EXPECT_EQ(c->getStopBits(), 0);
}

TEST_F(ConfigurationTest, SettersMarkSerialChangesAndCheckTheMulticastAddress)
{
    Configuration *c = Configuration::getInstance();
    // Each of these five setters must raise the serial-changed flag. The flag is cleared before
    // each one so that an earlier setter's mark can't hide a later setter that fails to set it.
    const std::pair<const char *, std::function<void()>> marking[] = {
        {"baud rate", [c] { c->setBaudRate(4800); }}, {"parity", [c] { c->setParity(1); }},
        {"stop bits", [c] { c->setStopBits(2); }},    {"data bits", [c] { c->setDataBits(7); }},
        {"retries", [c] { c->setSerialRetries(3); }},
    };
    for (const auto &[name, set] : marking) {
        c->setSerialChanged(false);
        set();
        EXPECT_TRUE(c->isSerialChanged()) << name;
    }
    // Port, comms mode and reply timeout leave the flag down, and the data bits set to 7 in the
    // loop above are kept.
    c->setSerialChanged(false);
    c->setPort(2);
    c->setCommsMode(0);
    c->setSerialReplyTimeout(1);
    EXPECT_FALSE(c->isSerialChanged());
    EXPECT_EQ(c->getDataBits(), 7);

    c->setMulticastAddress("239.0.0.1:7000");
    EXPECT_EQ(c->getMulticastAddress(), "239.0.0.1:7000");
    c->setMulticastAddress("224.0.0.300:1");
    EXPECT_EQ(c->getMulticastAddress(), "224.0.0.12:10002");
    c->setMulticastAddress("239.0.0.1");
    EXPECT_EQ(c->getMulticastAddress(), "224.0.0.12:10002");
}

TEST_F(ConfigurationTest, PortPathsComeFromThePortsSectionAndSurviveASave)
{
    // [Ports] keys are COM plus a number from 1 to 255, in any case and with blanks round '='.
    // Quotes round a value are dropped. COM0, COMX and COM256 are ignored.
    writeIni(
        "[Serial]\r\nPort=3\r\n[Ports]\r\nCOM3=/dev/serial/by-id/usb-adapter\r\ncom12 = \"/dev/ttyUSB1\"\r\n"
        "COM0=/dev/null\r\nCOMX=/dev/null\r\nCOM256=/dev/null\r\n");
    Configuration *c = restart();
    EXPECT_EQ(c->getPortPath(3), "/dev/serial/by-id/usb-adapter");
    EXPECT_EQ(c->getPortPath(12), "/dev/ttyUSB1");
    // A port with no entry gets /dev/ttyS and its number less one, so port 1 gives /dev/ttyS0 and
    // port 255 gives /dev/ttyS254. Numbers outside 1..255 give an empty path.
    EXPECT_EQ(c->getPortPath(1), "/dev/ttyS0");
    EXPECT_EQ(c->getPortPath(255), "/dev/ttyS254");
    EXPECT_EQ(c->getPortPath(0), "");
    EXPECT_EQ(c->getPortPath(256), "");

    ASSERT_TRUE(c->save());
    const std::string text = readFile(iniPath());
    // The save writes [Ports] after ScriptThreadPriority, with key names upper-cased and the
    // quotes gone.
    EXPECT_NE(text.find("ScriptThreadPriority=1\r\n\r\n[Ports]\r\nCOM3=/dev/serial/by-id/usb-adapter\r\n"
                        "COM12=/dev/ttyUSB1\r\n"),
              std::string::npos)
        << text;
    c = restart();
    EXPECT_EQ(c->getPortPath(3), "/dev/serial/by-id/usb-adapter");
    EXPECT_EQ(c->getPortPath(12), "/dev/ttyUSB1");

    // The serial dialog gives a number its path; the usual path needs no entry.
    c->setPortPath(5, "/dev/serial/by-id/usb-other");
    // Port 12 set to its usual path /dev/ttyS11 loses its entry, and an empty path removes port
    // 3's entry. Port 256 is refused, so hasPortPath is true only for a path that differs from the
    // usual one.
    c->setPortPath(12, "/dev/ttyS11");
    c->setPortPath(3, "");
    c->setPortPath(256, "/dev/null");
    EXPECT_TRUE(c->hasPortPath(5));
    EXPECT_FALSE(c->hasPortPath(12));
    ASSERT_TRUE(c->save());
    c = restart();
    EXPECT_EQ(c->getPortPath(5), "/dev/serial/by-id/usb-other");
    EXPECT_EQ(c->getPortPath(3), "/dev/ttyS2");
    EXPECT_EQ(c->getPortPath(12), "/dev/ttyS11");
    // After these changes, [Ports] holds only COM5 and is the last text in the file.
    EXPECT_EQ(readFile(iniPath()).substr(readFile(iniPath()).find("[Ports]")),
              "[Ports]\r\nCOM5=/dev/serial/by-id/usb-other\r\n");
}

TEST_F(ConfigurationTest, FailedSaveLeavesTheOldFileWhole)
{
    writeIni("[Serial]\r\nPort=9\r\n");
    Configuration *c = restart();
    c->setPort(10);
    // Something in the way of the new file: the save must fail without touching the old one.
    std::filesystem::create_directories(m_folder.path() / "quarnel.ini.new" / "blocker");
    EXPECT_FALSE(c->save());
    // The error text is the system's description of why the new file could not be written.
    EXPECT_EQ(c->getSaveErrorText(), "Is a directory") << "the reason, for the box that reports it";
    EXPECT_EQ(c->getFilePath(), iniPath().string());
    EXPECT_EQ(readFile(iniPath()), "[Serial]\r\nPort=9\r\n");
    EXPECT_EQ(c->getPort(), 10) << "the settings in memory stay as they are";
    // The folder holds two entries: the untouched quarnel.ini and the blocking directory, and no
    // partial file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()), {}), 2);
}

// The luminance preset that the engineer saves goes into the file by itself: the rest of the file,
// and settings changed only in memory, stay as they were.
TEST_F(ConfigurationTest, TheLuminancePresetIsWrittenAloneIntoTheFile)
{
    // The leading comment line and Port=9 must come through each preset save unchanged, while
    // Port=10 exists only in memory.
    writeIni("; kept\r\n[Serial]\r\nPort=9\r\n[Broadcasts]\r\nLuminanceBroadcastLevel=3\r\n");
    Configuration *c = restart();
    c->setPort(10);
    struct Case {
        int dimBright;
        int level;
        const char *word;
    };
    // dimBright 1 is written as 'bright' and 0 as 'dim', and a level of 255 is accepted. The
    // second round replaces both lines from the first round rather than adding more.
    for (const Case &k : {Case{1, 255, "bright"}, Case{0, 7, "dim"}}) {
        ASSERT_TRUE(c->saveLuminanceBroadcastPreset(k.dimBright, k.level));
        EXPECT_EQ(readFile(iniPath()), std::string("; kept\r\n[Serial]\r\nPort=9\r\n[Broadcasts]\r\n"
                                                   "LuminanceBroadcastLevel=") +
                                           std::to_string(k.level) +
                                           "\r\nLuminanceBroadcastDimBright=" + k.word + "\r\n");
        // The preset save also updates the level held in memory.
        EXPECT_EQ(c->getLuminanceBroadcastLevel(), k.level);
    }
    c = restart();
    EXPECT_EQ(c->getLuminanceBroadcastLevel(), 7);
    EXPECT_EQ(c->getLuminanceBroadcastDimBright(), 0);
    EXPECT_EQ(c->getPort(), 9) << "only the preset was written";
}

// Driver, script and GUI threads read and change the settings at the same time.
TEST_F(ConfigurationTest, AccessorsAndSaveAreSafeAcrossThreads)
{
    Configuration *c = Configuration::getInstance();
    // The readers loop until stop, which is set only after the writer ends, so they overlap every
    // write and all six saves (i = 0, 50, ..., 250).
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    std::atomic<int> badTexts{0};
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string address = c->getMulticastAddress();
                // Any text other than the two written addresses or the default would be a string
                // read while it was being replaced.
                if (address != "239.1.1.1:1000" && address != "239.200.200.200:20000" &&
                    address != "224.0.0.12:10002")
                    ++badTexts;
                (void)c->getLuminanceBroadcastLevel();
                (void)c->getFlasherSyncBroadcast();
                (void)c->getCommsThreadPriority();
                (void)c->getMode();
                (void)c->getSerialReplyTimeout();
            }
        });
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            c->setMulticastAddress(i % 2 ? "239.1.1.1:1000" : "239.200.200.200:20000");
            c->setLuminanceBroadcastLevel(i % 15);
            c->setFlasherSyncBroadcast(i % 3);
            c->setCommsThreadPriority(i % 2);
            c->setMode(i % 13);
            c->setSerialReplyTimeout(i);
            if (i % 50 == 0)
                c->save();
        }
    });
    writer.join();
    stop = true;
    for (auto &t : readers)
        t.join();
    EXPECT_EQ(badTexts, 0);
}

TEST_F(ConfigurationTest, ConcurrentFirstUseMakesOneInstance)
{
    // Six threads race on the first getInstance of a fresh test, and every thread must get the
    // same pointer.
    std::vector<Configuration *> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = Configuration::getInstance(); });
    for (auto &t : threads)
        t.join();
    for (Configuration *c : seen)
        EXPECT_EQ(c, seen[0]);
}

} // namespace
