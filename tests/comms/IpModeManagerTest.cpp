/*
 * Drives IpModeManager through a scripted harness and compares a log of what it sent and what
 * happened against an expected sequence. ipFrameText turns each sent frame into a log line, and
 * IpHarness fixes the fast-poll delay. runCases runs each case on a fresh harness for 30 s of
 * simulated time, then checks that the manager is idle and the driver has nothing pending. Further
 * tests cover multi-message framing and CRC, the IP state numbers a run passes through and their
 * mapping from the basic states, abort from each state, two-part signs, the manager timer and the
 * trace output.
 */
#include "comms/BasicModeHarness.h"

#include "comms/manager/BasicModeState.h"
#include "comms/manager/IpBasicModeFrames.h"
#include "comms/manager/IpModeManager.h"
#include "core/events/EventListManager.h"
#include "core/events/EventLog.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using Answer = ScriptedCommsDriver::Answer;

const std::string sign = "10.0.0.5:2001";
const std::string indicator = "10.0.0.6:2001";
// Set on every harness so that fast-poll waits follow from one fixed value.
constexpr int ipFastPoll = 45;

// A plain IP message as a log line: "Name@address-text" and, when not both 0, its two data bytes; a
// multi-message with its data length.
std::string ipFrameText(const DataPacket &frame, const std::string &to)
{
    // Codes for the first byte of a frame; a code not listed logs as "?".
    static const std::vector<std::pair<uint8_t, const char *>> names = {
        {0x20, "Set"},   {0x22, "Status"}, {0x24, "Test"}, {0x25, "Result"},
        {0x27, "Flash"}, {0x2A, "Lum"},    {0x2C, "MM"},   {0x30, "DevMod"}};
    std::string name = "?";
    for (const auto &[code, text] : names)
        if (frame[0] == code)
            name = text;
    // A 0x2C frame logs the length of its data in decimal, which is the frame length less the
    // fixed multi-message overhead.
    if (frame[0] == 0x2C)
        return name + "@" + to + " " +
               std::to_string(frame.getLength() - IpBasicModeFrames::multiMessageOverhead);
    char data[8] = "";
    if (frame[1] != 0 || frame[2] != 0)
        std::snprintf(data, sizeof data, " %02X%02X", frame[1], frame[2]);
    return name + "@" + to + data;
}

class IpHarness : public ModeHarness<IpModeManager> {
public:
    IpHarness() : ModeHarness<IpModeManager>(ipFrameText)
    {
        Configuration::getInstance()->setIPFastPollInterDelay(ipFastPoll);
    }
};

// ownStatusAfterMs is when the sign's own status is sent, or -1 for never. start begins the
// sequence on the harness, and expected is the whole log.
struct SequenceCase {
    const char *name;
    int ownStatusAfterMs;
    std::function<void(IpHarness &)> start;
    Log expected;
};

void runCases(const std::vector<SequenceCase> &cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IpHarness h;
        // A failed ASSERT here returns from runCases, so the remaining cases are skipped.
        ASSERT_TRUE(h.catalogueLoaded());
        h.sendOwnStatus(c.ownStatusAfterMs);
        c.start(h);
        // 30 s of simulated time covers the slowest case, 25000 ms waiting for an own status that
        // never comes plus the 300 ms status delay.
        EXPECT_EQ(h.run(30000), c.expected);
        EXPECT_EQ(h.manager->getState(), 0u);
        EXPECT_FALSE(h.driver.hasPending());
    }
}

// Short forms of the Set and Status log lines for the sign.
const std::string s = "Set@" + sign, st = "Status@" + sign;

// Runs through waits of any length until the case's abort, and on until nothing has happened for
// longer than a progress box stays open, the only wait after an abort that no manager timer
// measures. Then the clock jumps an hour: a manager timer that the abort left running, whatever
// its length, fires there and shows in the log.
Log runPastTheAbort(IpHarness &h)
{
    constexpr uint64_t quietMs = BasicModeDelays::vmsStatusReply + 1000;
    // The loop stops after at most 200 passes, so a case whose abort never comes still ends. The
    // caller's ASSERT then fails on the missing abort line.
    for (int i = 0; i < 200; ++i) {
        const Log log = h.run(quietMs);
        if (std::find(log.begin(), log.end(), "abort") != log.end())
            break;
    }
    h.clock.advanceMs(3600 * 1000);
    h.driver.checkTimer();
    return h.log();
}

} // namespace

