/*
 * Checks that the Signaller singleton turns each notification into exactly one message number with
 * two parameters, and marks it as posted or sent. SetUp installs a RecordingSink that captures
 * those calls. TearDown detaches the sink and the message pump and destroys the instance, so the
 * next test's getInstance starts with nothing left from this one. Further tests cover address
 * texts that fail validation, dropping when there is no sink, the pump after load progress, first
 * use and posting from many threads, and a blocking send that only a worker's stop ends.
 * PendingSend is also checked alone, answered from a second thread.
 */
#include "core/settings/Signaller.h"
#include "core/settings/Messages.h"
#include "core/settings/PendingSend.h"
#include "core/threads/Active.h"
#include "core/threads/CurrentWorker.h"

#include "support/Patience.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The Signaller is static, so the sink must be installed before any call and removed afterwards,
// or one test's messages would reach another test's recorder.
class SignallerTest : public ::testing::Test {
protected:
    void SetUp() override { Signaller::setSink(m_sink); }
    void TearDown() override
    {
        // The sink and pump are detached before the instance is destroyed; the pump lambda in the
        // load-progress test captures locals that are gone once that test returns.
        Signaller::setSink(nullptr);
        Signaller::setMessagePump(nullptr);
        Signaller::destroyInstance();
    }

    // The one message the call produced.
    RecordingSink::Message only()
    {
        // Adds a test failure unless exactly one message arrived. With none, it returns an
        // all-zero unsent message instead of calling front on an empty vector.
        const auto messages = m_sink->messages();
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? RecordingSink::Message{0, 0, 0, false} : messages.front();
    }

    // Handed to the Signaller through setSink and kept here as well, so each test can read back
    // what the sink recorded.
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
};

