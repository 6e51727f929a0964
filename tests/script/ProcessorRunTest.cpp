/*
 * Runs scripts through a ScriptHarness on the interpreter thread and checks the DISPLAY output in
 * order, the runtime errors, the notifications on the sink, the processor's state and the frames
 * the scripted driver was asked to send. Because the run goes on in another thread, tests poll
 * getState with waitUntil or wait for a notification before they look. They move a run on with
 * run, runToEnd, steps, breakpoints, pauses, abort and stop, and some set the state or a pending
 * exchange by hand to reach the IP exchange steps directly.
 */
#include "ScriptHarness.h"
#include "support/FakeClock.h"
#include "support/Patience.h"

#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "script/ScriptError.h"
#include "script/WaitStatement.h"

#include <gtest/gtest.h>

namespace {

// Collects the first or second parameter of every notification of that number, in the order the
// sink recorded them; by default it reads wParam.
std::vector<intptr_t> params(const RecordingSink &sink, uint32_t message, bool first = true)
{
    std::vector<intptr_t> values;
    for (const auto &m : sink.messages())
        if (m.message == message)
            values.push_back(first ? m.wParam : m.lParam);
    return values;
}

TEST(ProcessorRun, CallsReturnsAndSubScriptsRunInOrder)
{
    ScriptHarness harness;
    harness.write("inner.scr", {"DISPLAY \"inner\""});
    harness.write("sub.scr", {"; sub", "DISPLAY \"sub start\"", "CALL local", "CALLSCRIPT \"inner.scr\"",
                              "GOTO done", "LABEL local", "DISPLAY \"sub local\"", "RETURN", "LABEL done",
                              "LABEL entry", "DISPLAY \"sub entry\""});
    // CALL one calls two first, so two prints before one; sub.scr runs from its top through its
    // local call and inner.scr, and GOTO done falls on through LABEL entry to print sub entry; the
    // call with entry prints it again; after end, IF 0 takes no jump and IF -1 jumps to last, so
    // skipped never prints.
    ASSERT_TRUE(harness.open({"; a comment first", "CALL one", "CALLSCRIPT \"sub.scr\"",
                              "CALLSCRIPT \"sub.scr\", entry", "DISPLAY \"end\"", "GOTO finish", "LABEL one",
                              "CALL two", "DISPLAY \"one\"", "RETURN", "LABEL two", "DISPLAY \"two\"",
                              "RETURN", "LABEL finish", "IF 0 THEN one", "IF -1 THEN last",
                              "DISPLAY \"skipped\"", "LABEL last"}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"two", "one", "sub start", "sub local", "inner",
                                                             "sub entry", "sub entry", "end"}));
    EXPECT_TRUE(harness.runtimeErrors().empty());
    EXPECT_EQ(params(*harness.sink, WM_SCRIPT_ENDED), std::vector<intptr_t>{0});
    EXPECT_EQ(harness.processor->getState(), ProcessorState::Halted);
}

TEST(ProcessorRun, AFailedLineHaltsWithItsErrorAtItsLine)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"REM", "RETURN"}, "1 (106) cannot return without call statement"},
        {{"WAITMINS 1441"}, "0 (103) cannot wait more than 24 hours"},
        {{"WAITSECS 86401"}, "0 (103) cannot wait more than 24 hours"},
        {{"WAITMILLI 86400001"}, "0 (103) cannot wait more than 24 hours"},
        {{"@A := 1 / 0"}, "0 (125) division by zero"},
        {{"CALL nowhere"}, "0 (104) label not found"},
        {{"CALLSCRIPT \"s.scr\", nowhere"}, "0 (104) label not found"},
    };
    for (const auto &[lines, error] : cases) {
        ScriptHarness harness;
        harness.write("s.scr", {"REM"});
        // Every case still opens: these errors show only when the line runs, and the run still
        // ends.
        ASSERT_TRUE(harness.open(lines)) << error;
        ASSERT_TRUE(harness.runToEnd()) << error;
        EXPECT_EQ(harness.runtimeErrors(), std::vector<std::string>{error});
        EXPECT_EQ(params(*harness.sink, WM_SCRIPT_RUNTIME_ERROR), std::vector<intptr_t>{0});
    }
}