TEST(IpModeManager, RequestsGoToTheDeviceByItsAddressTextAndSetsWaitForItsOwnStatus)
{
    // A Set with auto status waits for the sign's own status, or for 25000 ms when none comes,
    // then for the status delay before asking for status. A Set without auto status ends on its
    // reply and ends again when the own status arrives.
    runCases({
        {"status request", -1, [](auto &h) { h.manager->sendStatusRequest(sign); }, {st, "end"}},
        {"request all test results",
         -1,
         [](auto &h) { h.manager->sendRequestAllTestResults(sign); },
         {"Result@" + sign + " FFFF", "end"}},
        {"status of both parts of a two-part sign",
         -1,
         [](auto &h) { h.manager->sendStatusRequestPair(sign, indicator); },
         {st, "Status@" + indicator, "end"}},
        {"a Set whose own status comes after 2 s: the status delay runs from then",
         2000,
         [](auto &h) { h.manager->sendSet(sign, false, false, 1, 2, true); },
         {s + " 0022", "own status", "~300", st, "end"}},
        {"a Set whose own status never comes: asked after 25000 ms and the status delay",
         -1,
         [](auto &h) { h.manager->sendSet(sign, false, false, 1, 2, true); },
         {s + " 0022", "~25000", "~300", st, "end"}},
        {"a Set by SAC with a count-down of 5 s",
         100,
         [](auto &h) { h.manager->sendSetData(sign, 7, true, 5); },
         {s + " 0007", "own status", "~5300", st, "end"}},
        {"a Set alone ends with its reply, and its own status ends once more",
         100,
         [](auto &h) { h.manager->sendSet(sign, false, false, 0, 3, false); },
         {s + " 0003", "end", "own status", "end"}},
        {"a test with auto result",
         -1,
         [](auto &h) { h.manager->sendTestCode(sign, 15, true); },
         {"Test@" + sign + " 000F", "~200", "Result@" + sign, "end"}},
        {"flasher synchronisation to the one device",
         -1,
         [](auto &h) { h.manager->sendFlasherSynchronisation(sign, true); },
         {"Flash@" + sign + " 0100", "end"}},
        {"luminance to the one device",
         -1,
         [](auto &h) { h.manager->sendLuminance(sign, false, 3); },
         {"Lum@" + sign + " 0003", "end"}},
        {"a multi-message goes whole; the status follows the sign's own",
         50,
         [](auto &h) { h.manager->sendMultiMessage(sign, "EMS2x12", std::string(30, 'A'), true, true); },
         {"MM@" + sign + " 30", "own status", "~300", st, "end"}},
        {"a face with auto status: the box, the sign's own status, then the VMS delay",
         1000,
         [](auto &h) { h.manager->sendSetFace(sign, 3, "VMS_SET", 0, 0, false, true); },
         {s + " 0003", "box 4000", "own status", "boxdone", "~1000", "close", st, "end"}},
    });
}