// Every operation is called on the same instance. The sink is cleared before each case so that
// only() sees that case's message alone.
TEST_F(SignallerTest, EveryOperationUsesItsNumberParametersAndKind)
{
    struct Case {
        const char *name;
        std::function<void(Signaller &)> call;
        uint32_t message;
        intptr_t wParam;
        intptr_t lParam;
        // True where the operation sends, so the caller waits for the window's answer, and false
        // where it only posts.
        bool sent;
    };
    const Case cases[] = {
        {"sequence complete", [](Signaller &s) { s.signalSequenceComplete(); }, WM_APP + 2, 0, 0, false},
        {"sequence aborted", [](Signaller &s) { s.signalSequenceAborted(); }, WM_APP + 2, 0, 0, false},
        {"manual advance", [](Signaller &s) { s.requestManualAdvance(); }, WM_APP + 3, 0, 0, false},
        {"replay finished", [](Signaller &s) { s.signalReplayFinished(); }, WM_APP + 4, 0, 0, false},
        {"seek found", [](Signaller &s) { s.signalSeekFound(0xFE); }, WM_APP + 5, 0xFE, 0, false},
        {"seek failed", [](Signaller &s) { s.signalSeekFailed(); }, WM_APP + 6, 0, 0, false},
        {"seek aborted", [](Signaller &s) { s.signalSeekAborted(); }, WM_APP + 7, 0, 0, false},
        {"device update", [](Signaller &s) { s.signalDeviceUpdate(0x12, 0x23); }, WM_APP + 8, 0x12, 0x23,
         false},
        {"transponder update", [](Signaller &s) { s.signalTransponderUpdate(255, 71); }, WM_APP + 8, 255, 71,
         false},
        {"packet sent", [](Signaller &s) { s.signalPacketSent(); }, WM_APP + 9, 0, 0, false},
        {"packet received", [](Signaller &s) { s.signalPacketReceived(); }, WM_APP + 10, 0, 0, false},
        {"script ended", [](Signaller &s) { s.signalScriptEnded(41); }, WM_APP + 12, 41, 0, false},
        {"script stepped", [](Signaller &s) { s.signalScriptStepped(42); }, WM_APP + 14, 42, 0, false},
        {"syntax error", [](Signaller &s) { s.signalScriptSyntaxError(3, 1); }, WM_APP + 15, 3, 1, false},
        {"runtime error", [](Signaller &s) { s.signalScriptRuntimeError(4, 2); }, WM_APP + 16, 4, 2, false},
        {"script message", [](Signaller &s) { s.signalScriptMessage(5, 3); }, WM_APP + 17, 5, 3, false},
        {"breakpoint", [](Signaller &s) { s.signalScriptBreakpoint(2, 99); }, WM_APP + 18, 2, 99, false},
        {"input", [](Signaller &s) { s.requestInput(); }, WM_APP + 19, 0, 0, true},
        {"prompt", [](Signaller &s) { s.requestPrompt(); }, WM_APP + 20, 0, 0, true},
        {"progress", [](Signaller &s) { s.requestProgress(55); }, WM_APP + 21, 55, 0, true},
        {"notice", [](Signaller &s) { s.requestNotice(); }, WM_APP + 22, 0, 0, false},
        {"question", [](Signaller &s) { s.requestQuestion(); }, WM_APP + 23, 0, 0, false},
        {"confirm", [](Signaller &s) { s.requestConfirm(); }, WM_APP + 24, 0, 0, true},
        {"input field", [](Signaller &s) { s.requestInputField(); }, WM_APP + 25, 0, 0, true},
        {"set device", [](Signaller &s) { s.requestSetDevice(); }, WM_APP + 26, 0, 0, true},
        {"set IP device", [](Signaller &s) { s.requestSetIpDevice("10.1.2.3:5000"); }, WM_APP + 26,
         0x0A010203, 5000, false},
        {"no step", [](Signaller &s) { s.signalNoStep(1); }, WM_APP + 27, 1, 0, false},
        {"change address", [](Signaller &s) { s.requestChangeAddress(0x80); }, WM_APP + 29, 0x80, 0, true},
        {"show log", [](Signaller &s) { s.requestShowLog(); }, WM_APP + 30, 0, 0, false},
        {"print log", [](Signaller &s) { s.requestPrintLog(); }, WM_APP + 31, 0, 0, true},
        {"clear terminal", [](Signaller &s) { s.requestClearTerminal(); }, WM_APP + 32, 0, 0, false},
        {"close terminal", [](Signaller &s) { s.requestCloseTerminal(); }, WM_APP + 33, 0, 0, false},
        {"event added", [](Signaller &s) { s.signalEventAdded(7); }, WM_APP + 37, 7, 0, false},
        {"event updated", [](Signaller &s) { s.signalEventUpdated(8); }, WM_APP + 38, 8, 0, false},
        {"sub-event added", [](Signaller &s) { s.signalSubEventAdded(9, 100); }, WM_APP + 39, 9, 100, false},
        {"sub-event updated", [](Signaller &s) { s.signalSubEventUpdated(9, 4); }, WM_APP + 40, 9, 4, false},
        {"line loaded", [](Signaller &s) { s.signalScriptLineLoaded(1, 17); }, WM_APP + 41, 1, 17, true},
        {"script reset", [](Signaller &s) { s.signalScriptReset(); }, WM_APP + 42, 0, 0, false},
        {"terminal activated", [](Signaller &s) { s.signalTerminalActivated(); }, WM_APP + 43, 0, 0, false},
        {"terminal deactivated", [](Signaller &s) { s.signalTerminalDeactivated(); }, WM_APP + 44, 0, 0,
         false},
        {"terminal closed", [](Signaller &s) { s.signalTerminalClosed(); }, WM_APP + 45, 0, 0, false},
        {"VMS progress", [](Signaller &s) { s.signalVmsProgressElapsed(); }, WM_APP + 46, 0, 0, false},
        {"event removed", [](Signaller &s) { s.signalEventRemoved(3); }, WM_APP + 47, 3, 0, false},
        {"sub-event removed", [](Signaller &s) { s.signalSubEventRemoved(3, 0); }, WM_APP + 48, 3, 0, false},
        {"open script", [](Signaller &s) { s.requestOpenScript(); }, WM_APP + 49, 0, 0, false},
        {"close script", [](Signaller &s) { s.requestCloseScript(); }, WM_APP + 50, 0, 0, false},
        {"new script", [](Signaller &s) { s.requestNewScript(); }, WM_APP + 51, 0, 0, false},
        {"run script", [](Signaller &s) { s.requestRunScript(); }, WM_APP + 52, 0, 0, false},
        {"pause script", [](Signaller &s) { s.requestPauseScript(); }, WM_APP + 53, 0, 0, false},
        {"step script", [](Signaller &s) { s.requestStepScript(); }, WM_APP + 54, 0, 0, false},
        {"halt script", [](Signaller &s) { s.requestHaltScript(); }, WM_APP + 55, 0, 0, false},
        {"halt script now", [](Signaller &s) { s.requestHaltScriptNow(); }, WM_APP + 55, 0, 0, true},
        {"reset script", [](Signaller &s) { s.requestResetScript(); }, WM_APP + 56, 0, 0, false},
        {"script window closed", [](Signaller &s) { s.signalScriptWindowClosed(); }, WM_APP + 57, 0, 0,
         false},
        {"load progress", [](Signaller &s) { s.signalCobsLoadProgress(33); }, WM_APP + 60, 33, 0, false},
        {"load abort", [](Signaller &s) { s.requestCobsLoadAbort(); }, WM_APP + 61, 0, 0, false},
        {"IP connected", [](Signaller &s) { s.signalIpConnected("127.0.0.1:10001"); }, WM_APP + 62,
         0x7F000001, 10001, false},
        {"IP disconnected", [](Signaller &s) { s.signalIpDisconnected("127.0.0.1:1"); }, WM_APP + 63,
         0x7F000001, 1, false},
        {"IP connecting", [](Signaller &s) { s.signalIpConnecting("0.0.0.0:0"); }, WM_APP + 64, 0, 0, false},
    };
    Signaller *signaller = Signaller::getInstance();
    // The case name is streamed into each expectation, so a failure names the row instead of only
    // the loop.
    for (const Case &c : cases) {
        m_sink->clear();
        c.call(*signaller);
        const RecordingSink::Message m = only();
        EXPECT_EQ(m.message, c.message) << c.name;
        EXPECT_EQ(m.wParam, c.wParam) << c.name;
        EXPECT_EQ(m.lParam, c.lParam) << c.name;
        EXPECT_EQ(m.sent, c.sent) << c.name;
    }
}

