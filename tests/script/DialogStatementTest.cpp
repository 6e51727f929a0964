#include "ScriptHarness.h"
#include "support/Patience.h"

#include "core/settings/PendingSend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>

namespace {

// The main window's side of the dialogs on a thread of its own: each sent request waits (as the
// Qt sink's sends do) until the responder has read the registers and stored the scripted answer;
// a request without a scripted answer is never answered. Posts are recorded.
class ResponderSink : public NotificationSink {
public:
    struct Shown {
        uint32_t message;
        Processor::DialogRegisters registers;
    };
    // An answer for the next sent request: stored with setUserResponse, or (refuse) nothing stored,
    // as the main window does when it cannot open a second dialog. typed: INPUTFIELD's edited text.
    struct Reply {
        Reply(int32_t answer, bool refuse = false, std::string typed = {})
            : answer(answer), refuse(refuse), typed(std::move(typed))
        {
        }
        int32_t answer;
        bool refuse;
        std::string typed;
    };

    explicit ResponderSink(Processor *&processor) : m_processor(processor)
    {
        m_thread = std::thread([this] { respond(); });
    }
    ~ResponderSink() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void script(std::vector<Reply> replies)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies.assign(replies.begin(), replies.end());
    }
    std::vector<Shown> shown()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    std::vector<uint32_t> posted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted;
    }
    bool waitForRequests(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs),
                                  [&] { return m_shown.size() >= n; });
    }

    void post(uint32_t message, intptr_t, intptr_t) override
    {
        if (message != WM_REQUEST_NOTICE && message != WM_REQUEST_QUESTION)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(message);
    }
    intptr_t send(uint32_t message, intptr_t, intptr_t) override
    {
        // The loader's and the run's own notifications are answered at once.
        const uint32_t dialogs[] = {WM_REQUEST_INPUT,   WM_REQUEST_PROMPT,      WM_REQUEST_PROGRESS,
                                    WM_REQUEST_CONFIRM, WM_REQUEST_INPUT_FIELD, WM_REQUEST_CHANGE_ADDRESS};
        if (std::find(std::begin(dialogs), std::end(dialogs), message) == std::end(dialogs))
            return 0;
        auto pending = std::make_shared<PendingSend>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back({message, pending});
        }
        m_changed.notify_all();
        intptr_t answer = 0;
        pending->wait(answer);
        return answer;
    }

private:
    void respond()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || !m_requests.empty(); });
            if (m_stop)
                return;
            auto request = m_requests.front();
            m_requests.pop_front();
            // The processor is read without this sink's lock: the processor posts to the sink while
            // it holds its own, so holding both here would take them in the other order.
            lock.unlock();
            Processor::DialogRegisters registers = m_processor->getDialogRegisters();
            lock.lock();
            m_shown.push_back({request.message, registers});
            m_changed.notify_all();
            if (m_replies.empty())
                continue; // never answered
            const Reply reply = m_replies.front();
            m_replies.pop_front();
            lock.unlock();
            if (!reply.typed.empty())
                m_processor->setInputFieldValue(reply.typed);
            if (!reply.refuse)
                m_processor->setUserResponse(reply.answer);
            request.pending->complete(0);
            lock.lock();
        }
    }

    struct Request {
        uint32_t message;
        std::shared_ptr<PendingSend> pending;
    };
    Processor *&m_processor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Request> m_requests;
    std::deque<Reply> m_replies;
    std::vector<Shown> m_shown;
    std::vector<uint32_t> m_posted;
    bool m_stop = false;
    std::thread m_thread;
};

class DialogHarness : public ScriptHarness {
public:
    DialogHarness() : ScriptHarness(Parser::SerialScriptMode, false)
    {
        raw = processor.get();
        responder = std::make_shared<ResponderSink>(raw);
        Signaller::setSink(responder);
        driver.start(0);
    }
    ~DialogHarness()
    {
        processor->stop(5000);
        Signaller::setSink(nullptr);
    }
    bool runToEnd()
    {
        run();
        return waitUntil(
            [&] { return processor->getState() == ProcessorState::Halted && !processor->isRunning(); });
    }

    Processor *raw = nullptr;
    std::shared_ptr<ResponderSink> responder;
};