TEST(ProcessorRun, NegativeAndLargeWaitsAreComputedIn64Bits)
{
    // -40000 minutes are -40000 × 60000 = -2,400,000,000 ms, past the 32-bit range; 1440 minutes
    // are the full day, 86,400,000 ms.
    EXPECT_EQ(WaitStatement::checkedDuration(-40000, WaitStatement::MinuteUnit), -2'400'000'000LL);
    EXPECT_EQ(WaitStatement::checkedDuration(1440, WaitStatement::MinuteUnit), 86'400'000LL);
    ScriptHarness harness;
    // Negative waits are not errors: both pass and the DISPLAY after them still runs.
    ASSERT_TRUE(harness.open({"WAITMINS -40000", "WAITSECS -1", "DISPLAY \"on\""}));
    ASSERT_TRUE(harness.runToEnd(1000));
    EXPECT_EQ(harness.displayed(), std::vector<std::string>{"on"});
}

TEST(ProcessorRun, StepsBreakpointsAndTheEndOfTheScript)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.open({"REM", "DISPLAY \"1\"", "DISPLAY \"2\"", "", "DISPLAY \"3\""}));
    harness.run(true);
    ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_STEPPED));
    EXPECT_EQ(params(*harness.sink, WM_SCRIPT_STEPPED), std::vector<intptr_t>{2});
    EXPECT_EQ(harness.displayed(), std::vector<std::string>{"1"});

    harness.processor->setBreakpoint(0, 4, true);
    harness.run();
    ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_BREAKPOINT));
    EXPECT_EQ(params(*harness.sink, WM_SCRIPT_BREAKPOINT, false), std::vector<intptr_t>{4});
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"1", "2"}));

    // Run again from the breakpoint: its line runs instead of stopping there again; the last
    // line ends the run with the end notification, not a step.
    harness.run(true);
    ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED));
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"1", "2", "3"}));
    // The only step notification is still the one from the first step.
    EXPECT_EQ(params(*harness.sink, WM_SCRIPT_STEPPED).size(), 1u);

    // A halted interpreter does not start again without a reset.
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !harness.processor->isRunning(); }));
    harness.processor->startScript(false);
    EXPECT_EQ(harness.processor->getState(), ProcessorState::Halted);
}

TEST(ProcessorRun, AScriptWithoutStatementsEndsAtOnce)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.open({"REM only", "; comments"}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_TRUE(harness.runtimeErrors().empty());
}

TEST(ProcessorRun, PauseHoldsBetweenLinesAfterTheWait)
{
    // The wait ends only when the clock is moved on: the pause request surely comes while it runs.
    FakeClock clock;
    ScriptHarness harness;
    ASSERT_TRUE(harness.open({"WAITMILLI 500", "DISPLAY \"after\""}));
    harness.run();
    // The pause is asked for only once the interpreter is inside the WAITMILLI.
    ASSERT_TRUE(
        ScriptHarness::waitUntil([&] { return harness.processor->getState() == ProcessorState::Wait; }));
    harness.processor->setPauseRequest(true);
    // Moving the clock 500 ms ends the wait; the pending pause then holds the run in LineDone
    // before the DISPLAY line.
    clock.advanceMs(500);
    ASSERT_TRUE(
        ScriptHarness::waitUntil([&] { return harness.processor->getState() == ProcessorState::LineDone; }));
    // Reading the state again after 20 ms shows the pause holds rather than the run just passing
    // through LineDone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(harness.processor->getState(), ProcessorState::LineDone);
    EXPECT_TRUE(harness.displayed().empty());
    harness.processor->setPauseRequest(false);
    ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED));
    EXPECT_EQ(harness.displayed(), std::vector<std::string>{"after"});
}

TEST(ProcessorRun, AutoStepWaitsForTheManualAdvance)
{
    ScriptHarness harness;
    // With auto-step off, the AUTOSTEP line holds the run until manager->advance is called.
    harness.manager->setAutoStep(false);
    ASSERT_TRUE(harness.open({"NOSTEP 5", "AUTOSTEP", "NOSTEP 0", "DISPLAY \"advanced\""}));
    harness.run();
    ASSERT_TRUE(ScriptHarness::waitUntil(
        [&] { return harness.processor->getState() == ProcessorState::AwaitManualAdvance; }));
    EXPECT_EQ(harness.sink->count(WM_APP + 3), 1u);
    harness.manager->advance();
    ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED));
    EXPECT_EQ(harness.displayed(), std::vector<std::string>{"advanced"});
    EXPECT_EQ(params(*harness.sink, WM_APP + 27), (std::vector<intptr_t>{1, 0}));
}

