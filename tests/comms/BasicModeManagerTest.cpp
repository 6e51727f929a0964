/*
 * Checks BasicModeManager's request sequences by driving it through BasicModeHarness on the fake
 * clock and comparing the harness log of frames written, timer waits, driver failures and window
 * notifications with expected logs. Most tests build a table of cases that runCases plays, each in
 * a fresh harness. The helper functions build the expected logs of the long indicator walks so
 * that several tests can reuse them, for example inside a pair run or with the pauses swapped for
 * manual steps. The abort tests name manager states by their number as returned by getState and
 * abort the first time each one is reached.
 */
#include "comms/BasicModeHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Answer = ScriptedCommsDriver::Answer;
using Log = std::vector<std::string>;

// One table entry: the name shown by SCOPED_TRACE, a start function that may script the device's
// answers before it starts a request, the whole expected log, and the state getState must report
// once the run has gone quiet (0 when idle).
struct SequenceCase {
    const char *name;
    std::function<void(BasicModeHarness &)> start;
    Log expected;
    uint32_t finalState = 0;
};

// Each case gets its own harness, whose constructor loads the catalogue and the delays and whose
// destructor destroys the settings singletons, so no case sees another's state.
void runCases(const std::vector<SequenceCase> &cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BasicModeHarness h;
        // A failed ASSERT returns from runCases, so the remaining cases in the table are skipped
        // rather than run against an empty catalogue.
        ASSERT_TRUE(h.catalogueLoaded());
        c.start(h);
        // run() stops after 20000 ms of fake time with nothing logged, longer than the longest
        // delay in BasicModeDelays (6000 ms), so the log holds everything the sequence will do.
        EXPECT_EQ(h.run(), c.expected);
        EXPECT_EQ(h.manager->getState(), c.finalState);
        // The scripted driver must hold no frame still waiting for its answer, so a sequence
        // cannot pass by ending while a request is still outstanding.
        EXPECT_FALSE(h.driver.hasPending());
    }
}

// Fails only frames whose control byte (index 1) equals code; failCode(f, 0x22), for example,
// answers the Set frames and fails every Status request.
Answer failCode(const DataPacket &frame, uint8_t code)
{
    return frame[1] == code ? Answer::NoReply : Answer::Reply;
}

// The four data bytes of a stored-message recall: the second byte is the number with its top two
// bits set, so recall(5) goes out as the parts "Part@9 F0C5" and "Part@9 0003".
std::string recall(uint8_t number)
{
    return std::string{'\xF0', static_cast<char>(number | 0xC0), '\0', '\x03'};
}

// Six bytes of message data; each Part frame carries two of them, so the log shows their character
// codes in hex.
const std::string sixBytes = "ABCDEF";
// The three parts of sixBytes: "AB" as 4142, "CD" as 4344, "EF" as 4546, in order.
const Log sixParts = {"Part@9 4142", "Part@9 4344", "Part@9 4546"};

// Joins expected log pieces in the order given, for sequences that go on into another run's log.
Log concat(std::initializer_list<Log> parts)
{
    Log all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// SET ALL aspectKind of EMIAR (drive codes 1 with red and 2, amber and red lanterns) on address a.
Log setAllEmiar(int a)
{
    // Each step is a Set, the 300 ms StatusReplyDelay, a Status request and the 5000 ms
    // SetAllAspectsInterDelay; the last step ends with "end" instead of a wait.
    const std::string s = "Set@" + std::to_string(a), st = "Status@" + std::to_string(a);
    // The first pass sends the type's drive codes (the red-lantern entry with 0x80 added, so 1
    // becomes 0081), then amber 0040 and red 0080 alone; the second pass repeats them with 0x20
    // added (00A1, 0022, 0060, 00A0); a closing 0020 ends the walk.
    return {
        s + " 0081", "~300", st, "~5000", s + " 0002", "~300", st, "~5000", s + " 0040", "~300", st, "~5000",
        s + " 0080", "~300", st, "~5000", s + " 00A1", "~300", st, "~5000", s + " 0022", "~300", st, "~5000",
        s + " 0060", "~300", st, "~5000", s + " 00A0", "~300", st, "~5000", s + " 0020", "~300", st, "end"};
}

// SET ALL aspectKind of EMIA (OFF, then the amber aspect; amber lanterns only).
Log setAllEmia(int a)
{
    // EMIA's walk stops at its amber entry, so the drive-code pass is only OFF (both data bytes 0,
    // logged as a bare "Set@a"); with no red lanterns it has no 0080 or 00A0 step.
    const std::string s = "Set@" + std::to_string(a), st = "Status@" + std::to_string(a);
    return {s,       "~300",      st,          "~5000", s + " 0040", "~300",      st,
            "~5000", s + " 0020", "~300",      st,      "~5000",     s + " 0060", "~300",
            st,      "~5000",     s + " 0020", "~300",  st,          "end"};
}

// SET ALL aspectKind of the EMI94xx: SAC 1, then the combinations from the second on, then SAC 1.
Log setAllSacs(int a)
{
    // The combination numbers 1, 7 and 59 go out as the data byte, so 59 appears as 003B; the walk
    // closes with SAC 1 again.
    const std::string s = "Set@" + std::to_string(a), st = "Status@" + std::to_string(a);
    return {s + " 0001", "~300", st, "~5000", s + " 0007", "~300", st, "~5000",
            s + " 003B", "~300", st, "~5000", s + " 0001", "~300", st, "end"};
}

Log testAllEmiar(int a)
{
    // Each Test waits the 200 ms RequestTestResultsDelay before the Result request, and steps are
    // 70 ms apart (EMITestSequenceDelay); the drive codes go out without the red bit, then the two
    // lantern tests 0040 and 0080, and there is no bright pass.
    const std::string t = "Test@" + std::to_string(a), r = "Result@" + std::to_string(a);
    return {t + " 0001", "~200", r, "~70", t + " 0002", "~200", r, "~70",
            t + " 0040", "~200", r, "~70", t + " 0080", "~200", r, "end"};
}

} // namespace

