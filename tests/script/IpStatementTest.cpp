#include "support/HalvernFrames.h"
#include "support/IpLink.h"
#include "support/Patience.h"
#include "support/ScriptedCommsDriver.h"
#include "support/SkippingClock.h"

#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "core/base/Crc.h"
#include "core/settings/Messages.h"
#include "devices/StaticEMS.h"
#include "script/Processor.h"
#include "script/RuntimeException.h"
#include "script/ScriptManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Bytes = std::vector<uint8_t>;

// An IP script against the simulator's IP face: one outstation (an EMI) with its station in the
// station table, the interpreter and its manager, a multicast listener on the link's group.
class IpScript : public ::testing::Test {
protected:
    static IpLink::Options twoOutstations()
    {
        IpLink::Options options;
        options.outstations = 2;
        // The devices answer: a reply wait that a loaded machine cannot outlast, so that a late
        // answer is never taken for a lost one (the station would close its connection on it).
        options.timing = "IPRetries=0\nIPReplyTimeout=" + std::to_string(replyTimeoutMs) + "\nKeepAliveTimeout=0\n";
        return options;
    }

    IpScript() : link(twoOutstations())
    {
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) +
                                                  "/assets/files/quarnel.csv");
        Configuration::getInstance()->setRequestTestResultsDelay(1);
        station = link.addStation(0, false);
        slaves.addStation(link.address(), station);
        link.addEmi();
        // A message sign at the second outstation.
        signStation = link.addStation(1, false);
        slaves.addStation(link.address(1), signStation);
        auto transponder = linksite::transponder();
        link.keptStatics.push_back(
            std::make_unique<StaticEMS>(transponder.get(), "M1/1234B", 0, "EMS2x12", "2", link.address(1)));
        transponder->addStaticSignByName(link.keptStatics.back().get());
        processor = std::make_unique<Processor>(link.processor.get(), nullptr, &slaves, &settingsEvent);
        manager = std::make_unique<ScriptManager>(&idle, processor.get());
        manager->attachToDriver();
        processor->setScriptManager(manager.get());
        processor->setMode(Parser::IpScriptMode);
    }
    ~IpScript() override
    {
        processor->stop(5000);
        // A station may still have the manager as its listener: no callback after it goes.
        slaves.stopAll();
        processor.reset();
        manager.reset();
    }

    static constexpr int replyTimeoutMs = 10000;

    // Opens the lines (after TESTER IP, with @S the outstation's address text) and runs them,
    // calling whileRunning until they end.
    bool run(std::vector<std::string> lines, const std::function<void()> &whileRunning = {})
    {
        lines.insert(lines.begin(), "TESTER IP");
        const auto path = link.folder.path() / "ip.scr";
        std::ofstream out(path, std::ios::binary);
        for (const auto &line : lines)
            out << line << "\r\n";
        out.close();
        if (!processor->openScript(path.string()))
            return false;
        const std::size_t ended = link.sink->count(WM_SCRIPT_ENDED);
        processor->reset();
        processor->start(0);
        processor->startScript(false);
        return waitUntil([&] {
                   if (link.sink->count(WM_SCRIPT_ENDED) > ended)
                       return true;
                   if (whileRunning)
                       whileRunning();
                   return false;
               }) &&
               IpLink::waitUntil([&] { return !processor->isRunning(); });
    }

    std::string quoted(int outstation = 0) const { return "\"" + link.address(outstation) + "\""; }

    // Script lines that connect to the outstation and wait (in 10 ms steps, 30 s at most) until the
    // connection is up, so that no line after them depends on how fast the machine connects.
    std::vector<std::string> connected(int outstation, const std::string &label) const
    {
        return {"CONNECT " + quoted(outstation),
                "@Z := 0",
                "LABEL " + label,
                "IF ISCONNECTED " + quoted(outstation) + " THEN " + label + "_up",
                "@Z := @Z + 1",
                "WAITMILLI 10",
                "IF @Z < 3000 THEN " + label,
                "LABEL " + label + "_up"};
    }

    static std::vector<std::string> join(std::vector<std::string> first,
                                         const std::vector<std::string> &second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    std::vector<std::string> runtimeErrors()
    {
        std::vector<std::string> texts;
        int line;
        std::string text;
        for (int i = 0; processor->getRuntimeError(i, line, text); ++i)
            texts.push_back(text);
        return texts;
    }

    // Before the link and after it: its time-outs run on this clock from the start to the end.
    SkippingClock clock;
    IpLink link;
    IpSlaveLookup slaves;
    IpSecondaryStation *station = nullptr;
    IpSecondaryStation *signStation = nullptr;
    SettingsEvent settingsEvent;
    ScriptedCommsDriver idle;
    std::unique_ptr<Processor> processor;
    std::unique_ptr<ScriptManager> manager;
};

