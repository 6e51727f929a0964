#pragma once
#include "comms/codec/Rs485Encoder.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/VmsProgressRequest.h"
#include "core/base/Crc.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "support/FakeClock.h"
#include "support/ScriptedCommsDriver.h"
#include "support/TempProgramFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A small catalogue whose types show each way a walk can go:
//   EMIAR amber and red lanterns, drive codes 1 (red) and 2; its drive code 2 is the catalogue's
//         last entry
//   EMIA  amber only: OFF (0), then the amber aspect (drive code 0 with amber), then 3
//   EMIR  red only, drive code 2;  EMIN  no lanterns, drive code 5;  EMIZ  no drive codes
//   EMI94xx with three aspect/lantern combinations: 1, 7 (amber), 59 (red)
inline const char *basicModeCatalogue()
{
    return "MatrixIndicator, EMIAR, $10, yes, yes, yes, yes\n"
           "MatrixIndicator, EMIA, $11, yes, no, yes, yes\n"
           "MatrixIndicator, EMIR, $12, no, yes, yes, yes\n"
           "MatrixIndicator, EMIN, $13, no, no, yes, yes\n"
           "MatrixIndicator, EMIZ, $14, yes, yes, yes, yes\n"
           "MessageSign, EMS2x12, $40, 2, 12, yes, yes, 19, no, no\n"
           "VariMsgSign, VMS_SET, 0, 81, yes, no, no, no\n"
           "VariMsgSign, VMS_MM, 1, 83, yes, no, no, no\n"
           "MS3, MS3_2x16, $60, 2, 16, 16, 19, no\n"
           "MS4, MS4_2, $70, 2, 18, yes, yes, 20, yes, yes, 2\n"
           "IntelligentIndicator, EMI94xx, $80, yes, yes, 5\n"
           "Aspect, OFF, 1, OFF.bmp\n"
           "Aspect, STOP, 4, STOP.bmp\n"
           "Aspect, 40, 7, 40.bmp\n"
           "Aspect, AMB, 51, AMB.bmp\n"
           "AspectLanCombination, OFF, 1, Off, no, no\n"
           "AspectLanCombination, 40, 7, Speed 40, yes, no\n"
           "AspectLanCombination, RED, 59, Red lanterns only, no, yes\n"
           "AspectDriveCode, EMIAR, STOP, 1, no, yes\n"
           "AspectDriveCode, EMIA, OFF, 0, no, no\n"
           "AspectDriveCode, EMIA, AMB, 0, yes, no\n"
           "AspectDriveCode, EMIA, 40, 3, no, no\n"
           "AspectDriveCode, EMIR, 40, 2, no, no\n"
           "AspectDriveCode, EMIN, 40, 5, no, no\n"
           "AspectDriveCode, EMIAR, 40, 2, no, no\n";
}

// The [Timing] delays of the tests, all different so that a log shows which one was waited.
struct BasicModeDelays {
    static constexpr int statusReply = 300;
    static constexpr int vmsStatusReply = 4000;
    static constexpr int setAllAspectsInter = 5000;
    static constexpr int requestTestResults = 200;
    static constexpr int emsTestSequence = 6000;
    static constexpr int emiTestSequence = 70;
    static constexpr int fastPollInter = 20;
};

// One NMCS2 frame as a log line: "Name@address" and, when not both 0, the two data bytes in hex.
inline std::string frameText(const DataPacket &frame)
{
    const char *name = "?";
    switch (frame[1]) {
    case 0x20:
        name = "Set";
        break;
    case 0x21:
        name = "Ack";
        break;
    case 0x22:
        name = "Status";
        break;
    case 0x24:
        name = "Test";
        break;
    case 0x25:
        name = "Result";
        break;
    case 0x27:
        name = "Flash";
        break;
    case 0x2A:
        name = "Lum";
        break;
    case 0x2B:
        name = "Part";
        break;
    case 0x2C:
        name = "End";
        break;
    case 0x30:
        name = "DevMod";
        break;
    default:
        break;
    }
    char text[40];
    if (frame[2] == 0 && frame[3] == 0)
        std::snprintf(text, sizeof text, "%s@%d", name, frame[0]);
    else
        std::snprintf(text, sizeof text, "%s@%d %02X%02X", name, frame[0], frame[2], frame[3]);
    return text;
}

// The Multi-Message (Complete) that closes the given data, as a log line.
inline std::string completeText(uint8_t address, const std::string &data, bool lanterns)
{
    DataPacket frame;
    Rs485Encoder(&frame).encodeMultiMessageEnd(address, lanterns,
                                               calculateCrc12(data.data(), static_cast<int>(data.size())));
    return frameText(frame);
}