TEST(BasicModeManager, SingleRequestsEndWithTheirReplyOrItsFailure)
{
    runCases({
        {"status request", [](auto &h) { h.manager->sendStatusRequest(9); }, {"Status@9", "end"}},
        {"status request without reply",
         [](auto &h) {
             // Every frame fails, so the only failure line follows the first request and the
             // sequence still ends.
             h.answerWith([](auto &) { return Answer::NoReply; });
             h.manager->sendStatusRequest(9);
         },
         {"Status@9", "noreply", "end"}},
        {"request test result", [](auto &h) { h.manager->sendRequestTestResult(9); }, {"Result@9", "end"}},
        {"device modification request",
         [](auto &h) { h.manager->sendDeviceModificationRequest(9); },
         {"DevMod@9", "end"}},
        {"status pair: the companion is asked after the first reply, and the pair ends once",
         [](auto &h) { h.manager->sendStatusRequestPair(9, 12); },
         {"Status@9", "Status@12", "end"}},
        {"request test result pair",
         [](auto &h) { h.manager->sendRequestTestResultPair(9, 12); },
         {"Result@9", "Result@12", "end"}},
        {"status pair whose companion does not answer",
         [](auto &h) {
             // Only the companion at address 12 fails; the pair still ends once, after that
             // failure.
             h.answerWith([](auto &f) { return f[0] == 12 ? Answer::NoReply : Answer::Reply; });
             h.manager->sendStatusRequestPair(9, 12);
         },
         {"Status@9", "Status@12", "noreply", "end"}},
        {"set with auto status",
         [](auto &h) { h.manager->sendSet(9, true, true, 1, 3, true); },
         {"Set@9 00E3", "~300", "Status@9", "end"}},
        {"set alone",
         [](auto &h) { h.manager->sendSet(9, false, false, 0, 3, false); },
         {"Set@9 0003", "end"}},
        {"set by SAC with a count-down of 5 s",
         [](auto &h) { h.manager->sendSetData(9, 7, true, 5); },
         {"Set@9 0007", "~5300", "Status@9", "end"}},
        {"test of a drive code clears the lanterns",
         [](auto &h) { h.manager->sendTest(9, true, true, 2, true); },
         {"Test@9 0002", "~200", "Result@9", "end"}},
        {"test of the lanterns",
         [](auto &h) { h.manager->sendTest(9, true, true, 0, false); },
         {"Test@9 00C0", "end"}},
        {"test code with auto result",
         [](auto &h) { h.manager->sendTestCode(9, 15, true); },
         {"Test@9 000F", "~200", "Result@9", "end"}},
        {"test stage with auto result",
         [](auto &h) { h.manager->sendTestStage(9, 3, true); },
         {"Test@9 0003", "~200", "Result@9", "end"}},
        {"flasher synchronisation",
         [](auto &h) { h.manager->sendFlasherSynchronisation(true); },
         {"Flash@255 0100", "end"}},
        {"luminance", [](auto &h) { h.manager->sendLuminance(false, 3); }, {"Lum@255 0003", "end"}},
        {"set whose status request is not answered",
         [](auto &h) {
             // The Set is answered and its Status request fails; the log shows the failure ends
             // the sequence with nothing sent after it.
             h.answerWith([](auto &f) { return failCode(f, 0x22); });
             h.manager->sendSet(9, true, true, 1, 3, true);
         },
         {"Set@9 00E3", "~300", "Status@9", "noreply", "end"}},
    });
}

TEST(BasicModeManager, IndicatorRunsWalkEveryDriveCodeAndEndEvenWhenNothingIsLeftToDo)
{
    // The EMIZ and unknown-type cases show that a walk with nothing to send still posts its end,
    // so a caller waiting for WM_SEQUENCE_ENDED is never left waiting.
    runCases({
        {"SET ALL aspectKind: every drive code (the catalogue's last too), amber, red, dim then bright",
         [](auto &h) { h.manager->startSetAllAspects(9, "EMIAR"); }, setAllEmiar(9)},
        {"SET ALL aspectKind stops its walk at the amber aspect",
         [](auto &h) { h.manager->startSetAllAspects(9, "EMIA"); }, setAllEmia(9)},
        {"SET ALL aspectKind of a type without amber lanterns goes on to its red lanterns, dim then bright",
         [](auto &h) { h.manager->startSetAllAspects(9, "EMIR"); },
         {"Set@9 0002", "~300",       "Status@9",   "~5000",    "Set@9 0080", "~300",       "Status@9",
          "~5000",      "Set@9 0022", "~300",       "Status@9", "~5000",      "Set@9 00A0", "~300",
          "Status@9",   "~5000",      "Set@9 0020", "~300",     "Status@9",   "end"}},
        {"SET ALL aspectKind of a type without lanterns goes on to the bright pass and the closing Set",
         [](auto &h) { h.manager->startSetAllAspects(9, "EMIN"); },
         {"Set@9 0005", "~300", "Status@9", "~5000", "Set@9 0025", "~300", "Status@9", "~5000", "Set@9 0020",
          "~300", "Status@9", "end"}},
        {"SET ALL aspectKind of a type without drive codes",
         [](auto &h) { h.manager->startSetAllAspects(9, "EMIZ"); },
         {"end"}},
        {"SET ALL aspectKind of an unknown type",
         [](auto &h) { h.manager->startSetAllAspects(9, "NOPE"); },
         {"end"}},
        {"TEST ALL aspectKind & LANTERNS", [](auto &h) { h.manager->startTestAllAspects(9, "EMIAR"); },
         testAllEmiar(9)},
        {"TEST ALL of an amber-only type",
         [](auto &h) { h.manager->startTestAllAspects(9, "EMIA"); },
         {"Test@9", "~200", "Result@9", "~70", "Test@9 0040", "~200", "Result@9", "end"}},
        {"TEST ALL of a red-only type",
         [](auto &h) { h.manager->startTestAllAspects(9, "EMIR"); },
         {"Test@9 0002", "~200", "Result@9", "~70", "Test@9 0080", "~200", "Result@9", "end"}},
        {"TEST ALL of a type without lanterns ends when its drive codes run out",
         [](auto &h) { h.manager->startTestAllAspects(9, "EMIN"); },
         {"Test@9 0005", "~200", "Result@9", "end"}},
        {"TEST ALL of a type without drive codes",
         [](auto &h) { h.manager->startTestAllAspects(9, "EMIZ"); },
         {"end"}},
        {"GET ALL STATUS & TEST RESULTS", [](auto &h) { h.manager->startGetAllStatus(9, "EMIAR"); },
         concat({{"DevMod@9", "~70", "Status@9", "~70"}, testAllEmiar(9)})},
        {"GET ALL STATUS of a type that is neither kind of indicator",
         [](auto &h) { h.manager->startGetAllStatus(9, "XYZ"); },
         {"DevMod@9", "end"}},
        {"TEST ALL of SACs on a type that is neither kind of indicator",
         [](auto &h) { h.manager->startTestAllSacs(9, "XYZ"); },
         {"Test@9 0001", "~200", "Result@9", "end"}},
        {"SET ALL aspectKind of an EMI94xx", [](auto &h) { h.manager->startSetAllSacs(9, "EMI94xx"); },
         setAllSacs(9)},
        {"TEST ALL aspectKind of an EMI94xx: SAC 1, combinations 2 and 3, then code 0",
         [](auto &h) { h.manager->startTestAllSacs(9, "EMI94xx"); },
         {"Test@9 0001", "~200", "Result@9", "~70", "Test@9 0007", "~200", "Result@9", "~70", "Test@9 003B",
          "~200", "Result@9", "~70", "Test@9", "~200", "Result@9", "end"}},
        {"GET ALL STATUS of an EMI94xx tests every combination from the first",
         [](auto &h) { h.manager->startGetAllStatusSac(9, "EMI94xx"); },
         {"DevMod@9", "~70",         "Status@9", "~70",      "Test@9 0001", "~200",        "Result@9",
          "~70",      "Test@9 0007", "~200",     "Result@9", "~70",         "Test@9 003B", "~200",
          "Result@9", "~70",         "Test@9",   "~200",     "Result@9",    "end"}},
    });
}