TEST(IpModeManager, AWholeMultiMessageCarriesItsDataAndTheCrcOfExactlyThoseBytes)
{
    struct Case {
        size_t length;
        size_t sent;
    } cases[] = {{30, 30},
                 {IpBasicModeFrames::maxMultiMessageData, IpBasicModeFrames::maxMultiMessageData},
                 {1200, IpBasicModeFrames::maxMultiMessageData}};
    // 30 bytes fit, the longest allowed data fits exactly, and 1200 bytes are cut to that longest.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        // Each case gets a fresh event list, so the count of cut-message events starts at zero.
        EventListManager::destroyInstance();
        IpHarness h;
        std::string data(c.length, '\0');
        // The data repeats the letters A to Z, so a cut or shifted copy shows up in the
        // comparison.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>('A' + i % 26);
        h.manager->sendMultiMessage(sign, "EMS2x12", data, true, false);
        h.run();
        const auto frames = h.driver.sentFrames();
        ASSERT_EQ(frames.size(), 1u);
        const DataPacket &frame = frames[0];
        ASSERT_EQ(static_cast<size_t>(frame.getLength()), c.sent + IpBasicModeFrames::multiMessageOverhead);
        // The whole frame can still be wrapped for the wire.
        EXPECT_LE(frame.getLength(), IpMsgConverter::maxMessageLength);
        // The data begins one byte in, after the first byte that ipFrameText reads as the frame's
        // code.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(frame.getData()) + 1, c.sent),
                  data.substr(0, c.sent));
        // The CRC covers only the bytes actually sent, so a cut message's CRC leaves out the
        // dropped tail.
        const uint16_t crc = calculateCrc12(data.data(), static_cast<int>(c.sent));
        // The lanterns flag rides in the high byte with the CRC's top four bits.
        DataPacket expected;
        // Encoding an empty multi-message with the same flag and CRC gives reference values for
        // the two trailing bytes, found at its positions 1 and 2.
        Rs485Encoder(&expected).encodeIpMultiMessage(sign, nullptr, 0, true, crc);
        EXPECT_EQ(frame[frame.getLength() - 2], expected[1]);
        EXPECT_EQ(frame[frame.getLength() - 1], expected[2]);
        // A message that was cut says so in the IP mode's events.
        const auto *events = EventListManager::getInstance();
        // List 1 gets exactly one event when the data was cut and none otherwise.
        ASSERT_EQ(events->getEventCount(1), c.sent < c.length ? 1u : 0u);
        if (c.sent < c.length) {
            EXPECT_EQ(events->getEvent(1, 0)->getDescription(), "Multi-message text cut");
        }
    }
    EventListManager::destroyInstance();
}

TEST(IpModeManager, RunsWalkTheSerialStepsWithTheIpStateNumbersAndWaits)
{
    IpHarness h;
    h.sendOwnStatus(10);
    std::vector<uint32_t> states;
    h.driver.setObserver(nullptr);
    // Records the manager's state as each frame goes out and answers every frame with a reply, so
    // the vector lists the state behind each sent frame.
    h.driver.setResponder([&](const DataPacket &) {
        states.push_back(h.manager->getState());
        return Answer::Reply;
    });
    h.manager->startSetAllAspects(sign, "EMIR");
    h.run(30000);
    EXPECT_EQ(h.manager->getState(), 0u);
    // Set of each drive code (7), its status (10); the red lanterns (13), their status (17); the
    // closing Set with auto status (3) and its status (5).
    EXPECT_EQ(states, (std::vector<uint32_t>{7, 10, 13, 17, 7, 10, 13, 17, 3, 5}));
}

TEST(IpModeManager, StateNumbersAreTheIpTwinsOfTheBasicOnes)
{
    struct Case {
        uint32_t state, from, ip;
    } cases[] = {{stSetAutoStatus, 0, 3},
                 {stAllSet, 0, 7},
                 {stAllStatus, 0, 10},
                 {stAllLanternsWait, 0, 17},
                 {stMmCompleteFollowUp, 0, 50},
                 {stMmStatusWait, 0, 47},
                 {stRunFace, 0, 55},
                 {stRunBox, 0, 56},
                 {stMs3SetAllWait, 0, 79},
                 {stSacSet, 0, 105},
                 {stFastPollStatus, 0, 113},
                 {stStatusReplyWait, stSetAutoStatus, 6},
                 {stStatusReplyWait, stAllSet, 9},
                 {stStatusReplyWait, stAllAmber, 16},
                 {stStatusReplyWait, stAllRed, 18},
                 {stStatusReplyWait, stMmCompleteFollowUp, 48},
                 {stStatusReplyWait, stFaceAutoStatus, 53},
                 {stStatusReplyWait, stRunFace, 57},
                 {stStatusReplyWait, stMs3PairSet, 67},
                 {stStatusReplyWait, stMs4PairSet, 89},
                 {stStatusReplyWait, stSacSet, 107}};
    // States other than the status-reply wait are mapped with from set to 0. stStatusReplyWait
    // maps to a different IP number for each state it follows: for example, 9 after stAllSet and
    // 18 after stAllRed.
    for (const auto &c : cases)
        EXPECT_EQ(IpModeManager::ipStateOf(c.state, c.from), c.ip) << c.state << " after " << c.from;
}