// Each dialog stores its registers before the main window is asked, and gives back the answer the
// main window stored; NOTICE and QUESTION do not wait.
TEST(DialogStatement, RegistersAndAnswersRoundTripThroughTheMainWindow)
{
    DialogHarness harness;
    harness.responder->script({{1}, {0x2A}, {-1}, {0, false, "typed text"}, {0}, {-2}});
    ASSERT_TRUE(harness.open({
        "DEFINEFIELD \"Name\"",
        "@A := 3",
        "NOTICE \"notice @A\", 5",
        "QUESTION \"question\", 1, 30",
        "@Q := ANSWER",
        "@B := CONFIRM(\"sure?\", 1, 0)",
        "@C := INPUTHEX(\"value\", 1, 254, 17, 30)",
        "@D := INPUTOCT(\"octal\", 0, 7, 7, 86400)",
        "@E := INPUTFIELD(\"Name\", \"initial\", \"your name\", 0)",
        "PROMPT \"press OK\", 0",
        "PROGRESS \"Caption\", \"Step @A\", 40",
        "@F := ANSWER",
    }));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_TRUE(harness.runtimeErrors().empty());
    Processor &p = *harness.processor;
    EXPECT_EQ(p.getVariable(16), -3); // @Q: the question is not answered yet
    EXPECT_EQ(p.getVariable(1), 1);
    EXPECT_EQ(p.getVariable(2), 0x2A);
    EXPECT_EQ(p.getVariable(3), -1);
    EXPECT_EQ(p.getVariable(4), 0);
    EXPECT_EQ(p.getVariable(5), -2);
    using Field = std::pair<std::string, std::string>;
    EXPECT_EQ(p.getNamedData().fields, (std::vector<Field>{{"Name", "typed text"}}));
    EXPECT_EQ(harness.responder->posted(), (std::vector<uint32_t>{WM_REQUEST_NOTICE, WM_REQUEST_QUESTION}));
    const auto shown = harness.responder->shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].message, WM_REQUEST_CONFIRM);
    EXPECT_EQ(shown[0].registers.promptText, "sure?");
    EXPECT_EQ(shown[0].registers.defaultValue, 1);
    EXPECT_EQ(shown[1].message, WM_REQUEST_INPUT);
    EXPECT_EQ(shown[1].registers.radix, 1);
    EXPECT_EQ(shown[1].registers.minimum, 1);
    EXPECT_EQ(shown[1].registers.maximum, 254);
    EXPECT_EQ(shown[1].registers.defaultValue, 17);
    EXPECT_EQ(shown[1].registers.timeout, 30);
    EXPECT_EQ(shown[2].registers.radix, 2);
    EXPECT_EQ(shown[3].message, WM_REQUEST_INPUT_FIELD);
    EXPECT_EQ(shown[3].registers.inputFieldName, "Name");
    EXPECT_EQ(shown[3].registers.inputFieldValue, "initial");
    EXPECT_EQ(shown[3].registers.promptText, "your name");
    EXPECT_EQ(shown[4].message, WM_REQUEST_PROMPT);
    EXPECT_EQ(shown[4].registers.promptText, "press OK");
    EXPECT_EQ(shown[5].message, WM_REQUEST_PROGRESS);
    EXPECT_EQ(shown[5].registers.progressCaption, "Caption");
    EXPECT_EQ(shown[5].registers.progressStatus, "Step 3");
    // The last stored answer, with no QUESTION since.
    EXPECT_EQ(p.getVariable(5), -2);
}