TEST(BasicModeManager, MessageSignRunsAndTheirCompanions)
{
    // Message-sign runs wait 200 ms between their requests and 6000 ms (EMSTestSequenceDelay)
    // between test stages; stage count 3 sends 0002, 0003 twice and closes with 0001. In the pair
    // cases the indicator's run follows the sign's last Result with no pause.
    runCases({
        {"GET ALL STATUS of a message sign",
         [](auto &h) { h.manager->startGetAllStatusText(9, "EMS2x12"); },
         {"DevMod@9", "~200", "Status@9", "~200", "Test@9", "~200", "Result@9", "end"}},
        {"staged TEST with stage count 1",
         [](auto &h) { h.manager->startTestSequence(9, "EMS2x12", 1); },
         {"Test@9 0002", "~200", "Result@9", "~6000", "Test@9 0001", "~200", "Result@9", "end"}},
        {"staged TEST with stage count 3",
         [](auto &h) { h.manager->startTestSequence(9, "EMS2x12", 3); },
         {"Test@9 0002", "~200", "Result@9", "~6000", "Test@9 0003", "~200", "Result@9", "~6000",
          "Test@9 0003", "~200", "Result@9", "~6000", "Test@9 0001", "~200", "Result@9", "end"}},
        {"staged TEST of an MS3 goes on with its indicator's TEST ALL",
         [](auto &h) { h.manager->startTestSequencePair(9, 12, "MS3_2x16", 1, "EMIR"); },
         {"Test@9 0002", "~200", "Result@9", "~6000", "Test@9 0001", "~200", "Result@9", "Test@12 0002",
          "~200", "Result@12", "~70", "Test@12 0080", "~200", "Result@12", "end"}},
        {"GET ALL STATUS of an MS4 goes on with its EMI94xx",
         [](auto &h) { h.manager->startGetAllStatusPair(9, 12, "MS4_2", "EMI94xx"); },
         {"DevMod@9", "~200",         "Status@9", "~200",         "Test@9", "~200",
          "Result@9", "Test@12 0001", "~200",     "Result@12",    "~70",    "Test@12 0007",
          "~200",     "Result@12",    "~70",      "Test@12 003B", "~200",   "Result@12",
          "~70",      "Test@12",      "~200",     "Result@12",    "end"}},
    });
}