// The message number follows the control code: 0x20 to 0x27 take WM_APP + 65 to 72, 0x2A to 0x2C
// take 73 to 75, and 0x30 and 0x31 take 76 and 77. In the table, 0x28, zero and -1 all take WM_APP
// + 78, the "other" number.
TEST_F(SignallerTest, IpDeviceUpdateNumberFollowsTheControlCode)
{
    const std::pair<int, uint32_t> table[] = {
        {0x20, WM_APP + 65}, {0x21, WM_APP + 66}, {0x22, WM_APP + 67}, {0x23, WM_APP + 68},
        {0x24, WM_APP + 69}, {0x25, WM_APP + 70}, {0x26, WM_APP + 71}, {0x27, WM_APP + 72},
        {0x2A, WM_APP + 73}, {0x2B, WM_APP + 74}, {0x2C, WM_APP + 75}, {0x30, WM_APP + 76},
        {0x31, WM_APP + 77}, {0x28, WM_APP + 78}, {0x00, WM_APP + 78}, {-1, WM_APP + 78},
    };
    for (const auto &[code, message] : table) {
        m_sink->clear();
        Signaller::getInstance()->signalIpDeviceUpdate("10.0.0.5:4000", code);
        const RecordingSink::Message m = only();
        EXPECT_EQ(m.message, message) << code;
        EXPECT_EQ(m.wParam, (intptr_t{10} << 24) + 5) << code;
        EXPECT_EQ(m.lParam, 4000) << code;
        EXPECT_FALSE(m.sent);
        // The window reads the code back from the number; "some other code" has none.
        EXPECT_EQ(ipDeviceUpdateCode(message), message == WM_IP_DEVICE_OTHER ? -1 : code) << code;
    }

    // A name that is not an address and port still tells the window, as "some other code".
    m_sink->clear();
    // With no ":port" the text fails validation, yet the code is 0x23, which would otherwise give
    // its own number.
    Signaller::getInstance()->signalIpDeviceUpdate("10.0.0.5", 0x23);
    const RecordingSink::Message m = only();
    EXPECT_EQ(m.message, WM_IP_DEVICE_OTHER);
    // No address or port could be parsed, so both parameters are zero.
    EXPECT_EQ(m.wParam, 0);
    EXPECT_EQ(m.lParam, 0);
}