TEST(IpModeManager, AbortEndsEveryStateIncludingTheStatusReplyWaits)
{
    using Start = std::function<void(IpHarness &)>;
    // Starters that are shared by the cases below.
    const Start setAuto = [](auto &h) { h.manager->sendSet(sign, false, false, 0, 3, true); };
    const Start setAll = [](auto &h) { h.manager->startSetAllAspects(sign, "EMIAR"); };
    const Start message = [](auto &h) { h.manager->sendMultiMessage(sign, "EMS2x12", "ABCD", false, true); };
    const Start faceAuto = [](auto &h) { h.manager->sendSetFace(sign, 3, "VMS_SET", 0, 0, false, true); };
    const Start faceRun = [](auto &h) { h.manager->startSetAllFaces(sign, "VMS_SET", 0, 14); };
    const Start sacSet = [](auto &h) { h.manager->startSetAllSacs(sign, "EMI94xx"); };
    const Start ms3Auto = [](auto &h) {
        h.manager->sendMultiMessageWithAspect(sign, indicator, "MS3_2x16", "EMIAR", "AB", false, false, false,
                                              1, 2, true);
    };
    const Start poll = [](auto &h) { h.manager->startFastPollStatus(sign); };
    const Start testAuto = [](auto &h) { h.manager->sendTest(sign, false, false, 3, true); };
    const Start stageAuto = [](auto &h) { h.manager->sendTestStage(sign, 3, true); };
    const Start testAll = [](auto &h) { h.manager->startTestAllAspects(sign, "EMIAR"); };
    const Start getAll = [](auto &h) { h.manager->startGetAllStatus(sign, "EMIAR"); };
    const Start getAllText = [](auto &h) { h.manager->startGetAllStatusText(sign, "EMS2x12"); };
    const Start sequence = [](auto &h) { h.manager->startTestSequence(sign, "EMS2x12", 1); };
    const Start face = [](auto &h) { h.manager->sendSetFace(sign, 3, "VMS_SET", 0, 0, false, false); };
    const Start ms4Auto = [](auto &h) {
        h.manager->sendMultiMessageWithSac(sign, indicator, "MS4_2", "EMI94xx", "AB", false, 7, true);
    };
    const Start ms3Pair = [](auto &h) {
        h.manager->setMs3PairRecall(sign, indicator, "MS3_2x16", 2, "EMIA");
    };
    const Start ms4Pair = [](auto &h) {
        h.manager->setMs4PairTestPicture(sign, indicator, "MS4_2", 1, "EMIA");
    };
    const Start ms3PairManual = [](auto &h) {
        h.setManual(false);
        h.manager->setMs3PairRecall(sign, indicator, "MS3_2x16", 2, "EMIA");
    };
    const Start sacTest = [](auto &h) { h.manager->startTestAllSacs(sign, "EMI94xx"); };
    const Start ms3Plain = [](auto &h) {
        h.manager->sendMultiMessageWithAspect(sign, indicator, "MS3_2x16", "EMIAR", "AB", false, false, false,
                                              1, 2, false);
    };
    const Start ms3PairTextManual = [](auto &h) {
        h.setManual(false);
        h.manager->setMs3PairText(sign, indicator, "MS3_2x16", "AB", "EMIA");
    };
    const Start faceRunMessages = [](auto &h) { h.manager->startSetAllFaces(sign, "VMS_MM", 1, 14); };

    // Logs from the abort on. atOnce ends at once. onReply shows state 1 and ends only when the
    // outstanding reply comes. closed logs close before its end. atOnceThenLateReply ends at once
    // and logs a second end when a reply arrives afterwards.
    const Log atOnce = {"abort", "end", "state 0"};
    const Log onReply = {"abort", "state 1", "end"};
    const Log closed = {"abort", "close", "end", "state 0"};
    // The box of a face is left to run out, as the wait's abort does not close it.
    const Log boxRunsOut = {"abort", "end", "state 0", "boxdone"};
    const Log atOnceThenLateReply = {"abort", "end", "state 0", "end"};
    struct Case {
        uint32_t state;
        Start start;
        Log after;
    } cases[] = {
        {3, setAuto, onReply},
        {6, setAuto, atOnce},
        {4, setAuto, closed},
        {5, setAuto, onReply},
        {7, setAll, onReply},
        {9, setAll, atOnce},
        {8, setAll, atOnce},
        {10, setAll, onReply},
        {16, setAll, atOnce},
        {18, setAll, atOnce},
        {50, message, onReply},
        {48, message, atOnce},
        {47, message, closed},
        {53, faceAuto, boxRunsOut},
        {52, faceAuto, closed},
        {57, faceRun, boxRunsOut},
        {56, faceRun, closed},
        {107, sacSet, atOnce},
        {106, sacSet, atOnce},
        {67, ms3Auto, atOnce},
        {113, poll, atOnceThenLateReply},
        {2, [](auto &h) { h.manager->sendFlasherSynchronisation(sign, false); }, atOnce},
        {11, setAll, atOnce},
        {12, setAll, atOnce},
        {13, setAll, atOnce},
        {14, setAll, atOnce},
        {15, setAll, atOnce},
        {17, setAll, atOnce},
        {21, testAuto, onReply},
        {22, testAuto, closed},
        {24, testAll, onReply},
        {25, testAll, atOnce},
        {27, testAll, atOnce},
        {32, getAll, onReply},
        {34, stageAuto, onReply},
        {35, stageAuto, closed},
        {38, getAllText, atOnceThenLateReply},
        {41, sequence, onReply},
        {42, sequence, atOnce},
        {49, message, onReply},
        {51, faceAuto, onReply},
        {55, faceRun, onReply},
        {58, faceRun, onReply},
        {61, face, onReply},
        {62, face, {"abort", "state 62", "boxdone", "end"}},
        {65, ms3Auto, onReply},
        {68, ms3Auto, atOnce},
        {71, ms3Auto, onReply},
        {79, ms3Pair, atOnce},
        {81, ms3Pair, onReply},
        {82, ms3PairManual, closed},
        {87, ms4Auto, onReply},
        {89, ms4Auto, atOnce},
        {90, ms4Auto, atOnce},
        {99, ms4Pair, atOnce},
        {105, sacSet, onReply},
        {108, sacSet, onReply},
        {109, sacSet, atOnce},
        {111, sacTest, atOnce},
        {112, [](auto &h) { h.manager->startFastPollDeviceModification(sign); }, atOnceThenLateReply},
        // The sign's own status after a two-part sign's message comes before the companion's part.
        {48, ms3Auto, atOnce},
        {48, ms3Plain, atOnce},
        {48, ms3PairTextManual, atOnce},
        // A face of a run sent as a message waits as a face.
        {57, faceRunMessages, boxRunsOut},
    };
    // Each case arms the harness with one IP state number and starts a sequence. It compares the
    // log from the first abort line to the end, and the manager must be idle afterwards.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        IpHarness h;
        h.abortInState(c.state);
        c.start(h);
        const Log log = runPastTheAbort(h);
        const auto from = std::find(log.begin(), log.end(), "abort");
        ASSERT_NE(from, log.end());
        EXPECT_EQ(Log(from, log.end()), c.after);
        EXPECT_EQ(h.manager->getState(), 0u);
    }
}