TEST(BasicModeManager, MultiMessagesGoOutInPartsAndEndWithTheirAcknowledgement)
{
    // completeText builds the expected Complete from the same CRC-12 the manager sends over all
    // the data; auto status adds the 300 ms wait and a Status request after it.
    runCases({
        {"six data bytes: three parts and the Complete with the CRC-12",
         [](auto &h) { h.manager->sendMultiMessage(9, "EMS2x12", sixBytes, true, false); },
         concat({sixParts, {completeText(9, sixBytes, true), "end"}})},
        {"with auto status",
         [](auto &h) { h.manager->sendMultiMessage(9, "EMS2x12", sixBytes, false, true); },
         concat({sixParts, {completeText(9, sixBytes, false), "~300", "Status@9", "end"}})},
        {"with auto status to a type that asks no status (no endless Completes)",
         [](auto &h) { h.manager->sendMultiMessage(9, "AMS", sixBytes, false, true); },
         concat({sixParts, {completeText(9, sixBytes, false), "end"}})},
        {"recall of a stored message",
         [](auto &h) { h.manager->sendRecallMessage(9, "EMS2x12", 5, false, false); },
         {"Part@9 F0C5", "Part@9 0003", completeText(9, recall(5), false), "end"}},
        {"test picture",
         [](auto &h) { h.manager->sendTestPicture(9, "EMS", 3, true); },
         {"Part@9 9203", completeText(9, "\x92\x03", false), "~300", "Status@9", "end"}},
        {"a part that gets no answer ends the message as aborted",
         [](auto &h) {
             // The first Part fails, so only that part is sent and the message ends with no
             // Complete.
             h.answerWith([](auto &f) { return failCode(f, 0x2B); });
             h.manager->sendMultiMessage(9, "EMS2x12", sixBytes, true, true);
         },
         {"Part@9 4142", "noreply", "end"}},
        {"MS3 with its indicator and auto status: both parts are asked",
         [](auto &h) {
             // The indicator's Set follows the Complete; 00E2 is amber 0x40, red 0x80 and 0x20
             // added to drive code 2. With auto status both addresses are asked, the sign first.
             h.manager->sendMultiMessageWithAspect(9, 12, "MS3_2x16", "EMIAR", "ABCD", true, true, true, 1, 2,
                                                   true);
         },
         {"Part@9 4142", "Part@9 4344", completeText(9, "ABCD", true), "Set@12 00E2", "~300", "Status@9",
          "Status@12", "end"}},
        {"MS3 with its indicator",
         [](auto &h) {
             h.manager->sendMultiMessageWithAspect(9, 12, "MS3_2x16", "EMIAR", "ABCD", true, true, true, 1, 2,
                                                   false);
         },
         {"Part@9 4142", "Part@9 4344", completeText(9, "ABCD", true), "Set@12 00E2", "end"}},
        {"MS4 with its EMI94xx and auto status",
         [](auto &h) {
             // The EMI94xx companion is set by SAC, so its Set carries 7 as the data byte.
             h.manager->sendMultiMessageWithSac(9, 12, "MS4_2", "EMI94xx", "ABCD", false, 7, true);
         },
         {"Part@9 4142", "Part@9 4344", completeText(9, "ABCD", false), "Set@12 0007", "~300", "Status@9",
          "Status@12", "end"}},
        {"recall with an aspect: the lanterns follow the aspect's",
         [](auto &h) {
             h.manager->sendRecallMessageWithAspect(9, 12, "MS3_2x16", "EMIAR", 4, false, true, 0, 0, false);
         },
         {"Part@9 F0C4", "Part@9 0003", completeText(9, recall(4), true), "Set@12 0040", "end"}},
        {"recall with a SAC keeps the last lanterns",
         [](auto &h) { h.manager->sendRecallMessageWithSac(9, 12, "MS3_2x16", "EMI94xx", 4, 7, false); },
         {"Part@9 F0C4", "Part@9 0003", completeText(9, recall(4), false), "Set@12 0007", "end"}},
        {"SET ALL aspectKind of an MS3: recall, status, then its indicator's SET ALL",
         [](auto &h) { h.manager->setMs3PairRecall(9, 12, "MS3_2x16", 2, "EMIA"); },
         concat({{"Part@9 F0C2", "Part@9 0003", completeText(9, recall(2), false), "~300", "Status@9"},
                 setAllEmia(12)})},
        {"SET ALL aspectKind of an MS3 with text",
         [](auto &h) { h.manager->setMs3PairText(9, 12, "MS3_2x16", "ABCD", "EMIA"); },
         concat({{"Part@9 4142", "Part@9 4344", completeText(9, "ABCD", false), "~300", "Status@9"},
                 setAllEmia(12)})},
        {"SET ALL aspectKind of an MS4 with a test picture and an EMI94xx",
         [](auto &h) { h.manager->setMs4PairTestPicture(9, 12, "MS4_2", 1, "EMI94xx"); },
         concat({{"Part@9 9003", completeText(9, "\x90\x03", false), "~300", "Status@9"}, setAllSacs(12)})},
        {"SET ALL aspectKind of an MS4 with text",
         [](auto &h) { h.manager->setMs4PairText(9, 12, "MS4_2", "ABCD", "EMIAR"); },
         concat({{"Part@9 4142", "Part@9 4344", completeText(9, "ABCD", false), "~300", "Status@9"},
                 setAllEmiar(12)})},
    });
}

TEST(BasicModeManager, ALostPartRestartsTheMessageWithOrWithoutAutoStatus)
{
    for (bool autoStatus : {false, true}) {
        SCOPED_TRACE(autoStatus ? "auto status" : "no auto status");
        BasicModeHarness h;
        int losses = 0;
        h.answerWith([&](const DataPacket &f) {
            // Only the first frame of the second part (data starting 0x43) is answered
            // LoseAndRestart; losses++ makes every later frame, including that part's resend, get
            // a normal reply.
            return f[1] == 0x2B && f[2] == 0x43 && losses++ == 0 ? Answer::LoseAndRestart : Answer::Reply;
        });
        h.manager->sendMultiMessage(9, "EMS2x12", sixBytes, true, autoStatus);
        // After the loss the driver's restart frame goes out and the whole message is sent again
        // from its first part, then closed by one Complete.
        Log expected = concat(
            {{"Part@9 4142", "Part@9 4344", "restart@9"}, sixParts, {completeText(9, sixBytes, true)}});
        if (autoStatus)
            expected = concat({expected, {"~300", "Status@9"}});
        expected.push_back("end");
        EXPECT_EQ(h.run(), expected);
        // The driver's restart flag must be cleared once the message completes, so a later message
        // does not start as a restart.
        EXPECT_FALSE(h.driver.isMultiMessageRestart());
    }
}