// Each text fails a different check: no port, an empty port, an octet above 255, and a host that
// is not digits. Unlike signalIpDeviceUpdate, which still posts the "other" number, these four
// post nothing at all.
TEST_F(SignallerTest, StationNotificationsWithoutAValidTextPostNothing)
{
    Signaller *signaller = Signaller::getInstance();
    signaller->signalIpConnected("10.0.0.5");
    signaller->signalIpDisconnected("10.0.0.5:");
    signaller->signalIpConnecting("10.0.0.256:80");
    signaller->requestSetIpDevice("host:80");
    EXPECT_TRUE(m_sink->messages().empty());
}

// An address with the top bit set must not turn negative on its way in intptr_t, and event ids
// above 32 bits must keep their high part: 0x1'0000'0005 cut to 32 bits would be event 5.
TEST_F(SignallerTest, HighAddressAndLargeEventIdsTravelIntact)
{
    Signaller *signaller = Signaller::getInstance();
    signaller->signalIpConnected("255.255.255.255:65535");
    signaller->signalEventAdded(0x1'0000'0005ULL);
    signaller->signalSubEventRemoved(0x2'0000'0007ULL, 3);
    const auto messages = m_sink->messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(static_cast<uint32_t>(messages[0].wParam), 0xFFFFFFFFu);
    EXPECT_GT(messages[0].wParam, 0) << "an address must not arrive as a negative number";
    EXPECT_EQ(messages[0].lParam, 65535);
    EXPECT_EQ(static_cast<uint64_t>(messages[1].wParam), 0x1'0000'0005ULL) << "not event 5";
    EXPECT_EQ(static_cast<uint64_t>(messages[2].wParam), 0x2'0000'0007ULL);
    EXPECT_EQ(messages[2].lParam, 3);
}

// With no sink every call returns without effect, including a send, which would otherwise block.
// Reinstalling the sink before checking shows nothing was held back and delivered late.
TEST_F(SignallerTest, WithoutASinkNotificationsAreDropped)
{
    Signaller::setSink(nullptr);
    Signaller *signaller = Signaller::getInstance();
    signaller->signalPacketSent();
    signaller->requestInput(); // a send must not wait for a window that is not there
    signaller->signalIpDeviceUpdate("1.2.3.4:5", 0x20);
    Signaller::setSink(m_sink);
    EXPECT_TRUE(m_sink->messages().empty());
}

// signalCobsLoadProgress calls the pump once, after its message reached the sink, so the pump sees
// a count of 1. signalPacketSent does not call the pump, so the count stays at 1.
TEST_F(SignallerTest, LoadProgressLetsTheWindowHandleItsMessagesAfterPosting)
{
    std::vector<size_t> seenWhenPumped;
    Signaller::setMessagePump([&] { seenWhenPumped.push_back(m_sink->messages().size()); });
    Signaller::getInstance()->signalCobsLoadProgress(10);
    ASSERT_EQ(seenWhenPumped.size(), 1u);
    EXPECT_EQ(seenWhenPumped[0], 1u);
    Signaller::getInstance()->signalPacketSent();
    EXPECT_EQ(seenWhenPumped.size(), 1u);
}

TEST_F(SignallerTest, ConcurrentFirstUseMakesOneInstance)
{
    // Destroys the fixture's instance so that all eight threads race to create it. go holds them
    // in a yield loop until all are started, and each thread writes only its own slot of seen, so
    // seen needs no lock.
    Signaller::destroyInstance();
    std::atomic<bool> go{false};
    std::vector<Signaller *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            seen[i] = Signaller::getInstance();
        });
    go = true;
    for (auto &t : threads)
        t.join();
    for (Signaller *s : seen)
        EXPECT_EQ(s, seen[0]);
    // The instance made during the race is the one later callers keep getting.
    EXPECT_EQ(seen[0], Signaller::getInstance());
}

