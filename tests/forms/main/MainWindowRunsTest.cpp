#include "support/HalvernFrames.h"
#include "support/IpOutstation.h"
#include "support/Patience.h"
#include "support/SdlcOutstation.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/link/Rs485Driver.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MessageSign.h"
#include "core/settings/Configuration.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3.h"
#include "forms/main/TFormWarning.h"
#include "forms/script/TFormManualAdvance.h"
#include "forms/script/TFormSelect.h"
#include "forms/script/TFormTestSequence.h"
#include "forms/settings/TFormBroadcasts.h"
#include "modes/ModeMachine.h"
#include "platform/IniFile.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

using CM = ControlMatrix;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t emiAddress = 9;
constexpr uint8_t emsAddress = 12;
constexpr uint8_t ms3Address = 20; // its EMI part at 21
constexpr uint8_t ms4Address = 30; // its EMI part at 31
constexpr uint8_t broadcast = 255;

// Answers the next modal dialog of type D once it is open, as the engineer would; gives up after a
// few seconds so that a dialog that never comes fails the test instead of hanging it.
template <typename D> void answerDialog(std::function<void(D &)> act, int *asked = nullptr)
{
    auto *timer = new QTimer;
    auto deadline = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline, asked] {
        if (auto *dialog = dynamic_cast<D *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (asked)
                ++*asked;
            act(*dialog);
        } else if (++*deadline > 1000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

void chooseItem(int item)
{
    answerDialog<TFormSelect>([item](TFormSelect &d) {
        d.ComboBoxSelection->setCurrentIndex(item);
        d.accept();
    });
}

Bytes frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    return OutstationSimulator::frame(address, control, data1, data2);
}

// The frames of one control code the devices heard, oldest first.
std::vector<Bytes> heard(const OutstationSimulator &devices, uint8_t control)
{
    std::vector<Bytes> frames;
    for (const auto &f : devices.received())
        if (f.bytes.size() == 5 && f.bytes[1] == control)
            frames.push_back(f.bytes);
    return frames;
}

class MainWindowRuns : public testing::Test {
protected:
    explicit MainWindowRuns(const std::string &extraIni = {}) : f(true, extraIni) {}

    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
    }

    // Configures a device of that type at the address (and answers for it on the line).
    void configure(DeviceFactory::DeviceType type, const char *mnemonic, uint8_t address,
                   const char *emi = "")
    {
        DeviceFactory::Entry entry;
        entry.type = type;
        entry.family = type == DeviceFactory::DeviceType::EMS         ? 1
                       : type == DeviceFactory::DeviceType::MS3Normal ? 2
                       : type == DeviceFactory::DeviceType::MS4Normal ? 3
                                                                      : 0;
        entry.mnemonic = mnemonic;
        entry.address = address;
        entry.emiMnemonic = emi;
        entry.emiAddress = static_cast<uint8_t>(address + 1);
        ASSERT_NE(DeviceFactory::create(*linksite::transponder(), entry), nullptr);
        for (uint8_t a : {address, static_cast<uint8_t>(address + 1)}) {
            OutstationSimulator::Device d;
            d.address = a;
            f.devices.addDevice(d);
        }
    }

    void enterTpr()
    {
        f.links.answers = {LinkChooser::TprSign};
        f.window->m_actions[CM::actF2]->trigger();
        ASSERT_EQ(f.window->mode(), modeTpr);
        showWindow();
    }

    void showWindow()
    {
        f.window->FormWarning->hide();
        f.window->show();
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.data()));
    }

    // The pauses between the steps of a run, short enough for a test.
    static void shortenRunDelays()
    {
        Configuration *settings = Configuration::getInstance();
        for (auto set : {&Configuration::setStatusReplyDelay, &Configuration::setSetAllAspectsInterDelay,
                         &Configuration::setRequestTestResultsDelay, &Configuration::setEMITestSequenceDelay,
                         &Configuration::setEMSTestSequenceDelay})
            (settings->*set)(20);
    }

    void display(uint8_t address) { f.window->iIntegerOutputOctAddressChangeUser(address); }

    // The bare command letter, as the engineer types it: the window's action that carries that
    // letter as its short cut, when it is enabled. Taken from the short cuts rather than sent as a
    // key event, whose delivery depends on which window is active just after a dialog closed.
    void press(char letter)
    {
        const QKeySequence key{QString(QChar(letter))};
        int found = 0;
        QAction *pressed = nullptr;
        for (QAction *a : f.window->actions())
            if (a->shortcut() == key) {
                ++found;
                pressed = a;
            }
        ASSERT_LE(found, 1) << letter << " is the short cut of more than one action";
        if (pressed && pressed->isEnabled())
            pressed->trigger();
    }

    bool idle(int limitMs = patientWaitMs)
    {
        return f.pumpUntil(
            [&] {
                return !f.window->m_busy && f.window->modes().manager() &&
                       f.window->modes().basicManager().getState() == 0;
            },
            limitMs);
    }

    // A request left outstanding by ABORT (or sent again, now that the link has its tries back)
    // ends whenever its answer or time-out comes, and the manager then says once more that the
    // sequence has ended: on a busy machine that word can come during the next command and end it.
    // The request is withdrawn, after which nothing more is said of it; what was said before is
    // handled by the events pumped next.
    void withdrawWhatAbortLeft() { f.window->modes().driver()->withdrawRequests(); }

    // The window as it was before the command: the command buttons and address fields usable.
    void expectControlsBack(const std::string &what)
    {
        EXPECT_FALSE(f.window->m_busy) << what;
        EXPECT_TRUE(f.window->m_commandActions[1]->isEnabled()) << what;
        EXPECT_TRUE(f.window->iIntegerOutputOctAddress->isEnabled()) << what;
        EXPECT_TRUE(f.window->m_actions[CM::actF12]->isEnabled()) << what;
    }

    MainWindowFixture f;
};