// Every IP raw keyword over the station's TCP connection, with and without the await mark: the
// unwrapped message the device received, and what RX reads back afterwards.
TEST_F(IpScript, RawKeywordsReachTheDeviceAsUnwrappedMessages)
{
    struct Case {
        std::string line;
        Bytes received;
        bool replied;
        // The answer is not the reply (it does not match the request): the exchange goes on to its
        // time-out, which the clock skips once the answer is in (the station, which sleeps until
        // its next deadline, is woken to see it).
        bool outlastsItsAnswer = false;
    };
    const std::string ip = quoted();
    const Case cases[] = {
        {"SET " + ip + ", 0, 5 ?", {0x20, 0x00, 0x05}, true},
        // The device answers a Set whether or not it is awaited, and the connection keeps the answer.
        {"SET " + ip + ", 0, 5, MDFIVE", {0x20, 0x00, 0x05}, true},
        {"ACK " + ip + ", 1, 2", {0x21, 0x01, 0x02}, false},
        {"ACK " + ip + ", 1, 2, 3", {0x21, 0x01, 0x02, 0x03}, false},
        {"STATREQ " + ip + " ?", {0x22, 0x00, 0x00}, true},
        {"STATREP " + ip + ", 4, 5", {0x23, 0x04, 0x05}, false},
        {"TEST " + ip + ", 0, 3 ?", {0x24, 0x00, 0x03}, true},
        {"REQTESTRES " + ip + " ?", {0x25, 0x00, 0x00}, true},
        {"TESTRES " + ip + ", 1, 2, 3", {0x26, 0x01, 0x02, 0x03}, false},
        {"FLASHER " + ip + ", 1, 0, TCP", {0x27, 0x01, 0x00}, false},
        {"LUMINANCE " + ip + ", 1, 9, TCP, MDFIVE", {0x2A, 0x01, 0x09}, false},
        {"MMC " + ip + ", 41h, 42h, 80h, 12h ?", {0x2C, 0x41, 0x42, 0x80, 0x12}, true},
        {"DEVREQ " + ip + " ?", {0x30, 0x00, 0x00}, true},
        {"DEVREP " + ip + ", 1, 1", {0x31, 0x01, 0x01}, false},
        {"PACKET " + ip + ", 22h, 0, 0 ?", {0x22, 0x00, 0x00}, true},
        {"BYTESEQ " + ip + ", 22h, 0, 0, 7 ?", {0x22, 0x00, 0x00, 0x07}, true, true},
    };
    for (const Case &c : cases) {
        const std::size_t before = link.outstations[0]->received().size();
        std::vector<std::string> lines = join(connected(0, "emi"), {c.line});
        // An answer that is not awaited arrives in its own time: the script looks for it (in 10 ms
        // steps, 30 s at most).
        if (c.replied)
            lines.insert(lines.end(), {"@E := 0", "LABEL wait", "IF RX[0] != -1 THEN got", "@E := @E + 1",
                                       "WAITMILLI 10", "IF @E < 3000 THEN wait", "LABEL got"});
        lines.insert(lines.end(), {"@A := RX[0]", "@B := TX[0]", "@C := NOREPLY", "@D := COMMSERROR"});
        const auto skipOnceAnswered = [&] {
            if (c.outlastsItsAnswer && processor->getRxByte(0) != -1) {
                clock.skipMs(replyTimeoutMs);
                station->wakeUp();
            }
        };
        ASSERT_TRUE(run(lines, skipOnceAnswered)) << c.line;
        EXPECT_TRUE(runtimeErrors().empty()) << c.line;
        ASSERT_TRUE(link.outstations[0]->waitForReceived(before + 1)) << c.line;
        EXPECT_EQ(link.outstations[0]->received().at(before), c.received) << c.line;
        EXPECT_EQ(processor->getVariable(1), c.received[0]) << c.line;
        // A device answers what is asked of it; without the mark nothing is awaited, nor kept.
        EXPECT_EQ(processor->getVariable(2), c.replied ? 0 : 1) << c.line;
        EXPECT_EQ(processor->getVariable(0) != -1, c.replied) << c.line;
        EXPECT_EQ(processor->getVariable(3), 0) << c.line;
    }
}