TEST(IpModeManager, TheTextOfATwoPartSignsSetAllGoesWithoutLanterns)
{
    IpHarness h;
    // First a multi-message with the lanterns flag set, then the two-part sign's text. Only 0x2C
    // frames are collected, and bit 0x80 of each one's second-to-last byte holds its flag.
    h.manager->sendMultiMessage(sign, "EMS2x12", "AB", true, false);
    h.run();
    h.manager->setMs3PairText(sign, indicator, "MS3_2x16", "CD", "EMIA");
    h.run(30000);
    std::vector<bool> lanterns;
    for (const DataPacket &frame : h.driver.sentFrames())
        if (frame[0] == 0x2C)
            lanterns.push_back((frame[frame.getLength() - 2] & 0x80) != 0);
    // Only the first message carries the flag.
    EXPECT_EQ(lanterns, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.manager->getState(), 0u);
}

TEST(IpModeManager, ATwoPartSignsCompanionWaitsForTheSignsOwnStatusAfterTheMessage)
{
    // A two-byte multi-message to the sign logs as MM with data length 2.
    const std::string mm = "MM@" + sign + " 2";
    runCases({
        {"the companion's Set, then the status of both",
         50,
         [](auto &h) {
             h.manager->sendMultiMessageWithAspect(sign, indicator, "MS3_2x16", "EMIAR", "AB", false, false,
                                                   false, 1, 2, true);
         },
         {mm, "own status", "Set@" + indicator + " 0022", "own status", "~300", st, "Status@" + indicator,
          "end"}},
        {"the companion's Set alone",
         50,
         [](auto &h) {
             h.manager->sendMultiMessageWithSac(sign, indicator, "MS4_2", "EMI94xx", "AB", false, 7, false);
         },
         {mm, "own status", "Set@" + indicator + " 0007", "end", "own status", "end"}},
    });

    // Both parts without auto-step: the step is asked for once the sign's own status came.
    IpHarness h;
    h.sendOwnStatus(50);
    h.setManual(false);
    h.manager->setMs3PairText(sign, indicator, "MS3_2x16", "AB", "EMIA");
    // Without auto-step the run stops after asking for the step, leaving the manager in state 82.
    EXPECT_EQ(h.run(), (Log{mm, "own status", "step?"}));
    EXPECT_EQ(h.manager->getState(), 82u);
}