// E and F on the serial line: one broadcast frame to 255 per confirmed press, nothing when the
// dialog is cancelled. The flasher's choice is always kept; the luminance choice only with "Save to
// Configuration", and then in the settings file as well, so that it is still there at the next
// start.
TEST_F(MainWindowRuns, SerialBroadcastsGoToAllAndKeepTheirPresets)
{
    enterTpr();
    Configuration *settings = Configuration::getInstance();
    settings->setLuminanceBroadcastLevel(20); // out of range: the dialog offers "Not available"
    struct Row {
        const char *what;
        char key;
        bool accept;
        bool bright;
        int levelIndex; // -1: the flasher dialog
        bool save;
        Bytes sent;      // empty: nothing
        int presetIndex; // the level list's index when the dialog opened (-1: not looked at)
        int keptLevel;   // the luminance level of the settings afterwards (-1: not looked at)
    };
    const Row rows[] = {
        {"flasher bright", 'E', true, true, -1, false, frame(broadcast, 0x27, 1, 0), -1, -1},
        {"flasher cancelled", 'E', false, false, -1, false, {}, -1, -1},
        {"flasher dim", 'E', true, false, -1, false, frame(broadcast, 0x27, 0, 0), -1, -1},
        {"luminance not available, not saved", 'F', true, true, 0, false, frame(broadcast, 0x2A, 1, 255), 0,
         20},
        {"luminance 7 dim, saved", 'F', true, false, 7, true, frame(broadcast, 0x2A, 0, 7), 0, 7},
        {"luminance 3 bright, not saved", 'F', true, true, 3, false, frame(broadcast, 0x2A, 1, 3), 7, 7},
        {"luminance preset from the saved level", 'F', false, false, 3, false, {}, 7, 7},
    };
    for (const Row &r : rows) {
        f.devices.clearReceived();
        int presetIndex = -1;
        int asked = 0;
        answerDialog<TFormBroadcasts>(
            [&](TFormBroadcasts &d) {
                presetIndex = d.ComboBoxLumLevel->currentIndex();
                (r.bright ? d.RadioButBright : d.RadioButDim)->setChecked(true);
                if (r.levelIndex >= 0)
                    d.ComboBoxLumLevel->setCurrentIndex(r.levelIndex);
                d.CheckBox1->setChecked(r.save);
                r.accept ? d.accept() : d.reject();
            },
            &asked);
        press(r.key);
        ASSERT_EQ(asked, 1) << r.what;
        if (r.presetIndex >= 0) {
            EXPECT_EQ(presetIndex, r.presetIndex) << r.what;
        }
        if (r.sent.empty()) {
            f.pumpUntil([] { return false; }, 100);
            EXPECT_EQ(f.devices.receivedCount(), 0u) << r.what;
        } else {
            ASSERT_TRUE(f.devices.waitForReceived(1)) << r.what;
            EXPECT_EQ(f.devices.received().front().bytes, r.sent) << r.what;
        }
        ASSERT_TRUE(idle()) << r.what;
        expectControlsBack(r.what);
        if (r.key == 'E' && r.accept) {
            EXPECT_EQ(settings->getFlasherSyncBroadcastDimBright(), r.bright ? 1 : 0) << r.what;
        }
        if (r.keptLevel >= 0) {
            EXPECT_EQ(settings->getLuminanceBroadcastLevel(), r.keptLevel) << r.what;
        }
    }
    // Only the saved luminance choice was kept, and it is in the file.
    EXPECT_EQ(settings->getLuminanceBroadcastLevel(), 7);
    EXPECT_EQ(settings->getLuminanceBroadcastDimBright(), 0);
    const platform::IniFile file((f.folder.path() / Configuration::fileName).string());
    EXPECT_EQ(file.readString("Broadcasts", "LuminanceBroadcastLevel", ""), "7");
    EXPECT_EQ(file.readString("Broadcasts", "LuminanceBroadcastDimBright", ""), "dim");
    EXPECT_EQ(file.readString("Ports", "COM7", ""), f.outstation->linkPath()) << "the rest of the file stays";
}