TEST_F(IpScript, UdpFormsAreDatagramsAndTheFlasherNamesTheMulticastGroup)
{
    MulticastListener listener(IpLink::multicastGroup, link.multicastPort);
    const std::string group = "\"" + link.multicastAddress() + "\"";
    ASSERT_TRUE(run({"FLASHER " + group + ", 1, 0", "@A := 1"}));
    EXPECT_TRUE(runtimeErrors().empty());
    ASSERT_TRUE(listener.waitFor(1));
    Bytes plain;
    ASSERT_TRUE(
        HalvernFrames(HalvernFrames::builtLibrary()).unwrap(listener.datagrams().front().bytes, plain));
    EXPECT_EQ(plain, (Bytes{0x27, 0x01, 0x00}));
    EXPECT_EQ(Configuration::getInstance()->getMulticastAddress(), link.multicastAddress());
    // Nothing went over TCP, and no station was needed.
    EXPECT_FALSE(station->isMainConnected());
}

TEST_F(IpScript, AddressAndStationChecksComeBeforeAnySend)
{
    const std::pair<std::string, std::string> cases[] = {
        {"SET \"127.0.0.1\", 1, 2", "(134) invalid ip address '127.0.0.1'"},
        {"SET \"127.0.0.1:1\", 1, 2", "(136) no ip connection at '127.0.0.1:1'"},
        {"SET " + quoted() + ", 1, 2", "(136) no ip connection at '" + link.address() + "'"},
        {"BYTESEQ \"1.2.3.256:1\", 1", "(134) invalid ip address '1.2.3.256:1'"},
        {"SETASPECT \"127.0.0.1:1\", \"50\"", "(140) ip address '127.0.0.1:1' not configured"},
        {"SETASPECT " + quoted() + ", \"XX\"", "(107) aspect 'XX' unknown"},
        {"MESSAGE \"127.0.0.1:1\", \"AB\"", "(140) ip address '127.0.0.1:1' not configured"},
        {"CONNECT \"127.0.0.1:1\"", "(140) ip address '127.0.0.1:1' not configured"},
        {"DISCONNECT " + quoted(), "(136) no ip connection at '" + link.address() + "'"},
        {"@A := ISCONNECTED \"x\"", "(134) invalid ip address 'x'"},
        {"FLASHERBROADCAST \"x\", 10", "(134) invalid ip address 'x'"},
    };
    for (const auto &[line, error] : cases) {
        ASSERT_TRUE(run({line})) << line;
        EXPECT_EQ(runtimeErrors(), std::vector<std::string>{error}) << line;
    }
    EXPECT_EQ(link.outstations[0]->received().size(), 0u);
    // Connected, but an indicator: no message, and a message sign takes no aspect.
    ASSERT_TRUE(run(join(join(connected(0, "emi"), connected(1, "sign")), {"MESSAGE " + quoted() + ", \"AB\""})));
    EXPECT_EQ(runtimeErrors(), std::vector<std::string>{"(142) ip address '" + link.address() +
                                                        "' not configured as a Messsage Sign"});
    ASSERT_TRUE(run(join(connected(1, "sign"), {"SETASPECT " + quoted(1) + ", \"50\""})));
    EXPECT_EQ(runtimeErrors(), std::vector<std::string>{"(138) ip address '" + link.address(1) +
                                                        "' not configured as a Matrix Indicator"});
    EXPECT_EQ(link.outstations[0]->received().size(), 0u);
}

TEST_F(IpScript, SignCommandsSendTheirWholeSequencesToTheStation)
{
    const std::string ip = quoted();
    const std::string sign = quoted(1);
    ASSERT_TRUE(run(join(join(connected(0, "emi"), connected(1, "sign")),
                         {"SETASPECT " + ip + ", \"50\", BRIGHT", "TESTASPECT " + ip + ", \"AMB\", MDFIVE",
                          "MESSAGE " + sign + ", \"ABC\", LANTERNS"})));
    EXPECT_EQ(runtimeErrors(), std::vector<std::string>{});
    ASSERT_TRUE(link.outstations[0]->waitForReceived(3));
    const auto received = link.outstations[0]->received();
    ASSERT_EQ(received.size(), 3u);
    // EMI442: 50 is drive code 3; TESTASPECT "AMB" tests OFF with the amber lanterns.
    EXPECT_EQ(received[0], (Bytes{0x20, 0x00, 0x23}));
    EXPECT_EQ(received[1], (Bytes{0x24, 0x00, 0x40}));
    EXPECT_EQ(received[2], (Bytes{0x25, 0x00, 0x00}));
    const std::string padded = "AB \x03";
    const int crc = calculateCrc12(padded.data(), 4);
    ASSERT_TRUE(link.outstations[1]->waitForReceived(1));
    EXPECT_EQ(
        link.outstations[1]->received().front(),
        (Bytes{0x2C, 'A', 'B', ' ', 0x03, static_cast<uint8_t>(0x80 | crc >> 8), static_cast<uint8_t>(crc)}));
}