TEST(ProcessorRun, HaltEndsAWaitOrAnExchangeAtOnceAndLateCallbacksChangeNothing)
{
    // Once with a day-long wait and once with a status request the silent responder never answers,
    // so both waiting states are ended by the halt.
    for (const bool awaitReply : {false, true}) {
        ScriptHarness harness;
        harness.driver.setResponder([](const DataPacket &) { return ScriptedCommsDriver::Answer::Silent; });
        ASSERT_TRUE(harness.open({awaitReply ? "STATREQ 9 ?" : "WAITMINS 1440", "DISPLAY \"never\""}));
        harness.run();
        const ProcessorState waiting = awaitReply ? ProcessorState::AwaitReply : ProcessorState::Wait;
        ASSERT_TRUE(ScriptHarness::waitUntil([&] { return harness.processor->getState() == waiting; }));
        // Without the halt the line would wait for ever (a day, or a reply that never comes).
        harness.manager->abort();
        ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED));
        ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !harness.processor->isRunning(); }));
        // Driver callbacks that come after the halt leave the processor Halted and run no further
        // line.
        harness.manager->onPacketSent();
        harness.manager->onReplyReceived(DataPacket());
        harness.manager->onReplyFailed();
        EXPECT_EQ(harness.processor->getState(), ProcessorState::Halted);
        EXPECT_TRUE(harness.displayed().empty());
    }
}

TEST(ProcessorRun, StopDuringAWaitReturnsWithinMilliseconds)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.open({"WAITMINS 1440"}));
    harness.run();
    ASSERT_TRUE(
        ScriptHarness::waitUntil([&] { return harness.processor->getState() == ProcessorState::Wait; }));
    // The wait is a day long: a stop that ends it at all ended it on request.
    EXPECT_TRUE(harness.processor->stop(patientWaitMs));
    // A stop is not an end of the script: no end notification is sent.
    EXPECT_EQ(harness.sink->count(WM_SCRIPT_ENDED), 0u);
}

TEST(ProcessorRun, RepliesAndMissingRepliesBothMoveTheExchangeOn)
{
    ScriptHarness harness;
    int frames = 0;
    // Odd frames get a reply and even ones none, so both paths move the exchange on; four lines
    // send four frames, none sent again.
    harness.driver.setResponder([&](const DataPacket &) {
        return ++frames % 2 ? ScriptedCommsDriver::Answer::Reply : ScriptedCommsDriver::Answer::NoReply;
    });
    ASSERT_TRUE(harness.open(
        {"STATREQ 9 ?", "SET 9, 1, 2 ?", "PACKET 9, 22h, 0, 0, 5", "FLASHER 1, 0", "DISPLAY \"done\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.displayed(), std::vector<std::string>{"done"});
    const auto sent = harness.driver.sentFrames();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].toHexText(), "09 22 00 00 2B");
    EXPECT_EQ(sent[1].toHexText(), "09 20 01 02 2A");
    EXPECT_EQ(sent[2].toHexText(), "09 22 00 00 05");
    EXPECT_EQ(sent[3].toHexText(), "FF 27 01 00 D9");
}

// The run-loop steps of the exchanges that reach an IP station: a station that is missing or has
// gone ends the line with its error instead of escaping the interpreter thread.
TEST(ProcessorRun, IpExchangeStepsThatFailEndTheLineWithTheirError)
{
    // Each case sets one IP exchange step, and every one ends the line with the same
    // not-configured error.
    const std::pair<ProcessorState, std::string> cases[] = {
        {ProcessorState::IpSetAspectSend, "(140) ip address '127.0.0.1:2000' not configured"},
        {ProcessorState::TestSend, "(140) ip address '127.0.0.1:2000' not configured"},
        {ProcessorState::TestResultRequestSend, "(140) ip address '127.0.0.1:2000' not configured"},
        {ProcessorState::Connect, "(140) ip address '127.0.0.1:2000' not configured"},
        {ProcessorState::Disconnect, "(140) ip address '127.0.0.1:2000' not configured"},
    };
    for (const auto &[state, error] : cases) {
        ScriptHarness harness(Parser::IpScriptMode);
        // The day-long wait holds the interpreter in Wait so the test can set a pending exchange
        // and a state from outside.
        ASSERT_TRUE(harness.open({"TESTER IP", "WAITMINS 1440"}));
        harness.run();
        ASSERT_TRUE(
            ScriptHarness::waitUntil([&] { return harness.processor->getState() == ProcessorState::Wait; }));
        harness.processor->setPendingExchange(0, "127.0.0.1:2000", false, true, 1, 3);
        harness.processor->setState(state);
        ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED, patientWaitMs)) << error;
        EXPECT_EQ(harness.runtimeErrors(), std::vector<std::string>{"1 " + error});
    }
}