// G sends one request and ends by itself; H, I and J walk their steps until ABORT ends them, after
// which the window is as before and nothing more is sent.
TEST_F(MainWindowRuns, RunsWalkTheirStepsAndAbortEndsThem)
{
    configure(DeviceFactory::DeviceType::EMI, "EMI447", emiAddress);
    configure(DeviceFactory::DeviceType::EMS, "EMS2x12", emsAddress);
    configure(DeviceFactory::DeviceType::MS3Normal, "MS3_2x16", ms3Address, "EMI442");
    configure(DeviceFactory::DeviceType::MS4Normal, "MS4_2", ms4Address, "EMI442");
    shortenRunDelays();
    enterTpr();
    const auto stages = ConfigurationManager::getInstance()->findMessageSign("EMS2x12");
    ASSERT_TRUE(stages);

    struct Row {
        const char *what;
        uint8_t address;
        char key;
        uint8_t control;   // what each step sends
        std::size_t steps; // steps seen before ABORT (0: the command ends by itself)
        uint8_t at = 0;    // where the steps go, when not to the address on display
    };
    const Row rows[] = {
        {"G device modification", emiAddress, 'G', 0x30, 0},
        {"H set all aspects", emiAddress, 'H', 0x20, 2},
        {"I test all aspects", emiAddress, 'I', 0x24, 2},
        {"J get all status", emiAddress, 'J', 0x22, 1},
        {"I test 2 sequence of an EMS", emsAddress, 'I', 0x24, 2},
        {"H on an MS3: its text, then its indicator's aspects", ms3Address, 'H', 0x20, 2, ms3Address + 1},
        {"J on an MS3: both parts, no dialog", ms3Address, 'J', 0x25, 2, ms3Address + 1},
        {"H on an MS4: its text, then its indicator's aspects", ms4Address, 'H', 0x20, 2, ms4Address + 1},
    };
    for (const Row &r : rows) {
        display(r.address);
        f.devices.clearReceived();
        int asked = 0;
        int preset = 0;
        if (r.address == emsAddress)
            answerDialog<TFormTestSequence>(
                [&](TFormTestSequence &d) {
                    preset = d.value();
                    d.setValue(5);
                    d.accept();
                },
                &asked);
        press(r.key);
        EXPECT_TRUE(f.window->m_busy || r.steps == 0) << r.what;
        EXPECT_FALSE(f.window->m_commandActions[1]->isEnabled()) << r.what;
        if (r.steps == 0) {
            ASSERT_TRUE(idle()) << r.what;
            EXPECT_EQ(f.devices.countReceived(r.address, r.control), 1u) << r.what;
            expectControlsBack(r.what);
            continue;
        }
        const uint8_t at = r.at ? r.at : r.address;
        ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(at, r.control) >= r.steps; })) << r.what;
        EXPECT_TRUE(f.window->m_busy) << r.what;
        press('T');
        EXPECT_FALSE(f.window->m_busy) << r.what;
        ASSERT_TRUE(idle()) << r.what;
        expectControlsBack(r.what);
        const std::size_t sent = f.devices.receivedCount();
        withdrawWhatAbortLeft();
        f.pumpUntil([] { return false; }, 150);
        EXPECT_LE(f.devices.receivedCount(), sent + 1) << r.what << ": the run went on after ABORT";
        if (r.address == emsAddress) {
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(preset, 19) << "the catalogue's stage count";
            EXPECT_EQ(stages->getTest2Stages(), 5) << "the choice is the next preset";
            EXPECT_EQ(heard(f.devices, 0x24).front(), frame(emsAddress, 0x24, 0, 2)) << "test 2 starts";
        }
    }
}