// Six threads each make 200 device updates and 200 IP device updates with code 0x23, so each count
// must reach 6 × 200 = 1200. Meanwhile the main thread calls setSink 50 times with the same sink,
// and no post may be lost while that happens.
TEST_F(SignallerTest, PostsFromManyThreadsAllArrive)
{
    constexpr int threadCount = 6;
    constexpr int postsPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < postsPerThread; ++i) {
                Signaller::getInstance()->signalDeviceUpdate(static_cast<uint8_t>(t), i);
                Signaller::getInstance()->signalIpDeviceUpdate("10.0.0.1:80", 0x23);
            }
        });
    // The sink may be swapped while notifications are on their way.
    for (int i = 0; i < 50; ++i)
        Signaller::setSink(m_sink);
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(m_sink->count(WM_DEVICE_UPDATE), size_t{threadCount * postsPerThread});
    EXPECT_EQ(m_sink->count(WM_IP_DEVICE_STATUS_REPLY), size_t{threadCount * postsPerThread});
}

// Stands for the GUI's sink: a send waits for an answer that the GUI thread never gives here.
class UnansweredSink : public NotificationSink {
public:
    void post(uint32_t, intptr_t, intptr_t) override {}
    // Each send makes a fresh PendingSend that nothing completes, so the wait here ends only
    // through the worker's stop in the test below. answered then holds what wait returned.
    intptr_t send(uint32_t, intptr_t, intptr_t) override
    {
        auto pending = std::make_shared<PendingSend>();
        ++waiting;
        intptr_t answer = 0;
        answered = pending->wait(answer);
        return answer;
    }
    // Counts sends that entered the wait, so the test can tell that a second send never reached
    // the sink.
    std::atomic<int> waiting{0};
    // Starts true, so a false afterwards can only come from a wait that gave up.
    std::atomic<bool> answered{true};
};

class PromptingWorker : public Active {
public:
    // Stops the thread and waits for it before the atomic fields are destroyed, since run
    // increments sendsReturned.
    ~PromptingWorker() override { stopAndWait(); }
    std::atomic<int> sendsReturned{0};

protected:
    int run() override
    {
        // Makes this worker the current one for its thread while run lasts; the test relies on
        // this for a stop request to end a send made on this thread.
        CurrentWorker::Scope scope(this);
        // Blocks in UnansweredSink::send until the stop request arrives.
        Signaller::getInstance()->requestConfirm();
        ++sendsReturned;
        // A worker that goes on sending after its stop request must not block again.
        Signaller::getInstance()->requestInput();
        ++sendsReturned;
        return 0;
    }
};

// The worker blocks in requestConfirm. stop(patientWaitMs) must end that wait, let the second send
// return at once, and see the thread finish within the time allowed.
TEST_F(SignallerTest, SendFromAWorkerGivesUpWhenTheWorkerIsStopped)
{
    auto sink = std::make_shared<UnansweredSink>();
    Signaller::setSink(sink);
    PromptingWorker worker;
    ASSERT_TRUE(worker.start(0));
    // Polls until the worker is inside send, so the stop arrives during the wait rather than
    // before the first send.
    ASSERT_TRUE(waitUntil([&] { return sink->waiting > 0; }));
    ASSERT_EQ(sink->waiting, 1);

    // Unanswered, the send would wait for ever: only the stop ends it.
    EXPECT_TRUE(worker.stop(patientWaitMs));
    EXPECT_EQ(worker.sendsReturned, 2);
    EXPECT_EQ(sink->waiting, 1) << "no new send once the stop was requested";
    EXPECT_FALSE(sink->answered);
}

// complete may be called twice; the first value, 42, is what wait gives, and the second is
// ignored. The 5 ms sleep lets the sender usually reach wait before the answer arrives.
TEST(PendingSendTest, AnswerFromAnotherThreadWakesTheSender)
{
    PendingSend pending;
    std::thread gui([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pending.complete(42);
        pending.complete(7); // only the first answer counts
    });
    intptr_t answer = 0;
    EXPECT_TRUE(pending.wait(answer));
    EXPECT_EQ(answer, 42);
    gui.join();
    EXPECT_TRUE(pending.isComplete());
}

} // namespace