// A line holds at most 255 characters, so the long text is handed to the operation directly, as
// the statement would with a longer literal.
TEST_F(IpScript, AnIpMessageOfMoreThan1020CharactersSendsTheFirst1020WithTheWholeCrc)
{
    signStation->connect();
    ASSERT_TRUE(IpLink::waitUntil([&] { return signStation->isMainConnected(); }));
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += std::string(180, static_cast<char>('A' + i));
    const int crc = calculateCrc12(text.data(), static_cast<int>(text.size()));
    processor->setIpScript(true);
    try {
        processor->setMessageIp(link.address(1), "\"" + text + "\"", false);
    } catch (const RuntimeException &e) {
        FAIL() << e.getText();
    }
    // The message is as the station was given it (TX): 1023 bytes are more than one IP frame carries,
    // so the link itself does not send it.
    ASSERT_TRUE(IpLink::waitUntil([&] { return processor->getTxByte(1022) != -1; }));
    EXPECT_EQ(processor->getTxByte(0), 0x2C);
    EXPECT_EQ(processor->getTxByte(1), 'A');
    EXPECT_EQ(processor->getTxByte(1020), 'F');
    EXPECT_EQ(processor->getTxByte(1021), crc >> 8);
    EXPECT_EQ(processor->getTxByte(1022), crc & 0xFF);
    EXPECT_EQ(processor->getTxByte(1023), -1);
}

// A message too long for one IP frame never leaves: the station reports the request failed with no
// packet-sent call before it, and the line ends as an unanswered exchange does.
TEST_F(IpScript, AMessageThatCannotLeaveEndsItsLineAsUnanswered)
{
    ASSERT_TRUE(
        run(join(connected(1, "sign"),
                 {"@A := 7", "MESSAGE " + quoted(1) + ", \"@255dA@255dA@255dA@255dA\"", "@B := NOREPLY"})));
    EXPECT_TRUE(runtimeErrors().empty());
    EXPECT_EQ(processor->getVariable(1), 1);
    EXPECT_TRUE(link.outstations[1]->received().empty());
}

TEST_F(IpScript, ConnectDisconnectAndIsConnectedFollowTheStation)
{
    ASSERT_TRUE(run(join(join({"@A := ISCONNECTED " + quoted()}, connected(0, "emi")),
                         {"@B := ISCONNECTED " + quoted(), "DISCONNECT " + quoted(),
                          "@C := ISCONNECTED " + quoted(), "@D := ISCONNECTED \"127.0.0.1:1\""})));
    EXPECT_TRUE(runtimeErrors().empty());
    EXPECT_EQ(processor->getVariable(0), 0);
    EXPECT_EQ(processor->getVariable(1), 1);
    EXPECT_EQ(processor->getVariable(2), 0);
    EXPECT_EQ(processor->getVariable(3), 0);
    // The station's connect completes once the kernel has queued it; the outstation's thread takes
    // it from its listener in its own time.
    EXPECT_TRUE(link.outstations[0]->waitForConnections(1));
}

TEST_F(IpScript, WaitUsrTakesUnaskedStatusRepliesInOrderAndClearUsrDropsThem)
{
    station->connect();
    ASSERT_TRUE(IpLink::waitUntil([&] { return station->isMainConnected(); }));
    link.outstations[0]->sendPlain({0x23, 0x12, 0x80});
    link.outstations[0]->sendPlain({0x23, 0x01, 0x02});
    // Both reach the station's queue on its own thread; each WAITUSR waits for its reply as long as
    // a loaded machine may take (a reply already queued is taken at once).
    ASSERT_TRUE(run({"WAITUSR " + quoted() + ", 20000, @A, @B", "WAITUSR " + quoted() + ", 20000, @C, @D",
                     "WAITUSR \"127.0.0.1:1\", 1000, @E, @F", "CLEARUSR ALL",
                     "WAITUSR " + quoted() + ", 0, @G, @H"}));
    EXPECT_TRUE(runtimeErrors().empty());
    EXPECT_EQ(processor->getVariable(0), 0x12);
    EXPECT_EQ(processor->getVariable(1), 0x80);
    EXPECT_EQ(processor->getVariable(2), 0x01);
    EXPECT_EQ(processor->getVariable(3), 0x02);
    // No station: both variables stay; after CLEARUSR ALL the time-out gives -1.
    EXPECT_EQ(processor->getVariable(4), 0);
    EXPECT_EQ(processor->getVariable(5), 0);
    EXPECT_EQ(processor->getVariable(6), -1);
    EXPECT_EQ(processor->getVariable(7), -1);
}

} // namespace