// With auto step off the run stops between its steps in the "Manual Advance" window: Step goes on,
// Auto goes on by itself (and turns auto step back on), Abort ends the run.
TEST_F(MainWindowRuns, SingleStepAsksBetweenStepsWithTheManualAdvanceWindow)
{
    configure(DeviceFactory::DeviceType::EMI, "EMI447", emiAddress);
    shortenRunDelays();
    enterTpr();
    display(emiAddress);
    QToolButton *button = f.window->SpeedButtonAutoStep;
    QAction *autoStep = f.window->m_actions[CM::actAutoStep];
    EXPECT_EQ(button->text(), "AUTO STE&P");
    EXPECT_EQ(autoStep->toolTip(), "Set Single Step mode");
    // Both run controls are in the Mode menu as well.
    QAction *abort = f.window->m_actions[CM::actAbort];
    QMenu *modeMenu = nullptr;
    for (QAction *menu : f.window->menuBar()->actions())
        if (menu->text() == "&Mode")
            modeMenu = menu->menu();
    ASSERT_NE(modeMenu, nullptr);
    EXPECT_TRUE(modeMenu->actions().contains(autoStep));
    EXPECT_TRUE(modeMenu->actions().contains(abort));
    EXPECT_EQ(autoStep->text(), "Auto Ste&p");
    EXPECT_EQ(abort->text(), "Abor&t");
    press('P');
    EXPECT_FALSE(f.window->modes().basicManager().isAutoStep());
    EXPECT_EQ(button->text(), "SINGLE STE&P");
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(autoStep->toolTip(), "Set Auto Step mode");

    struct Row {
        const char *what;
        std::vector<int> answers; // one per Manual Advance window
        bool completes;
    };
    const Row rows[] = {
        {"step twice, then abort",
         {TFormManualAdvance::StepResult, TFormManualAdvance::StepResult, TFormManualAdvance::AbortResult},
         false},
        {"auto", {TFormManualAdvance::AutoResult}, true},
    };
    for (const Row &r : rows) {
        f.devices.clearReceived();
        int asked = 0;
        std::size_t before = 0;
        // Each answer arms the next one before it closes its window.
        std::function<void(std::size_t)> answerNext = [&](std::size_t i) {
            if (i >= r.answers.size())
                return;
            answerDialog<TFormManualAdvance>(
                [&, i](TFormManualAdvance &d) {
                    EXPECT_EQ(d.windowTitle(), "Manual Advance");
                    before = f.devices.receivedCount();
                    answerNext(i + 1);
                    d.done(r.answers[i]);
                },
                &asked);
        };
        answerNext(0);
        press('H');
        ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }, patientWaitMs)) << r.what;
        EXPECT_EQ(asked, static_cast<int>(r.answers.size())) << r.what;
        ASSERT_TRUE(idle()) << r.what;
        expectControlsBack(r.what);
        if (!r.completes) {
            // Each Step let one more exchange out; Abort none.
            EXPECT_GE(f.devices.countReceived(emiAddress, 0x20), 1u) << r.what;
            EXPECT_EQ(f.devices.receivedCount(), before) << r.what;
        }
    }
    EXPECT_TRUE(f.window->modes().basicManager().isAutoStep()) << "Auto turned auto step back on";
    EXPECT_EQ(button->text(), "AUTO STE&P");
    EXPECT_FALSE(button->isChecked());
    // A whole run: one Set per aspect of the type.
    EXPECT_GT(f.devices.countReceived(emiAddress, 0x20), 2u);
    // The tool bar button pressed twice is back where it began.
    for (bool single : {true, false}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(f.window->modes().basicManager().isAutoStep(), !single);
        EXPECT_EQ(button->isChecked(), single);
        EXPECT_EQ(button->text(), single ? "SINGLE STE&P" : "AUTO STE&P");
        EXPECT_EQ(autoStep->toolTip(), single ? "Set Auto Step mode" : "Set Single Step mode");
    }
    // Each mode has its own manager: the button shows the flag of the one in force, not of the last.
    press('P');
    ASSERT_EQ(button->text(), "SINGLE STE&P");
    f.window->m_actions[CM::actF7]->trigger();
    f.links.answers = {LinkChooser::IpSign};
    f.window->m_actions[CM::actF2]->trigger();
    ASSERT_EQ(f.window->mode(), modeIp);
    EXPECT_TRUE(f.window->modes().ipManager().isAutoStep());
    EXPECT_EQ(button->text(), "AUTO STE&P");
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(autoStep->toolTip(), "Set Single Step mode");
}