// Stands in for the main window, its manual-advance dialog and the VMS progress box around a
// basic-mode manager (BasicModeManager, or IpModeManager with its frames described by the IP
// formatter) driven by a ScriptedCommsDriver on the fake clock. Everything happens on the
// test thread; run() writes one log of what the manager did:
//   a frame line (frameText) for every frame written, "restart@a" for the driver's restart frame,
//   "noreply" where the driver reported a failure, "~N" where the manager timer ran out N ms after
//   the last event, "step?" for a manual-advance request (WM_APP+3), "box N" / "close" /
//   "boxdone" for the progress box, "abort" where the test aborted, "end" for WM_APP+2, and
//   "own status" where the device sent its Status Reply of its own accord (sendOwnStatus).
template <typename ManagerBase> class ModeHarness {
public:
    // A frame written, and the device it was handed to (IP), as a log line.
    using Describe = std::function<std::string(const DataPacket &, const std::string &to)>;

    class Manager : public ManagerBase {
    public:
        Manager(CommsDriver *driver, ModeHarness &harness) : ManagerBase(driver), m_harness(harness) {}
        void onTimerExpired() override
        {
            m_harness.noteTimer();
            ManagerBase::onTimerExpired();
        }

    private:
        ModeHarness &m_harness;
    };

    class Sink : public NotificationSink {
    public:
        explicit Sink(ModeHarness &harness) : m_harness(harness) {}
        void post(uint32_t message, intptr_t wParam, intptr_t) override
        {
            m_harness.notified(message, wParam);
        }
        intptr_t send(uint32_t message, intptr_t wParam, intptr_t) override
        {
            m_harness.notified(message, wParam);
            return 0;
        }

    private:
        ModeHarness &m_harness;
    };

    explicit ModeHarness(Describe describe = [](const DataPacket &frame, const std::string &) {
        return frameText(frame);
    })
    {
        const auto catalogue = m_folder.path() / "test.csv";
        std::ofstream(catalogue) << basicModeCatalogue();
        m_catalogueLoaded = ConfigurationManager::getInstance()->load(catalogue.string());
        Configuration *settings = Configuration::getInstance();
        settings->setStatusReplyDelay(BasicModeDelays::statusReply);
        settings->setVMSStatusReplyDelay(BasicModeDelays::vmsStatusReply);
        settings->setSetAllAspectsInterDelay(BasicModeDelays::setAllAspectsInter);
        settings->setRequestTestResultsDelay(BasicModeDelays::requestTestResults);
        settings->setEMSTestSequenceDelay(BasicModeDelays::emsTestSequence);
        settings->setEMITestSequenceDelay(BasicModeDelays::emiTestSequence);
        settings->setFastPollInterDelay(BasicModeDelays::fastPollInter);
        Signaller::setSink(std::make_shared<Sink>(*this));
        driver.setObserver([this, describe](const DataPacket &frame, bool) {
            // The restart frame is the one Multi-Message (Complete) with both data bytes 0.
            if (frame[1] == 0x2C && frame[2] == 0 && frame[3] == 0)
                add("restart@" + std::to_string(frame[0]));
            else
                add(describe(frame, driver.lastAddressText()));
            // The device answers a Set, a face or a whole multi-message with its own status.
            if (m_ownStatusMs >= 0 && (frame[0] == 0x20 || frame[0] == 0x2C))
                m_ownStatusAt = now() + static_cast<uint64_t>(m_ownStatusMs);
        });
        manager = std::make_unique<Manager>(&driver, *this);
        manager->attachToDriver();
        m_lastEvent = now();
    }

    ~ModeHarness()
    {
        manager.reset();
        Signaller::setSink(nullptr);
        Configuration::destroyInstance();
        ConfigurationManager::destroyInstance();
    }

    bool catalogueLoaded() const { return m_catalogueLoaded; }

    // Without auto-step; the harness answers every manual-advance request with Step unless told
    // not to.
    void setManual(bool stepAnswered = true)
    {
        manager->setAutoStep(false);
        m_answerSteps = stepAnswered;
    }
    // Aborts the first time the manager is found in this state.
    void abortInState(uint32_t state) { m_abortState = state; }
    void answerWith(std::function<ScriptedCommsDriver::Answer(const DataPacket &)> responder)
    {
        driver.setResponder([this, responder](const DataPacket &frame) {
            const auto answer = responder(frame);
            if (answer == ScriptedCommsDriver::Answer::NoReply)
                add("noreply");
            return answer;
        });
    }

    // The device sends its Status Reply of its own accord this long after each IP Set, face or
    // multi-message; -1: never.
    void sendOwnStatus(int afterMs) { m_ownStatusMs = afterMs; }

    // Runs until nothing has happened for idleMs of fake time, or for at most forMs; returns the
    // log. With nothing to do the fake clock goes straight on to the next moment anything can
    // happen (the manager timer's end, the device's own status, the box's end, a limit): what a
    // millisecond at a time would reach at the same moment, without the work of every millisecond
    // in between.
    std::vector<std::string> run(uint64_t idleMs = 20000, uint64_t forMs = UINT64_MAX)
    {
        uint64_t idle = 0;
        const uint64_t start = now();
        while (idle < idleMs && now() - start < forMs) {
            const size_t before = size();
            if (checkAbort())
                continue;
            if (driver.answerNext()) {
                m_lastEvent = now();
                continue;
            }
            if (m_ownStatusAt != 0 && now() >= m_ownStatusAt) {
                m_ownStatusAt = 0;
                add("own status");
                m_lastEvent = now();
                DataPacket status;
                status.append(0x23);
                status.append(0);
                status.append(0);
                manager->onUnsolicitedMessage(status);
                continue;
            }
            if (m_stepsWaiting > 0 && m_answerSteps) {
                --m_stepsWaiting;
                m_lastEvent = now();
                manager->advance();
                continue;
            }
            if (m_boxOpen && now() >= m_boxDeadline) {
                m_boxOpen = false;
                add("boxdone");
                m_lastEvent = now();
                manager->onVmsProgressDone();
                continue;
            }
            const uint64_t step = quietSpan(idleMs - idle, forMs == UINT64_MAX ? UINT64_MAX : start + forMs - now());
            clock.advanceMs(step);
            driver.checkTimer();
            idle = size() == before ? idle + step : 0;
        }
        return log();
    }

    std::vector<std::string> log()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    void clearLog()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.clear();
    }
    size_t stepsWaiting() const { return m_stepsWaiting; }
    bool boxOpen() const { return m_boxOpen; }

    FakeClock clock;
    ScriptedCommsDriver driver;
    std::unique_ptr<Manager> manager;