TEST(BasicModeManager, VmsFacesWaitForTheProgressBox)
{
    // The box is shown for 4000 ms, the VMSStatusReplyDelay. With auto status the manager timer
    // runs those 4000 ms, closes the box and asks for status; without it the harness ends the box
    // itself at its deadline ("boxdone") and tells the manager. In the recall case with auto
    // status, "end" comes before "boxdone": the sequence ends while the box is still open.
    runCases({
        {"face with auto status",
         [](auto &h) { h.manager->sendSetFace(9, 3, "VMS_SET", 0, 0, true, true); },
         {"Set@9 0083", "box 4000", "~4000", "close", "Status@9", "end"}},
        {"face alone",
         [](auto &h) { h.manager->sendSetFace(9, 3, "VMS_SET", 2, 0, true, false); },
         {"Set@9 0083", "box 4000", "boxdone", "end"}},
        {"face by recall",
         [](auto &h) { h.manager->sendSetFace(9, 3, "VMS_MM", 1, 0, true, false); },
         {"Part@9 F0C3", "Part@9 0003", completeText(9, recall(3), true), "box 4000", "boxdone", "end"}},
        {"face by recall with auto status",
         [](auto &h) { h.manager->sendSetFace(9, 3, "VMS_MM", 1, 0, true, true); },
         {"Part@9 F0C3", "Part@9 0003", completeText(9, recall(3), true), "box 4000", "~4000", "Status@9",
          "end", "boxdone"}},
        {"a protocol the type does not have sends nothing and ends",
         [](auto &h) { h.manager->sendSetFace(9, 3, "VMS_X", 7, 0, true, true); },
         {"end"}},
        {"SET ALL FACES from face 14, closing with face 0",
         [](auto &h) { h.manager->startSetAllFaces(9, "VMS_SET", 0, 14); },
         {"Set@9 000E", "box 4000", "boxdone", "Status@9", "~5000", "Set@9 000F", "box 4000", "boxdone",
          "Status@9", "~5000", "Set@9", "box 4000", "~4000", "close", "Status@9", "end"}},
        {"SET ALL FACES skips a face that does not answer",
         [](auto &h) {
             // Only the Set for face 14 (data byte 0x0E) fails; the run waits its 5000 ms and goes
             // on with face 15 with no box for the failed face.
             h.answerWith(
                 [](auto &f) { return f[1] == 0x20 && f[3] == 0x0E ? Answer::NoReply : Answer::Reply; });
             h.manager->startSetAllFaces(9, "VMS_SET", 0, 14);
         },
         {"Set@9 000E", "noreply", "~5000", "Set@9 000F", "box 4000", "boxdone", "Status@9", "~5000", "Set@9",
          "box 4000", "~4000", "close", "Status@9", "end"}},
        {"SET ALL FACES by recall",
         [](auto &h) { h.manager->startSetAllFaces(9, "VMS_MM", 1, 15); },
         {"Part@9 F0CF", "Part@9 0003", completeText(9, recall(15), false), "box 4000", "boxdone", "Status@9",
          "~5000", "Part@9 F0C0", "Part@9 0003", completeText(9, recall(0), false), "box 4000", "~4000",
          "Status@9", "end", "boxdone"}},
        {"SET ALL FACES with a protocol the type does not have",
         [](auto &h) { h.manager->startSetAllFaces(9, "VMS_X", 5, 0); },
         {"end"}},
    });
}

TEST(BasicModeManager, SetAllFacesFromTheFirstFaceSetsSixteenFacesAndClosesWithFaceZero)
{
    BasicModeHarness h;
    // Starting from face 0 the run sets faces 0 to 15 and closes with face 0 again.
    h.manager->startSetAllFaces(9, "VMS_SET", 0, 0);
    const Log log = h.run();
    Log sets;
    std::copy_if(log.begin(), log.end(), std::back_inserter(sets),
                 [](auto &l) { return l.rfind("Set@", 0) == 0; });
    // Seventeen Sets: sixteen faces plus the closing face 0; face 0 has both data bytes 0 and so
    // is logged as a bare "Set@9".
    ASSERT_EQ(sets.size(), 17u);
    EXPECT_EQ(sets[1], "Set@9 0001");
    EXPECT_EQ(sets[15], "Set@9 000F");
    EXPECT_EQ(sets[16], "Set@9");
    // A single "end", last in the log, shows that neither a box nor a late reply adds anything
    // after the run.
    EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 1);
    EXPECT_EQ(log.back(), "end");
}