// CLEAR blanks the device on display: an EMI with a bright Set without lanterns, an EMS and the text
// part of an MS3 with the blank message, whose CRC is the one the device model expects of a blank
// sign of that many lines.
TEST_F(MainWindowRuns, ClearBlanksTheDeviceWithTheCrcTheModelExpects)
{
    configure(DeviceFactory::DeviceType::EMI, "EMI447", emiAddress);
    configure(DeviceFactory::DeviceType::EMS, "EMS3x12", emsAddress);
    configure(DeviceFactory::DeviceType::MS3Normal, "MS3_2x16", ms3Address, "EMI442");
    enterTpr();
    auto tpr = linksite::transponder();
    struct Row {
        const char *what;
        uint8_t address;
        int lines; // of the blank message; 0: no message
        Bytes set; // the Set that follows, if any
    };
    const Row rows[] = {
        {"EMI", emiAddress, 0, frame(emiAddress, 0x20, 0, 0x20)},
        {"EMS", emsAddress, 3, {}},
        {"MS3", ms3Address, 2, frame(ms3Address + 1, 0x20, 0, 0x20)},
    };
    for (const Row &r : rows) {
        display(r.address);
        f.devices.clearReceived();
        press('K');
        ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; })) << r.what;
        ASSERT_TRUE(idle()) << r.what;
        expectControlsBack(r.what);
        if (r.lines > 0) {
            Bytes blank;
            for (int page = 0; page < r.lines; ++page)
                blank.insert(blank.end(), {0x00, 0x03});
            const auto completed = f.devices.completedMultiMessages(r.address);
            ASSERT_EQ(completed.size(), 1u) << r.what;
            EXPECT_EQ(completed.front(), blank) << r.what;
            const auto ends = heard(f.devices, 0x2C);
            ASSERT_EQ(ends.size(), 1u) << r.what;
            const uint16_t crc = static_cast<uint16_t>((ends[0][2] & 0x0F) << 8 | ends[0][3]);
            EXPECT_EQ(crc, DynamicEMS::blankCrc(r.lines)) << r.what;
            EXPECT_EQ(ends[0][2] & 0x80, 0) << r.what << ": lanterns off";
            if (auto *ems = dynamic_cast<DynamicEMS *>(tpr->getDynamicSign(r.address))) {
                EXPECT_EQ(ems->getMultiMessageCrc(), crc) << r.what;
                EXPECT_FALSE(ems->hasMultiMessageCrcError()) << r.what;
            }
        }
        if (!r.set.empty()) {
            const auto sets = heard(f.devices, 0x20);
            ASSERT_EQ(sets.size(), 1u) << r.what;
            EXPECT_EQ(sets.front(), r.set) << r.what;
        }
    }
    auto *ms3 = dynamic_cast<DynamicMS3 *>(tpr->getDynamicSign(ms3Address));
    ASSERT_NE(ms3, nullptr);
    EXPECT_EQ(ms3->getDisplayState(), 2) << "a cleared sign shows its text part only";
}