TEST(ProcessorRun, WaitUsrWithANegativeTimeOutIsOverAtTheFirstLook)
{
    // The station is registered under the address that waitUsr names, so the lookup finds it.
    IpSlaveLookup slaves;
    IpSecondaryStation station("127.0.0.1:2001", nullptr, nullptr, nullptr);
    slaves.addStation("127.0.0.1:2001", &station);
    ScriptHarness harness(Parser::IpScriptMode, true, &slaves);
    ASSERT_TRUE(harness.open({"TESTER IP", "WAITMINS 1440"}));
    harness.run();
    ASSERT_TRUE(
        ScriptHarness::waitUntil([&] { return harness.processor->getState() == ProcessorState::Wait; }));
    // A negative time-out ends the wait at its first check; variables 0 and 1 both read -1
    // afterwards.
    harness.processor->waitUsr("\"127.0.0.1:2001\"", -1, 0, 1);
    ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED, patientWaitMs));
    EXPECT_EQ(harness.processor->getVariable(0), -1);
    EXPECT_EQ(harness.processor->getVariable(1), -1);
}

TEST(ProcessorRun, ASyntaxErrorAtRunTimeIsRecordedWithItsOwnText)
{
    ScriptHarness harness(Parser::TerminalMode);
    ASSERT_TRUE(harness.processor->executeTerminalLine("@A := 1 / 0"));
    ASSERT_TRUE(harness.runToEnd());
    ASSERT_TRUE(harness.processor->executeTerminalLine("@A := DUT"));
    // The terminal's TESTER IP: the line no longer parses when it runs.
    harness.processor->setIpScript(true);
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.runtimeErrors(),
              std::vector<std::string>{"0 (219) keyword not allowed in ip script mode"});
}

TEST(ProcessorRun, TheEndOfARunWaitsForTheSettingsWithoutItsLockAndStopsOnRequest)
{
    ScriptHarness harness;
    // The driver never finishes applying the settings, so the end of the run stays waiting for
    // them.
    harness.driver.stuckSettings = true;
    ASSERT_TRUE(harness.open({"WAITMILLI 0"}));
    harness.run();
    ASSERT_TRUE(
        ScriptHarness::waitUntil([&] { return harness.processor->getState() == ProcessorState::Halted; }));
    // Checking again after 20 ms shows the thread is held, not merely caught before it returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(harness.processor->isRunning());
    // A driver callback takes the locks in their order while the end of the run waits; the settings
    // are never applied, so only the stop request ends that wait.
    harness.manager->onReplyReceived(DataPacket());
    EXPECT_TRUE(harness.processor->stop(patientWaitMs));
}

// The end of a serial run hands the driver the run's retry count, then has it apply the settings
// (which bring back the configured count).
TEST(ProcessorRun, TheEndOfASerialRunSetsTheRetriesThenAppliesTheSettings)
{
    ScriptHarness harness;
    // The configured count differs from the script's RETRY 1, so the recorded calls show which
    // count the driver was given.
    Configuration::getInstance()->setSerialRetries(3);
    ASSERT_TRUE(harness.open({"RETRY 1"}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.driver.settingsCalls(), (std::vector<std::string>{"retries 1", "retries 1", "apply"}));
}

} // namespace