TEST(IpModeManager, TheManagerTimerDoesNothingWhenIdleOrWhileAnAbortWaitsForItsReply)
{
    IpHarness h;
    h.manager->sendSet(sign, false, false, 0, 3, true);
    // Aborting while a reply is outstanding leaves state 1, and a timer expiry then changes
    // nothing.
    h.manager->abort();
    ASSERT_EQ(h.manager->getState(), 1u);
    h.manager->onTimerExpired();
    EXPECT_EQ(h.manager->getState(), 1u);
    h.run();
    EXPECT_EQ(h.manager->getState(), 0u);
    // Once the manager is idle, a further expiry logs no second end.
    h.manager->onTimerExpired();
    const Log log = h.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 1);
}

TEST(IpModeManager, SetsWriteTheirDriveCodeToTheDebuggerOutputOnTheSerialLineOnly)
{
    ::setenv("QUARNEL_TRACE", "1", 1);
    if (!platform::traceEnabled())
        GTEST_SKIP() << "the debugger output was read as off before this test set it";
    // Each harness lives in its own block, so anything it writes when destroyed lands in its own
    // capture.
    testing::internal::CaptureStderr();
    {
        BasicModeHarness serial;
        serial.manager->sendSet(5, false, false, 1, 2, false);
        serial.run();
    }
    const std::string serialOutput = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    {
        IpHarness ip;
        ip.manager->sendSet(sign, false, false, 1, 2, false);
        ip.run();
    }
    const std::string ipOutput = testing::internal::GetCapturedStderr();
    ::unsetenv("QUARNEL_TRACE");
    // The serial Set writes its drive code 2, and the IP Set writes no drive code at all.
    EXPECT_NE(serialOutput.find("Drive Code: 2"), std::string::npos);
    EXPECT_EQ(ipOutput.find("Drive Code"), std::string::npos);
}