// FAST POLL repeats its request with one try each and the fast-poll reply time-out until ABORT,
// which gives the driver the retries and reply time-out of the settings again.
TEST_F(MainWindowRuns, FastPollThenAbortRestoresTheLinksSettings)
{
    configure(DeviceFactory::DeviceType::EMI, "EMI447", emiAddress);
    Configuration *settings = Configuration::getInstance();
    settings->setFastPollReplyTimeout(150);
    settings->setFastPollInterDelay(10);
    enterTpr();
    display(emiAddress);
    auto *driver = dynamic_cast<Rs485Driver *>(f.window->modes().driver());
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(f.pumpUntil([&] { return driver->getRetries() == 2; }));
    EXPECT_EQ(driver->getReplyTimeout(), static_cast<uint32_t>(MainWindowFixture::replyTimeoutMs));

    const std::pair<int, uint8_t> rows[] = {{0, 0x22}, {1, 0x30}};
    for (const auto &[item, control] : rows) {
        f.devices.clearReceived();
        chooseItem(item);
        press('L');
        EXPECT_TRUE(f.window->m_busy);
        EXPECT_EQ(driver->getRetries(), 0);
        EXPECT_EQ(driver->getReplyTimeout(), 150u);
        ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(emiAddress, control) >= 3; })) << item;
        press('T');
        EXPECT_EQ(driver->getRetries(), 2) << item;
        EXPECT_EQ(driver->getReplyTimeout(), static_cast<uint32_t>(MainWindowFixture::replyTimeoutMs))
            << item;
        ASSERT_TRUE(idle()) << item;
        expectControlsBack("fast poll");
        const std::size_t sent = f.devices.receivedCount();
        withdrawWhatAbortLeft();
        f.pumpUntil([] { return false; }, 100);
        EXPECT_LE(f.devices.receivedCount(), sent + 1) << "the poll went on after ABORT";
    }
    // A cancelled choice polls nothing and leaves the link as it was.
    f.devices.clearReceived();
    answerDialog<TFormSelect>([](TFormSelect &d) { d.reject(); });
    press('L');
    expectControlsBack("cancelled");
    EXPECT_EQ(driver->getRetries(), 2);
    f.pumpUntil([] { return false; }, 50);
    EXPECT_EQ(f.devices.receivedCount(), 0u);
}

// On a busy machine the driver thread of the mode may apply its settings only after FAST POLL was
// confirmed: the fast poll's single try and reply time-out hold all the same. Here that thread is
// held in its first settings pass until the poll has begun.
TEST_F(MainWindowRuns, FastPollKeepsItsLinkSettingsWhenTheDriverAppliesItsSettingsLate)
{
    configure(DeviceFactory::DeviceType::EMI, "EMI447", emiAddress);
    Configuration *settings = Configuration::getInstance();
    settings->setFastPollReplyTimeout(150);
    settings->setFastPollInterDelay(10);
    f.serialGate->hold();
    enterTpr();
    ASSERT_TRUE(f.serialGate->waitUntilHeld());
    display(emiAddress);
    auto *driver = dynamic_cast<Rs485Driver *>(f.window->modes().driver());
    ASSERT_NE(driver, nullptr);
    chooseItem(0);
    press('L');
    ASSERT_TRUE(f.window->m_busy);
    f.serialGate->release();
    // Two polls have gone out, so the driver has long applied its settings.
    ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(emiAddress, 0x22) >= 2; }));
    EXPECT_EQ(driver->getRetries(), 0);
    EXPECT_EQ(driver->getReplyTimeout(), 150u);
    press('T');
    ASSERT_TRUE(idle());
    EXPECT_EQ(driver->getRetries(), 2);
    EXPECT_EQ(driver->getReplyTimeout(), static_cast<uint32_t>(MainWindowFixture::replyTimeoutMs));
}