private:
    uint64_t now() const { return const_cast<FakeClock &>(clock).nowNanoseconds() / 1000000; }

    // How far the clock may go before anything can happen, within the given limits; at least 1 ms.
    uint64_t quietSpan(uint64_t idleLeft, uint64_t runLeft)
    {
        uint64_t span = std::min(idleLeft, runLeft);
        const auto until = [&](uint64_t at) { span = std::min(span, at > now() ? at - now() : 0); };
        if (const std::optional<uint32_t> left = driver.managerTimerRemaining())
            span = std::min<uint64_t>(span, *left);
        if (m_ownStatusAt != 0)
            until(m_ownStatusAt);
        if (m_boxOpen)
            until(m_boxDeadline);
        return std::max<uint64_t>(span, 1);
    }

    size_t size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log.size();
    }

    void add(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(line);
    }

    bool checkAbort()
    {
        if (m_abortState == 0 || manager->getState() != m_abortState)
            return false;
        m_abortState = 0;
        add("abort");
        m_lastEvent = now();
        manager->abort();
        add("state " + std::to_string(manager->getState()));
        return true;
    }

    void noteTimer()
    {
        add("~" + std::to_string(now() - m_lastEvent));
        m_lastEvent = now();
    }

    void notified(uint32_t message, intptr_t wParam)
    {
        switch (message) {
        case WM_SEQUENCE_ENDED:
            add("end");
            break;
        case WM_MANUAL_ADVANCE:
            add("step?");
            ++m_stepsWaiting;
            break;
        case WM_REQUEST_VMS_PROGRESS_SHOW:
            add("box " + std::to_string(wParam));
            m_boxOpen = true;
            m_boxDeadline = now() + static_cast<uint64_t>(wParam);
            break;
        case WM_REQUEST_VMS_PROGRESS_CLOSE:
            add("close");
            m_boxOpen = false;
            break;
        default:
            break;
        }
    }

    TempProgramFolder m_folder;
    bool m_catalogueLoaded = false;
    std::mutex m_mutex;
    std::vector<std::string> m_log;
    uint64_t m_lastEvent = 0;
    size_t m_stepsWaiting = 0;
    bool m_answerSteps = true;
    uint32_t m_abortState = 0;
    bool m_boxOpen = false;
    uint64_t m_boxDeadline = 0;
    int m_ownStatusMs = -1;
    uint64_t m_ownStatusAt = 0;
};

using BasicModeHarness = ModeHarness<BasicModeManager>;