TEST(BasicModeManager, WithoutAutoStepEveryPauseWaitsForTheOperatorsStep)
{
    // The same runs as with auto-step, each pause (but not the waits) taken by Step.
    auto manual = [](Log log, const std::string &pause) {
        std::replace(log.begin(), log.end(), pause, std::string("step?"));
        return log;
    };
    struct Case {
        const char *name;
        std::function<void(BasicModeManager &)> start;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"SET ALL aspectKind", [](auto &m) { m.startSetAllAspects(9, "EMIAR"); },
         manual(setAllEmiar(9), "~5000")},
        {"TEST ALL aspectKind", [](auto &m) { m.startTestAllAspects(9, "EMIAR"); },
         manual(testAllEmiar(9), "~70")},
        {"SET ALL aspectKind of an EMI94xx", [](auto &m) { m.startSetAllSacs(9, "EMI94xx"); },
         manual(setAllSacs(9), "~5000")},
        {"staged TEST",
         [](auto &m) { m.startTestSequence(9, "EMS2x12", 1); },
         {"Test@9 0002", "~200", "Result@9", "step?", "Test@9 0001", "~200", "Result@9", "end"}},
        {"GET ALL STATUS of a message sign",
         [](auto &m) { m.startGetAllStatusText(9, "EMS2x12"); },
         {"DevMod@9", "step?", "Status@9", "step?", "Test@9", "step?", "Result@9", "end"}},
        {"SET ALL aspectKind of an MS3 waits before its indicator's run",
         [](auto &m) { m.setMs3PairRecall(9, 12, "MS3_2x16", 2, "EMIA"); },
         concat({{"Part@9 F0C2", "Part@9 0003", completeText(9, recall(2), false), "step?"},
                 manual(setAllEmia(12), "~5000")})},
        {"staged TEST of an MS4 waits before its indicator's run",
         [](auto &m) { m.startTestSequencePair(9, 12, "MS4_2", 1, "EMIR"); },
         {"Test@9 0002", "~200", "Result@9", "step?", "Test@9 0001", "~200", "Result@9", "step?",
          "Test@12 0002", "~200", "Result@12", "step?", "Test@12 0080", "~200", "Result@12", "end"}},
        {"SET ALL FACES",
         [](auto &m) { m.startSetAllFaces(9, "VMS_SET", 0, 15); },
         {"Set@9 000F", "box 4000", "boxdone", "Status@9", "step?", "Set@9", "box 4000", "~4000", "close",
          "Status@9", "end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BasicModeHarness h;
        // setManual() with its default answers every step request, so each run goes through to its
        // end.
        h.setManual();
        c.start(*h.manager);
        EXPECT_EQ(h.run(), c.expected);
        EXPECT_EQ(h.manager->getState(), 0u);
    }
}

TEST(BasicModeManager, APauseWaitsForStepAndAutoStepLetsTheRestRunByItself)
{
    BasicModeHarness h;
    // Steps are not answered here, so the run must sit in its first pause.
    h.setManual(false);
    h.manager->startSetAllAspects(9, "EMIAR");
    // A minute passes: the run stays in its pause.
    EXPECT_EQ(h.run(60000), Log({"Set@9 0081", "~300", "Status@9", "step?"}));
    EXPECT_EQ(h.manager->getState(), 9u);
    // Only the first Set and its Status request have reached the driver.
    EXPECT_EQ(h.driver.sentFrames().size(), 2u);

    // Step takes the pending step now; a Step in a wait does nothing.
    h.clearLog();
    // The first Step takes the pending step and sends the next Set; the second arrives while the
    // manager waits for that Set's reply and must be ignored, as the log of a single step below
    // shows.
    h.manager->advance();
    h.manager->advance();
    EXPECT_EQ(h.run(), Log({"Set@9 0002", "~300", "Status@9", "step?"}));

    // The dialog's Auto Step: the flag, then Step; the remaining pauses run on the timer.
    h.clearLog();
    // The flag alone does not leave the current pause; the Step that follows does, and later
    // pauses then run on the 5000 ms timer.
    h.manager->setAutoStep(true);
    h.manager->advance();
    const Log rest = h.run();
    const Log full = setAllEmiar(9);
    // The first eight lines of the full walk are the first two steps (Set, ~300, Status, ~5000
    // each), already done, so the rest starts at the third Set.
    EXPECT_EQ(rest, Log(full.begin() + 8, full.end()));
}

TEST(BasicModeManager, AFailureInARunEndsItAndStopsItsTimer)
{
    // In each case the log shows no timer line after the failure even though run() waits 20000 ms
    // of fake time, so the run's timer has been stopped with it.
    runCases({
        {"SET ALL aspectKind",
         [](auto &h) {
             h.answerWith([](auto &f) { return failCode(f, 0x22); });
             h.manager->startSetAllAspects(9, "EMIAR");
         },
         {"Set@9 0081", "~300", "Status@9", "noreply", "end"}},
        {"TEST ALL aspectKind",
         [](auto &h) {
             h.answerWith([](auto &f) { return failCode(f, 0x25); });
             h.manager->startTestAllAspects(9, "EMIAR");
         },
         {"Test@9 0001", "~200", "Result@9", "noreply", "end"}},
        {"the companion's Set of an MS3",
         [](auto &h) {
             h.answerWith([](auto &f) { return failCode(f, 0x20); });
             h.manager->sendMultiMessageWithAspect(9, 12, "MS3_2x16", "EMIAR", "AB", false, false, false, 1,
                                                   2, true);
         },
         {"Part@9 4142", completeText(9, "AB", false), "Set@12 0022", "noreply", "end"}},
        {"the status request after a VMS face",
         [](auto &h) {
             h.answerWith([](auto &f) { return failCode(f, 0x22); });
             h.manager->sendSetFace(9, 3, "VMS_SET", 0, 0, false, true);
         },
         {"Set@9 0003", "box 4000", "~4000", "close", "Status@9", "noreply", "end"}},
    });
}

TEST(BasicModeManager, AnAbortedRunLeavesNothingBehindForTheNextMessage)
{
    // An MS3 pair run that fails must not turn the next plain MS3 message into the indicator's SET
    // ALL aspectKind; the message is followed only by the companion's Set.
    BasicModeHarness h;
    // The MS3 pair run fails on its first Part, before the pair's indicator walk can begin.
    h.answerWith([](auto &f) { return failCode(f, 0x2B); });
    h.manager->setMs3PairText(9, 12, "MS3_2x16", "ABCD", "EMIA");
    EXPECT_EQ(h.run(), Log({"Part@9 4142", "noreply", "end"}));
    h.clearLog();
    h.answerWith([](auto &) { return Answer::Reply; });
    // The same harness and manager are reused, so anything the failed pair run left behind would
    // show in this run.
    h.manager->sendMultiMessageWithAspect(9, 12, "MS3_2x16", "EMIA", "AB", false, false, false, 1, 3, false);
    // Only the companion's Set (drive code 3 with 0x20 for brightness 1) follows the Complete,
    // with no SET ALL walk of EMIA.
    EXPECT_EQ(h.run(), Log({"Part@9 4142", completeText(9, "AB", false), "Set@12 0023", "end"}));

    // A face run by recall aborted in the middle of its message: the next message to an EMS ends
    // with its acknowledgement, not with the progress box of a face run.
    BasicModeHarness v;
    // State 46 is reached inside the face run's recall message; after the abort the manager waits
    // in state 1 for that part's reply and then ends.
    v.abortInState(46);
    v.manager->startSetAllFaces(9, "VMS_MM", 1, 0);
    EXPECT_EQ(v.run(), Log({"Part@9 F0C0", "abort", "state 1", "end"}));
    v.clearLog();
    // A plain EMS message on the same manager must end with its acknowledgement, with no progress
    // box left from the aborted face run.
    v.manager->sendMultiMessage(9, "EMS2x12", "AB", false, false);
    EXPECT_EQ(v.run(), Log({"Part@9 4142", completeText(9, "AB", false), "end"}));
}

TEST(BasicModeManager, AbortInEveryStateEndsTheSequence)
{
    using Start = std::function<void(BasicModeHarness &)>;
    const Start setAuto = [](auto &h) { h.manager->sendSet(9, false, false, 0, 3, true); };
    const Start testAuto = [](auto &h) { h.manager->sendTest(9, false, false, 3, true); };
    const Start stageAuto = [](auto &h) { h.manager->sendTestStage(9, 3, true); };
    const Start setAll = [](auto &h) { h.manager->startSetAllAspects(9, "EMIAR"); };
    const Start testAll = [](auto &h) { h.manager->startTestAllAspects(9, "EMIAR"); };
    const Start getAll = [](auto &h) { h.manager->startGetAllStatus(9, "EMIAR"); };
    const Start getAllText = [](auto &h) { h.manager->startGetAllStatusText(9, "EMS2x12"); };
    const Start sequence = [](auto &h) { h.manager->startTestSequence(9, "EMS2x12", 1); };
    const Start messageAuto = [](auto &h) { h.manager->sendMultiMessage(9, "EMS2x12", "ABCD", false, true); };
    const Start message = [](auto &h) { h.manager->sendMultiMessage(9, "EMS2x12", "ABCD", false, false); };
    const Start faceAuto = [](auto &h) { h.manager->sendSetFace(9, 3, "VMS_SET", 0, 0, false, true); };
    const Start face = [](auto &h) { h.manager->sendSetFace(9, 3, "VMS_SET", 0, 0, false, false); };
    const Start faceRun = [](auto &h) { h.manager->startSetAllFaces(9, "VMS_SET", 0, 15); };
    const Start faceRunManual = [](auto &h) {
        h.setManual(false);
        h.manager->startSetAllFaces(9, "VMS_SET", 0, 15);
    };
    const Start ms3Auto = [](auto &h) {
        h.manager->sendMultiMessageWithAspect(9, 12, "MS3_2x16", "EMIAR", "AB", false, false, false, 1, 2,
                                              true);
    };
    const Start ms3 = [](auto &h) {
        h.manager->sendMultiMessageWithAspect(9, 12, "MS3_2x16", "EMIAR", "AB", false, false, false, 1, 2,
                                              false);
    };
    const Start ms4Auto = [](auto &h) {
        h.manager->sendMultiMessageWithSac(9, 12, "MS4_2", "EMI94xx", "AB", false, 7, true);
    };
    const Start ms4 = [](auto &h) {
        h.manager->sendMultiMessageWithSac(9, 12, "MS4_2", "EMI94xx", "AB", false, 7, false);
    };
    const Start ms3Pair = [](auto &h) { h.manager->setMs3PairRecall(9, 12, "MS3_2x16", 2, "EMIA"); };
    const Start ms3PairManual = [](auto &h) {
        h.setManual(false);
        h.manager->setMs3PairRecall(9, 12, "MS3_2x16", 2, "EMIA");
    };
    const Start ms3TestPairManual = [](auto &h) {
        h.setManual();
        h.manager->startTestSequencePair(9, 12, "MS3_2x16", 1, "EMIA");
    };
    const Start ms4Pair = [](auto &h) { h.manager->setMs4PairTestPicture(9, 12, "MS4_2", 1, "EMIA"); };
    const Start ms4PairManual = [](auto &h) {
        h.setManual(false);
        h.manager->setMs4PairText(9, 12, "MS4_2", "AB", "EMIA");
    };
    const Start ms4TestPairManual = [](auto &h) {
        h.setManual();
        h.manager->startGetAllStatusPair(9, 12, "MS4_2", "EMIA");
    };
    const Start sacSet = [](auto &h) { h.manager->startSetAllSacs(9, "EMI94xx"); };
    const Start sacTest = [](auto &h) { h.manager->startTestAllSacs(9, "EMI94xx"); };

    // What follows the abort: the progress box closed (a wait), the sequence ended at once
    // (nothing outstanding), or ended by the reply it still waited for (state 1 in between).
    const Log closed = {"abort", "close", "end", "state 0"};
    const Log atOnce = {"abort", "end", "state 0"};
    const Log atOnceThenLateReply = {"abort", "end", "state 0", "end"};
    const Log onReply = {"abort", "state 1", "end"};

    struct Case {
        uint32_t state;
        Start start;
        Log after;
    };
    // Each state is paired with a start that reaches it; the harness aborts the first time
    // getState reports that number, and the log from "abort" on must match the kind given. For
    // state 57 the abort leaves the state unchanged and the sequence ends only when the harness's
    // box deadline passes and it reports the box done.
    const std::vector<Case> cases = {
        {2, [](auto &h) { h.manager->sendFlasherSynchronisation(false); }, atOnce},
        {3, setAuto, onReply},
        {4, setAuto, closed},
        {5, setAuto, onReply},
        {6, setAll, onReply},
        {7, setAll, atOnce},
        {8, setAll, onReply},
        {9, setAll, atOnce},
        {10, setAll, atOnce},
        {11, setAll, atOnce},
        {12, setAll, atOnce},
        {13, setAll, atOnce},
        {14, setAll, atOnce},
        {16, testAuto, onReply},
        {17, testAuto, closed},
        {18, testAuto, onReply},
        {19, testAll, onReply},
        {20, testAll, atOnce},
        {21, testAll, onReply},
        {22, testAll, atOnce},
        {23, testAll, atOnce},
        {24, testAll, atOnce},
        {25, testAll, atOnce},
        {26, testAll, atOnce},
        {27, getAll, onReply},
        {28, getAll, atOnce},
        {29, stageAuto, onReply},
        {30, stageAuto, closed},
        {31, stageAuto, onReply},
        {32, getAllText, atOnceThenLateReply},
        {33, getAllText, atOnceThenLateReply},
        {34, getAllText, atOnceThenLateReply},
        {35, getAllText, onReply},
        {36, sequence, onReply},
        {37, sequence, atOnce},
        {38, sequence, atOnce},
        {39, sequence, onReply},
        {40, sequence, onReply},
        {41, sequence, atOnce},
        {42, messageAuto, onReply},
        {43, messageAuto, onReply},
        {44, messageAuto, closed},
        {45, messageAuto, onReply},
        {46, message, onReply},
        {47, message, onReply},
        {48, faceAuto, onReply},
        {49, faceAuto, closed},
        {50, faceAuto, onReply},
        {51, faceRun, onReply},
        {52, faceRun, closed},
        {53, faceRun, onReply},
        {54, faceRun, closed},
        {55, faceRunManual, closed},
        {56, face, onReply},
        {57, face, {"abort", "state 57", "boxdone", "end"}},
        {58, ms3Auto, onReply},
        {59, ms3, onReply},
        {60, ms3Auto, onReply},
        {61, ms3Auto, atOnce},
        {63, ms3Auto, onReply},
        {64, [](auto &h) { h.manager->sendStatusRequestPair(9, 12); }, onReply},
        {65, [](auto &h) { h.manager->sendRequestTestResultPair(9, 12); }, onReply},
        {70, [](auto &h) { h.manager->sendRequestTestResultPair(9, 12); }, onReply},
        {71, ms3Pair, atOnce},
        {72, ms3Pair, onReply},
        {73, ms3PairManual, closed},
        {74, ms3TestPairManual, closed},
        {75, ms4Auto, onReply},
        {76, ms4, onReply},
        {77, ms4Auto, onReply},
        {78, ms4Auto, atOnce},
        {86, ms4Pair, atOnce},
        {87, ms4Pair, onReply},
        {88, ms4PairManual, closed},
        {89, ms4TestPairManual, closed},
        {90, sacSet, onReply},
        {91, sacSet, atOnce},
        {92, sacSet, onReply},
        {93, sacSet, atOnce},
        {94, sacSet, atOnce},
        {95, sacTest, atOnce},
        {96, [](auto &h) { h.manager->startFastPollDeviceModification(9); }, atOnceThenLateReply},
        {97, [](auto &h) { h.manager->startFastPollStatus(9); }, atOnceThenLateReply},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        BasicModeHarness h;
        h.abortInState(c.state);
        c.start(h);
        const Log log = h.run();
        const auto at = std::find(log.begin(), log.end(), "abort");
        // An absent "abort" line means the start never put the manager in that state, so comparing
        // the rest of the log would be meaningless.
        ASSERT_NE(at, log.end()) << "state never reached";
        EXPECT_EQ(Log(at, log.end()), c.after);
        EXPECT_EQ(h.manager->getState(), 0u);
        // Every case but 57 must leave the progress box closed after the abort.
        EXPECT_FALSE(h.boxOpen() && c.state != 57);
    }
}

TEST(BasicModeManager, AbortWhenIdleOrAlreadyAbortingDoesNothingMore)
{
    BasicModeHarness h;
    // Abort with nothing running must log nothing: no end and no frame.
    h.manager->abort();
    EXPECT_EQ(h.run(), Log{});

    // The driver never answers, so the Set stays outstanding until the driver is told of its
    // failure directly.
    h.answerWith([](auto &) { return Answer::Silent; });
    h.manager->sendSet(9, false, false, 0, 1, true);
    h.driver.answerNext();
    // Both aborts come while the Set is outstanding; the manager waits in state 1 for it, and the
    // second abort adds nothing.
    h.manager->abort();
    h.manager->abort();
    EXPECT_EQ(h.manager->getState(), 1u);
    EXPECT_EQ(h.run(), Log({"Set@9 0001"}));
    // The driver gives up on the request: the abort ends with it.
    h.driver.notifyReplyFailed();
    EXPECT_EQ(h.log(), Log({"Set@9 0001", "end"}));
    EXPECT_EQ(h.manager->getState(), 0u);
}

TEST(BasicModeManager, FastPollGoesOnWithOrWithoutAnswersUntilAbort)
{
    for (Answer answer : {Answer::Reply, Answer::NoReply}) {
        BasicModeHarness h;
        h.answerWith([answer](auto &) { return answer; });
        h.manager->startFastPollStatus(9);
        // The idle limit can never be reached, so run() stops only after 100 ms of fake time.
        h.run(UINT64_MAX, 100);
        // One request at the start and one every FastPollInterDelay (20 ms).
        EXPECT_EQ(h.driver.sentFrames().size(), 6u);
        // State 97 is the fast poll of status, still running when the 100 ms are up.
        EXPECT_EQ(h.manager->getState(), 97u);
        h.clearLog();
        h.manager->abort();
        h.run();
        // After the abort the sequence ends first and no further poll frame is sent.
        EXPECT_EQ(h.log()[0], "end");
        EXPECT_EQ(h.driver.sentFrames().size(), 6u);
    }
}

TEST(BasicModeManager, AFrameThatIsNotTheReplyChangesNothing)
{
    BasicModeHarness h;
    h.answerWith([](auto &) { return Answer::Silent; });
    // With a silent driver the Set stays outstanding, and the manager waits in state 3 for its
    // reply.
    h.manager->sendSet(9, false, false, 0, 1, true);
    h.driver.answerNext();
    DataPacket other;
    Rs485Encoder(&other).encodeStatusRequest(40);
    // A Status request to address 40 is neither a reply to the Set nor for its address, and the
    // sent notification that follows must not advance the sequence either.
    h.driver.onUnsolicitedMessage(other);
    h.driver.notifyPacketSent();
    EXPECT_EQ(h.manager->getState(), 3u);
    EXPECT_EQ(h.log(), Log({"Set@9 0001"}));
}

TEST(BasicModeManager, SendsThroughTheDriverItIsGivenAndNothingWithoutOne)
{
    TempProgramFolder folder;
    ScriptedCommsDriver driver;
    {
        // With no driver every request and the abort must send nothing and must not crash.
        BasicModeManager manager(nullptr);
        manager.sendStatusRequest(9);
        manager.startSetAllAspects(9, "EMIAR");
        manager.abort();
        manager.setDriver(&driver);
        manager.attachToDriver();
        manager.sendDeviceModificationRequest(9);
        // Only the request made after setDriver and attachToDriver reaches the driver.
        ASSERT_EQ(driver.sentFrames().size(), 1u);
        EXPECT_EQ(frameText(driver.sentFrames()[0]), "DevMod@9");
        EXPECT_EQ(driver.getListener(), &manager);
        // The driver outlives the manager, declared in this inner block, so its listener is
        // cleared before the manager is destroyed at the block's end.
        driver.setListener(nullptr);
    }
    // With no harness in this test, it destroys the two settings singletons itself, as
    // ModeHarness's destructor does, so later tests do not see this test's instances.
    Configuration::destroyInstance();
    ConfigurationManager::destroyInstance();
}