// LCC mode: the commands go on the polled link (H asks the transponder for its station status, E
// queues the signals broadcast for every transponder); ABORT stops the polling, a second ABORT does
// nothing, and the adapter start polls again.
TEST_F(MainWindowRuns, LccCommandsGoOnThePolledLinkAndAbortStopsThePolling)
{
    constexpr uint8_t lcc = 2;
    constexpr uint8_t station = 5;
    // The site knows the transponder, with some site data of its own.
    COBS *site = COBS::getInstance();
    struct SiteRestored {
        ~SiteRestored() { COBS::getInstance()->removeLCC(lcc, "LCC2"); }
    } restored;
    site->addLCC(lcc, "LCC2");
    site->getLCC(lcc)->addTransponder(station, "TPR");
    std::shared_ptr<Transponder> tpr = site->getLCC(lcc)->getTransponder(station);
    for (int32_t word = 0; word < 40; ++word)
        tpr->setSiteDataWord(word, word + 1);
    SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
    line.addStation(station, lcc);
    f.window->m_cobsLoaded = true;
    f.transponders.answer = TransponderChooser::Choice{lcc, {station}};
    f.links.answers = {LinkChooser::LccTpr};
    f.window->m_actions[CM::actF2]->trigger();
    ASSERT_EQ(f.window->mode(), modeLcc);
    ASSERT_TRUE(line.waitForConnected(station));
    showWindow();
    f.window->m_tprAddress = station;
    f.window->UpdateControls();

    press('H');
    EXPECT_TRUE(f.window->m_commandActions[7]->isEnabled()) << "the commands stay usable in LCC mode";
    ASSERT_TRUE(f.pumpUntil([&] { return !line.messages(station, 0x20).empty(); }));
    answerDialog<TFormBroadcasts>([](TFormBroadcasts &d) {
        EXPECT_EQ(d.windowTitle(), "Signals");
        d.RadioButBright->setChecked(true);
        d.accept();
    });
    press('E');
    EXPECT_EQ(Configuration::getInstance()->getFlasherSyncBroadcastDimBright(), 1);
    const auto broadcastSeen = [&] {
        for (const auto &r : line.received())
            if (r.address == 0xFF && r.information == Bytes{0x48})
                return true;
        return false;
    };
    EXPECT_TRUE(f.pumpUntil(broadcastSeen)) << "BRIGHT SIGNALS to every transponder";
    press('K');
    EXPECT_TRUE(f.pumpUntil([&] { return !line.messages(station, 0x39).empty(); })) << "SITE DATA";

    f.window->ActionTExecute();
    EXPECT_FALSE(f.window->modes().pollActive());
    EXPECT_FALSE(f.window->m_busy);
    // The polling thread ends on its own time, on a loaded machine after the stop's wait has given
    // up; the frames the adapter wrote before it ended reach the far end on its own thread.
    ASSERT_TRUE(waitUntil([&] { return !f.window->modes().hdlcDriver()->isRunning(); }));
    ASSERT_TRUE(line.waitForAllWritten());
    const std::size_t frames = line.receivedCount();
    f.pumpUntil([] { return false; }, 200);
    EXPECT_EQ(line.receivedCount(), frames) << "nothing is polled after ABORT";
    f.window->ActionTExecute();
    EXPECT_EQ(f.window->mode(), modeLcc);

    f.window->ActionMExecute();
    EXPECT_TRUE(f.window->modes().pollActive());
    EXPECT_TRUE(f.window->m_busy);
    EXPECT_TRUE(line.waitForReceived(frames + 2)) << "polling again";
    f.window->m_actions[CM::actF7]->trigger();
    EXPECT_EQ(f.window->mode(), modeOff);
}

// IP mode with the UDP method: one multicast datagram per press to the group of the settings, kept
// on this machine (loopback), whatever station is on display.
class MainWindowRunsIp : public MainWindowRuns {
protected:
    static uint16_t groupPort() { return static_cast<uint16_t>(21000 + ::getpid() % 30000); }
    static std::string ini()
    {
        return "MulticastAddress=224.0.0.12:" + std::to_string(groupPort()) + "\nIPBroadcastMethod=udp\n";
    }
    MainWindowRunsIp() : MainWindowRuns(ini()) {}
};