// A CONFIRM the main window refuses (another dialog is open) stores nothing: the line gets the
// cancel answer, not the Yes an earlier dialog left behind.
TEST(DialogStatement, ARefusedConfirmGivesTheCancelAnswer)
{
    DialogHarness harness;
    harness.responder->script({{1}, {0, true}});
    ASSERT_TRUE(harness.open({"@A := CONFIRM(\"first\", 1, 0)", "@B := CONFIRM(\"second\", 1, 0)"}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.processor->getVariable(0), 1);
    EXPECT_EQ(harness.processor->getVariable(1), -2);
}

TEST(DialogStatement, OperandsOutOfRangeFailBeforeAnyDialogIsShown)
{
    const std::pair<const char *, const char *> cases[] = {
        {"@A := INPUTDEC(\"x\", 10, 5, 7, 0)", "0 (112) minimum value cannot exceed maximum"},
        {"@A := INPUTDEC(\"x\", 5, 10, 11, 0)", "0 (113) default value out of range"},
        {"@A := INPUTDEC(\"x\", 5, 10, 5, 86401)", "0 (103) cannot wait more than 24 hours"},
        {"PROMPT \"x\", 86401", "0 (103) cannot wait more than 24 hours"},
        {"NOTICE \"x\", 86401", "0 (103) cannot wait more than 24 hours"},
        {"QUESTION \"x\", 0, 86401", "0 (103) cannot wait more than 24 hours"},
        {"@A := CONFIRM(\"x\", 0, 86401)", "0 (103) cannot wait more than 24 hours"},
        {"@A := INPUTFIELD(\"Other\", \"\", \"x\", 0)", "0 (123) field not found"},
        {"PROGRESS \"c\", \"s\", 101", "0 (102) progress out of 0 - 100 range"},
        {"PROGRESS \"c\", \"s\", -1", "0 (102) progress out of 0 - 100 range"},
    };
    for (const auto &[line, error] : cases) {
        DialogHarness harness;
        ASSERT_TRUE(harness.open({line})) << line;
        ASSERT_TRUE(harness.runToEnd()) << line;
        EXPECT_EQ(harness.runtimeErrors(), std::vector<std::string>{error}) << line;
        EXPECT_TRUE(harness.responder->shown().empty()) << line;
        EXPECT_TRUE(harness.responder->posted().empty()) << line;
    }
}

// The main window's HALT halts and stops the interpreter: a dialog still awaited gives up at once
// and the line stores nothing.
TEST(DialogStatement, AHaltWhileADialogIsAwaitedReturnsAtOnce)
{
    DialogHarness harness;
    ASSERT_TRUE(harness.open({"@A := 5", "@A := CONFIRM(\"wait\", 1, 0)", "@B := 1"}));
    harness.run();
    ASSERT_TRUE(harness.responder->waitForRequests(1));
    // Nobody answers the dialog: a stop that ends the run at all ended the wait on request.
    harness.processor->halt();
    EXPECT_TRUE(harness.processor->stop(patientWaitMs));
    EXPECT_EQ(harness.processor->getState(), ProcessorState::Halted);
    EXPECT_EQ(harness.processor->getVariable(1), 0);
}

// The main window handles CHADD by reading the interpreter on its own thread: the request is sent
// with no lock held, or that read would never return.
TEST(DialogStatement, ChangeAddressIsSentWithinRangeOnlyAndWithoutTheLock)
{
    const std::pair<const char *, const char *> cases[] = {
        {"CHADD 0", "0 (116) address out of range"},
        {"CHANGEADDRESS 255", "0 (116) address out of range"},
        {"CHADD 254", ""},
    };
    for (const auto &[line, error] : cases) {
        DialogHarness harness;
        harness.responder->script({{0}});
        ASSERT_TRUE(harness.open({line, "DISPLAY \"next\""})) << line;
        ASSERT_TRUE(harness.runToEnd()) << line;
        const std::string expected = error;
        EXPECT_EQ(harness.runtimeErrors(),
                  expected.empty() ? std::vector<std::string>{} : std::vector{expected});
        const auto shown = harness.responder->shown();
        EXPECT_EQ(shown.size(), expected.empty() ? 1u : 0u) << line;
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].message, WM_REQUEST_CHANGE_ADDRESS);
        }
    }
}

// A settings application that finished before the statement (a window's apply) does not end the
// statement's wait: only the driver's application of the statement's own request does.
TEST(LinkSetting, ALineSettingWaitsForItsOwnApplication)
{
    ScriptHarness harness;
    harness.settingsEvent.complete(harness.settingsEvent.request());
    harness.driver.stuckSettings = true;
    ASSERT_TRUE(harness.open({"BAUDRATE 9600", "DISPLAY \"next\""}));
    harness.run();
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return harness.settingsEvent.getRequested() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(harness.displayed().empty());
    harness.driver.stuckSettings = false;
    harness.settingsEvent.complete(harness.settingsEvent.getRequested());
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return harness.displayed().size() == 1; }));
}

} // namespace