// With the UDP method each E and F is one multicast datagram to the group of the settings (kept on
// this machine), never the station's connection; with the TCP method it goes to the station on
// display only. M asks an intelligent indicator for all its test results.
TEST_F(MainWindowRunsIp, BroadcastsGoByTheMethodOfTheSettingsAndMAsksForAllResults)
{
    ASSERT_TRUE(f.folder.installHalvern());
    MulticastListener listener("224.0.0.12", groupPort());
    ASSERT_TRUE(listener.isOpen());
    OutstationSimulator::Device device;
    device.address = emiAddress;
    f.devices.addDevice(device);
    IpOutstation peer(f.devices, emiAddress, HalvernFrames::builtLibrary());
    ASSERT_TRUE(peer.listen());
    DeviceFactory::Entry entry;
    entry.type = DeviceFactory::DeviceType::EMI94xx;
    entry.family = 6;
    entry.mnemonic = "EMI94xx";
    entry.name = peer.addressText();
    ASSERT_NE(DeviceFactory::create(*linksite::transponder(), entry), nullptr);
    ASSERT_TRUE(f.window->AddIpStation(peer.addressText()));
    Configuration *settings = Configuration::getInstance();
    settings->setIPReplyTimeout(500);
    // Shown first: the window takes the device on display when it is first shown.
    f.window->show();
    f.links.answers = {LinkChooser::IpSign};
    f.window->m_actions[CM::actF2]->trigger();
    ASSERT_EQ(f.window->mode(), modeIp);
    showWindow();
    ASSERT_TRUE(f.pumpUntil([&] { return f.window->stConnectivity->text() == "CONNECTED"; }));

    struct Row {
        char key;
        int method; // 1 UDP, 0 TCP
        Bytes plain;
    };
    const Row rows[] = {
        {'E', 1, {0x27, 0x01, 0x00}},
        {'F', 1, {0x2A, 0x01, 0x04}},
        {'E', 0, {0x27, 0x01, 0x00}},
        {'F', 0, {0x2A, 0x01, 0x04}},
    };
    std::size_t datagrams = 0;
    for (const Row &r : rows) {
        settings->setIPBroadcastMethod(r.method);
        const std::size_t heardBefore = peer.received().size();
        answerDialog<TFormBroadcasts>([](TFormBroadcasts &d) {
            d.RadioButBright->setChecked(true);
            d.ComboBoxLumLevel->setCurrentIndex(4);
            d.accept();
        });
        press(r.key);
        ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; })) << r.key << r.method;
        if (r.method == 1) {
            ASSERT_TRUE(listener.waitFor(++datagrams)) << r.key;
            Bytes unwrapped;
            ASSERT_TRUE(HalvernFrames(HalvernFrames::builtLibrary())
                            .unwrap(listener.datagrams().back().bytes, unwrapped));
            EXPECT_EQ(unwrapped, r.plain) << r.key;
            EXPECT_EQ(peer.received().size(), heardBefore) << r.key << ": nothing over the connection";
        } else {
            ASSERT_TRUE(peer.waitForReceived(heardBefore + 1)) << r.key;
            EXPECT_EQ(peer.received().back(), r.plain) << r.key;
        }
    }
    f.pumpUntil([] { return false; }, 100);
    EXPECT_EQ(listener.datagrams().size(), 2u) << "one datagram per UDP press, none for TCP";

    EXPECT_EQ(f.window->m_deviceKind, sfEMI94xx);
    EXPECT_TRUE(f.window->m_commandButtons[12]->isVisibleTo(f.window.data()));
    EXPECT_EQ(f.window->m_commandLabels[12]->text(), "REQ TEST RESULT (ALL)");
    const std::size_t heardBefore = peer.received().size();
    press('M');
    ASSERT_TRUE(peer.waitForReceived(heardBefore + 1));
    EXPECT_EQ(peer.received().back(), (Bytes{0x25, 0xFF, 0xFF}));
    EXPECT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }));
}

} // namespace
