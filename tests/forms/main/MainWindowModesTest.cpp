#include "support/FileText.h"
#include "support/Patience.h"
#include "support/SdlcOutstation.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/codec/ControlField.h"
#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/hdlc/SnoopDriver.h"
#include "comms/hdlc/SyncAdapter.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/Replayer.h"
#include "components/TMimicFrame.h"
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/LogDisplayer.h"
#include "core/log/LogFolder.h"
#include "core/log/LogEntry.h"
#include "core/log/Logger.h"
#include "core/settings/Messages.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticEMI.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Normal.h"
#include "devices/StaticVMSCIE.h"
#include "forms/main/TFormWarning.h"
#include "forms/signs/TFormAddress.h"
#include "forms/script/TFormTerminal.h"
#include "forms/status/TFormStatistics.h"
#include "forms/status/TFormStatus.h"
#include "forms/tools/TFormSelMode.h"
#include "modes/ModeMachine.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"
#include "widgets/Spinner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

namespace {

using CM = ControlMatrix;

constexpr uint8_t scriptDevice = 10; // 012 in the sample scripts
constexpr int lccNumber = 2;
// Bytes of the adapter's configuration block: the low byte of the line speed, and the framing.
constexpr std::size_t blockBaud = 48;
constexpr std::size_t blockFraming = 84;

class MainWindowModes : public testing::Test {
protected:
    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
        f.devices.addDevice({.address = scriptDevice});
    }

    void press(CM::Action key, int link)
    {
        f.links.answers = {link};
        f.window->m_actions[key]->trigger();
    }

    std::string writeScript(const std::string &name, const std::string &text)
    {
        const std::filesystem::path path = f.folder.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    void chooseScript(const std::string &path)
    {
        f.files.result = FileChooser::Chosen;
        f.files.answer = path;
    }

    // Starts the open script on the interpreter's thread, as the run controls do.
    void runScript()
    {
        Processor &p = f.window->processor();
        p.reset();
        p.start(0);
        p.startScript(false);
    }

    bool scriptEnded(int limitMs = patientWaitMs)
    {
        Processor &p = f.window->processor();
        return f.pumpUntil([&] { return !p.isRunning() && p.getState() == ProcessorState::Halted; }, limitMs);
    }

    MainWindowFixture f;
};

// LCC mode polls the chosen transponders on the emulated adapter; leaving it stops the polling and
// lets the stations go.
TEST_F(MainWindowModes, LccModePollsTheChosenTranspondersAndLeavesThroughOff)
{
    SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
    line.addStation(5, lccNumber);
    f.window->m_cobsLoaded = true;
    f.transponders.answer = TransponderChooser::Choice{lccNumber, {5}};

    press(CM::actF2, LinkChooser::LccTpr);
    ASSERT_EQ(f.window->mode(), modeLcc) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
    EXPECT_TRUE(f.window->hdlcLink());
    EXPECT_TRUE(f.links.offers.back().lccAvailable);
    EXPECT_EQ(f.links.offers.back().preselected, LinkChooser::LccTpr);
    EXPECT_EQ(f.transponders.asked, 1);
    ASSERT_NE(f.window->modes().hdlcDriver(), nullptr);
    EXPECT_TRUE(f.window->modes().pollActive());
    EXPECT_EQ(f.window->ComboBoxTPRAddress->count(), 0) << "the site data have no LCC 2 to offer";
    EXPECT_EQ(f.reminder.answered, 1) << "the reminder was answered on the way in";
    EXPECT_FALSE(f.window->FormWarning->isVisible());
    EXPECT_TRUE(line.waitForConnected(5));
    EXPECT_TRUE(f.window->TimerUpdateTable.isActive()) << "its ticks carry the link flags to the site";

    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_EQ(f.window->modes().hdlcDriver(), nullptr);
    EXPECT_FALSE(f.window->modes().pollActive());
    EXPECT_TRUE(f.window->hdlcLink()) << "OFF keeps the link of the mode left";
    EXPECT_TRUE(f.window->TimerUpdateTable.isActive());
    // The frames the adapter wrote before the driver stopped reach the far end on its own thread.
    ASSERT_TRUE(line.waitForAllWritten());
    const std::size_t frames = line.receivedCount();
    f.pumpUntil([] { return false; }, 200);
    EXPECT_EQ(line.receivedCount(), frames) << "nothing is polled after the mode was left";
}

// Polling starts on the line the adapter was set up with: modem lines dropped and the speed and
// framing changed behind the adapter's back while the engineer chose the transponders are as set
// once polling runs. Every station, polled or not, starts its link afresh (a request left queued
// on one goes), and the driver polls with the settings of that moment. The window stays busy
// while it polls.
TEST_F(MainWindowModes, PollingStartsOnTheConfiguredLineWithEveryStationReset)
{
    SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
    line.addStation(5, lccNumber);
    f.window->m_cobsLoaded = true;
    f.transponders.answer = TransponderChooser::Choice{lccNumber, {5}};
    std::size_t framesWhileAsked = 1;
    f.transponders.onAsked = [&] {
        SyncAdapter &adapter = f.window->modes().adapter()->adapter();
        ASSERT_TRUE(adapter.isOpen());
        ASSERT_TRUE(adapter.rts() && adapter.dtr()) << "interface mode 3 raises both";
        adapter.setRts(false);
        adapter.setDtr(false);
        SyncLineSettings settings = adapter.line();
        settings.baudRate = 9600;
        settings.rtsControl = SyncLineSettings::rtsDisable;
        adapter.setLine(settings);
        SyncAdapter::ConfigBlock block = adapter.configBlock();
        block[blockBaud] = 0x80;
        block[blockFraming] = 0;
        adapter.writeConfig(block);
        f.window->modes().sdlcStations()->getStation(6)->queueMessage({0x20});
        Configuration::getInstance()->setFastPollInterDelay(4);
        framesWhileAsked = line.receivedCount();
    };

    press(CM::actF2, LinkChooser::LccTpr);
    ASSERT_EQ(f.window->mode(), modeLcc);
    EXPECT_EQ(framesWhileAsked, 0u) << "nothing is polled before the choice";
    ASSERT_TRUE(line.waitForConnected(5));
    const SyncAdapter &adapter = f.window->modes().adapter()->adapter();
    EXPECT_TRUE(adapter.rts());
    EXPECT_TRUE(adapter.dtr());
    EXPECT_EQ(adapter.line().baudRate, 2400u);
    EXPECT_EQ(adapter.line().rtsControl, SyncLineSettings::rtsEnable);
    EXPECT_EQ(adapter.configBlock()[blockBaud], 2400 & 0xFF);
    EXPECT_EQ(adapter.configBlock()[blockFraming], 2);
    const SlaveLookup &stations = *f.window->modes().sdlcStations();
    for (uint8_t address : {0, 6, 255})
        EXPECT_EQ(stations.getStation(address)->getLinkState(), SecondaryStation::DISCONNECTED)
            << static_cast<int>(address);
    EXPECT_EQ(stations.getStation(6)->queuedCount(), 0u);
    EXPECT_EQ(f.window->modes().hdlcDriver()->getPollDelay(), 4u);
    EXPECT_EQ(f.window->modes().hdlcDriver()->getLccNumber(), lccNumber);
    EXPECT_TRUE(f.window->modes().pollActive());
    EXPECT_TRUE(f.window->m_busy);
    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_FALSE(f.window->m_busy);
}

// The reminder comes first and alone: F2 into LCC mode opens it modally, and "Select Transponder
// Addresses" opens only once the engineer has clicked the reminder away; the transponder chosen
// there is polled.
TEST_F(MainWindowModes, TheLccReminderIsAnsweredBeforeTheTransponderDialogOpens)
{
    constexpr uint8_t transponder = 5;
    COBS *site = COBS::getInstance();
    struct SiteRestored {
        ~SiteRestored() { COBS::getInstance()->removeLCC(lccNumber, "LCC2"); }
    } restored;
    site->setAddress(1);
    site->addLCC(lccNumber, "LCC2");
    site->getLCC(lccNumber)->addTransponder(transponder, "TPR");
    SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
    line.addStation(transponder, lccNumber);
    f.window->m_cobsLoaded = true;
    TFormAddress dialog(f.window);
    dialog.SetCobsDataLoaded(true);
    f.transponders.dialog = &dialog;
    f.reminder.enabled = false;
    f.links.answers = {LinkChooser::LccTpr};
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));

    // The engineer answers whatever window holds the program, as it comes.
    enum Step { reminderAwaited, dialogAwaited, answered, dialogFirst };
    Step step = reminderAwaited;
    bool dialogWithReminder = false;
    bool reminderWithDialog = false;
    QTimer engineer;
    QObject::connect(&engineer, &QTimer::timeout, [&] {
        QWidget *holder = QApplication::activeModalWidget();
        if (step == reminderAwaited && holder == f.window->FormWarning) {
            dialogWithReminder = dialog.isVisible();
            step = dialogAwaited;
            QTest::mouseClick(f.window->FormWarning, Qt::LeftButton);
        } else if (step == reminderAwaited && holder == &dialog) {
            step = dialogFirst;
            dialog.reject();
        } else if (step == dialogAwaited && holder == &dialog) {
            reminderWithDialog = f.window->FormWarning->isVisible();
            step = answered;
            QListWidget *list = dialog.ListBoxTPRAddress;
            ASSERT_EQ(list->count(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
        }
    });
    engineer.start(5);
    QTest::keyClick(f.window, Qt::Key_F2);
    engineer.stop();

    ASSERT_NE(step, dialogFirst) << "the address dialog opened over the unanswered reminder";
    ASSERT_EQ(step, answered);
    EXPECT_FALSE(dialogWithReminder) << "the reminder stood alone";
    EXPECT_FALSE(reminderWithDialog) << "the reminder had gone when the dialog opened";
    ASSERT_EQ(f.window->mode(), modeLcc);
    EXPECT_EQ(f.window->m_tprAddresses, std::vector<int32_t>{transponder});
    EXPECT_TRUE(line.waitForConnected(transponder));
    f.transponders.dialog = nullptr;
    press(CM::actF7, LinkChooser::Cancelled);
}

// The transponder list offers the polled transponders the site data know, keeps the one on
// display, and puts the status and statistics windows on the one chosen; the status timer draws
// the stations' link flags and reads only the chosen transponder's devices.
TEST_F(MainWindowModes, TheTransponderListDrivesTheStatusAndStatisticsWindows)
{
    constexpr uint8_t cobsAddress = 012;
    constexpr uint8_t device = 3;
    COBS *site = COBS::getInstance();
    struct SiteRestored {
        ~SiteRestored()
        {
            COBS::getInstance()->removeLCC(lccNumber, "LCC2");
            COBS::getInstance()->setAddress(0);
        }
    } restored;
    site->setAddress(cobsAddress);
    site->addLCC(lccNumber, "LCC2");
    std::shared_ptr<LCC> lcc = site->getLCC(lccNumber);
    ASSERT_TRUE(lcc);
    std::map<uint8_t, DynamicSign *> devices;
    for (uint8_t address : {5, 6}) {
        lcc->addTransponder(address, "TPR");
        DeviceFactory::Entry emi;
        emi.mnemonic = "EMI442";
        emi.address = device;
        devices[address] = DeviceFactory::create(*lcc->getTransponder(address), emi);
        ASSERT_NE(devices[address], nullptr);
    }
    SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
    for (uint8_t address : {4, 5, 6})
        line.addStation(address, lccNumber);
    f.window->m_cobsLoaded = true;
    f.window->m_tprAddress = 6;
    // 4 is polled (and answers) but has no transponder in the site data: it gets no item.
    f.transponders.answer = TransponderChooser::Choice{lccNumber, {4, 5, 6}};

    press(CM::actF2, LinkChooser::LccTpr);
    ASSERT_EQ(f.window->mode(), modeLcc);
    QComboBox *list = f.window->ComboBoxTPRAddress;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "012/2/005/000");
    EXPECT_EQ(list->itemText(1), "012/2/006/000");
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->currentIndex(), 1) << "the transponder on display stays chosen";
    EXPECT_EQ(f.window->m_tprAddress, 6);
    EXPECT_EQ(f.window->LabelAddr->text(), "TPR ADDR:");
    EXPECT_EQ(f.window->stAddr->text(), "012/2/006/000");
    EXPECT_EQ(f.window->stDevType->text(), "TRANSPONDER");
    EXPECT_EQ(f.window->FormStatistics->state().lccNumber(), lccNumber);
    EXPECT_EQ(f.window->FormStatistics->state().selection().address, 6);
    QTreeWidget *tree = f.window->FormStatus->TreeViewLCCTpr;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 3) << "statistics and the two transponders";

    list->setCurrentIndex(0);
    f.window->ComboBoxTPRAddressChange();
    EXPECT_EQ(f.window->m_tprAddress, 5);
    EXPECT_EQ(f.window->FormStatus->m_selectedTransponder, 5);
    EXPECT_EQ(f.window->FormStatistics->state().selection().address, 5);
    EXPECT_EQ(f.window->stAddr->text(), "012/2/005/000");

    for (auto &[address, sign] : devices) {
        sign->setConnected(true);
        sign->setResponding(true);
    }
    auto nodeText = [&](uint8_t transponder, uint8_t address) {
        return f.window->FormStatus->signID.at({transponder, address})->text(0).toStdString();
    };
    ASSERT_TRUE(line.waitForConnected(5));
    QTreeWidgetItem *chosen = tree->topLevelItem(0)->child(1);
    EXPECT_TRUE(f.pumpUntil([&] {
        f.window->TimerUpdateTableTimer();
        return chosen->text(0).startsWith("TPR 005; Connected");
    })) << chosen->text(0).toStdString();
    EXPECT_TRUE(lcc->getTransponder(5)->isLinkConnected());
    EXPECT_EQ(nodeText(5, device), "OS 003; EMI442; Connected; Responding");
    EXPECT_EQ(nodeText(6, device), "OS 003; EMI442; Not Connected")
        << "only the chosen transponder's devices";

    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);
    f.window->TimerUpdateTableTimer(); // without a polling driver the flags stay as they were
    EXPECT_TRUE(lcc->getTransponder(5)->isLinkConnected());
}

TEST_F(MainWindowModes, ACancelledTransponderChoiceLeavesTheProgramInOff)
{
    SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
    f.window->m_cobsLoaded = true;
    press(CM::actF2, LinkChooser::LccTpr);
    EXPECT_EQ(f.transponders.asked, 1);
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_EQ(f.window->modes().hdlcDriver(), nullptr);
    EXPECT_TRUE(f.boxes.shown.empty());
}

// F2 shows the program's own "Select Link" dialog. Without site data or a loaded configuration and
// with the OFF panel on the serial configuration it preselects nothing: the transponder link is
// ticked where the focus rests, and Enter takes it; the arrow keys tick the link they move to, and
// Enter takes that one. With an IP configuration loaded the IP choice is ticked.
TEST_F(MainWindowModes, SelectLinkOfF2TakesTheLinkShownTicked)
{
    TFormSelMode dialog(f.window);
    f.links.dialog = &dialog;
    f.window->show();
    struct Seen {
        bool asked = false, tpr = false, ip = false, lcc = false, lccEnabled = false;
        QWidget *focus = nullptr;
    };
    // Presses F2 on the main window; looks at the dialog once it is active and the keys have moved
    // the focus, then answers with the last key.
    const auto f2 = [&](std::vector<Qt::Key> keys) {
        Seen seen;
        QApplication::setActiveWindow(f.window);
        f.window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.window));
        f.window->setFocus();
        QTimer::singleShot(0, &dialog, [&dialog, &seen, keys] {
            // The arrow keys move within the window that has the keyboard: the main window's
            // activation asked for above may still arrive after the dialog's own.
            const bool active = QTest::qWaitFor(
                [&dialog] {
                    if (QApplication::activeWindow() != &dialog)
                        dialog.activateWindow();
                    return QApplication::activeWindow() == &dialog;
                },
                patientWaitMs);
            if (!active) {
                dialog.reject();
                return;
            }
            for (std::size_t i = 0; i + 1 < keys.size(); ++i)
                QTest::keyClick(dialog.focusWidget(), keys[i]);
            seen = {true,
                    dialog.RadioButtonTPRSIGN->isChecked(),
                    dialog.RadioButtonIPSSSIGN->isChecked(),
                    dialog.RadioButtonLCCTPR->isChecked(),
                    dialog.RadioButtonLCCTPR->isEnabled(),
                    dialog.focusWidget()};
            QTest::keyClick(dialog.focusWidget(), keys.back());
        });
        QTest::keyClick(f.window, Qt::Key_F2);
        EXPECT_TRUE(seen.asked) << "F2 showed the dialog";
        return seen;
    };
    const auto backToOff = [&] {
        f.window->FormWarning->hide();
        f.window->m_actions[CM::actF7]->trigger();
        ASSERT_EQ(f.window->mode(), modeOff);
    };

    f.window->RadioButtonSerialConfig->setChecked(true);
    ASSERT_FALSE(f.window->RadioButtonIPConfig->isChecked());
    const Seen first = f2({Qt::Key_Return});
    EXPECT_TRUE(first.tpr && !first.ip && !first.lcc) << "nothing preselected: the transponder link";
    EXPECT_FALSE(first.lccEnabled);
    EXPECT_EQ(first.focus, dialog.RadioButtonTPRSIGN);
    EXPECT_EQ(f.window->mode(), modeTpr);

    backToOff();
    const Seen down = f2({Qt::Key_Down, Qt::Key_Return});
    EXPECT_TRUE(down.ip && !down.tpr && !down.lcc) << "Down ticks the IP link";
    EXPECT_EQ(down.focus, dialog.RadioButtonIPSSSIGN);
    EXPECT_EQ(f.window->mode(), modeIp) << "Enter takes the link shown ticked";

    backToOff();
    f.window->m_ipConfigLoaded = true;
    const Seen second = f2({Qt::Key_Escape});
    EXPECT_TRUE(second.ip && !second.tpr && !second.lcc);
    EXPECT_EQ(second.focus, dialog.RadioButtonIPSSSIGN);
    EXPECT_EQ(f.window->mode(), modeOff);
    f.links.dialog = nullptr;
}

// The HDLC monitor hears a link another LCC polls, through the adapter's tap.
TEST_F(MainWindowModes, HdlcMonitorFollowsTheLinkAndLeavesThroughOff)
{
    SdlcOutstation line(f.devices, "SeaMacPrimary", SccDevice::defaultDeviceName);
    press(CM::actF5, LinkChooser::LccTpr);
    ASSERT_EQ(f.window->mode(), modeMonitorHdlc);
    EXPECT_FALSE(f.window->ComboBoxTPRAddress->isEnabled()) << "no transponders were chosen";
    EXPECT_EQ(f.window->stAddr->text(), "N/A");
    EXPECT_EQ(f.window->stDevType->text(), "UNKNOWN");
    ASSERT_NE(f.window->modes().snoopDriver(), nullptr);
    EXPECT_FALSE(f.window->FormWarning->isVisible()) << "the monitor sends nothing: no reminder";
    ASSERT_TRUE(line.waitForTapPeer());
    line.sendToTap({0x06, 0x10, 0x06, 0x02, 0, 0, 0x20});
    SnoopDriver *monitor = f.window->modes().snoopDriver();
    EXPECT_TRUE(f.pumpUntil([&] { return monitor->getFrameCount() >= 1; }));

    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_EQ(f.window->modes().snoopDriver(), nullptr);
}

// With the sample COBS site loaded as File > Open COBS Data loads it, the HDLC messages of LCC mode
// and of the HDLC monitor name each device with the sign type the site configures at its address
// (an EMI442 at 001/2/005/001) and read its bytes as that kind's, in the log list and in the
// mode's log file.
TEST_F(MainWindowModes, HdlcTextsNameTheDevicesOfTheLoadedSite)
{
    std::deque<std::string> siteFiles;
    for (const char *name : {"Sample.dat", "Sample.sig", "Sample.mss"})
        siteFiles.push_back(std::string(QUARNEL_BIN_DIR) + "/Data/" + name);
    f.window->m_fileDialog = [&](const TFormMain::FileDialogRequest &) {
        std::string file = siteFiles.front();
        siteFiles.pop_front();
        return file;
    };
    f.boxes.answers = {true};
    f.window->m_actions[CM::actOpenLccData]->trigger();
    ASSERT_TRUE(f.window->m_cobsLoaded);

    const std::string named = "\nSign Address: 01H (EMI442)\nAspect Set: ";
    // The device status data of the EMI at 1 of transponder 5, LCC 2: the line the log list shows
    // for it is chosen, and the detail below the list read; then the mode's log file.
    const auto expectNamed = [&](const char *prefix, const char *picture) {
        std::string summary;
        ASSERT_TRUE(f.pumpUntil([&] {
            for (const Logger::EntryPtr &entry : f.window->logger().getHistory()) {
                const ByteSequence bytes = entry->getRawBytes();
                if (bytes.size() > 2 && bytes[0] == 5 && bytes[2] == 0x46)
                    summary = LogDisplayer::getSummaryText(*entry);
            }
            return !summary.empty();
        }));
        QListView *list = f.window->ListBoxLogger;
        int row = -1;
        ASSERT_TRUE(f.pumpUntil([&] {
            for (int i = 0; i < list->model()->rowCount() && row < 0; ++i)
                if (list->model()->index(i, 0).data().toString().toStdString() == summary)
                    row = i;
            return row >= 0;
        }));
        // Chosen and read at once: no new line can take the detail meanwhile.
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect);
        const std::string shown = f.window->MemoLogger->toPlainText().remove(QLatin1Char('\r')).toStdString();
        EXPECT_NE(shown.find(named), std::string::npos) << shown;
        EXPECT_NE(shown.find("SAC: 03"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("EMS:"), std::string::npos) << shown;
        // The picture shows the device's lines of the detail.
        QPlainTextEdit *detail = f.window->MemoLogger;
        detail->setTextCursor(detail->document()->find(QStringLiteral("Sign Address")));
        detail->ensureCursorVisible();
        saveToGallery(f.window->grab().toImage(), QString::fromLatin1(picture));

        std::string file;
        for (const auto &item : std::filesystem::directory_iterator(LogFolder::path()))
            if (item.path().filename().string().rfind(prefix, 0) == 0)
                file = readFile(item.path());
        file.erase(std::remove(file.begin(), file.end(), '\r'), file.end());
        EXPECT_NE(file.find(named), std::string::npos) << prefix;
        EXPECT_EQ(file.find("(UNKNOWN)"), std::string::npos) << prefix;
    };

    {
        SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
        line.addStation(5, lccNumber);
        f.transponders.answer = TransponderChooser::Choice{lccNumber, {5}};
        press(CM::actF2, LinkChooser::LccTpr);
        ASSERT_EQ(f.window->mode(), modeLcc);
        ASSERT_TRUE(line.waitForConnected(5));
        line.queueReply(5, 0x46, 0x45, {0x01, 0x05, 0x03});
        expectNamed("LCC_", "main_lcc_device_status_named");
        press(CM::actF7, LinkChooser::Cancelled);
    }

    f.window->logger().clearHistory();
    SdlcOutstation line(f.devices, "SeaMacPrimary", SccDevice::defaultDeviceName);
    press(CM::actF5, LinkChooser::LccTpr);
    ASSERT_EQ(f.window->mode(), modeMonitorHdlc);
    ASSERT_TRUE(line.waitForTapPeer());
    // An I-frame of transponder 5 to LCC 2 on a link another LCC polls.
    line.sendToTap({0x05, 0x10, 0x02, 0x05, 0x00, 0x00, 0x46, 0x01, 0x05, 0x03});
    expectNamed("MON_HDLC_", "main_hdlc_monitor_device_status_named");
    press(CM::actF7, LinkChooser::Cancelled);
}

// With IP devices the IP script mode sends through the station of the device on display, which
// stops and is let go when the mode is left.
TEST_F(MainWindowModes, IpScriptModeSendsThroughTheStationOnDisplay)
{
    const std::string name = "127.0.0.1:40003";
    auto tpr = linksite::transponder();
    StaticEMI emi(tpr.get(), "A1/0004", sfEMI, "EMI447", "SN9", name);
    DynamicEMI live(tpr.get(), name, false);
    tpr->addStaticSignByName(&emi);
    tpr->addDynamicSignByName(&live);
    ASSERT_TRUE(f.window->AddIpStation(name));
    f.window->ComboBoxIPChange();

    press(CM::actF6, LinkChooser::IpSign);
    ASSERT_EQ(f.window->mode(), modeIpScript);
    IpSecondaryStation *station = f.window->ipStations().find(name);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(f.window->modes().scriptStation(), station);
    EXPECT_EQ(f.window->modes().scriptManager()->getDriver(), station);
    EXPECT_TRUE(station->isRunning());

    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_FALSE(station->isRunning());
    EXPECT_EQ(f.window->modes().scriptManager()->getDriver(), nullptr);
    f.closeWindow();
}

// Script mode runs the chosen sample against the simulator over the RS485 driver on the pty.
TEST_F(MainWindowModes, ScriptModeRunsASampleScriptAgainstTheSimulator)
{
    chooseScript(std::string(QUARNEL_SOURCE_DIR) + "/assets/files/Data/Script/StatusPoll.scr");
    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(f.window->mode(), modeScript);
    EXPECT_EQ(f.files.captions, std::vector<std::string>{"Select Script"});
    EXPECT_TRUE(f.window->m_scriptOpen);
    EXPECT_EQ(f.window->modes().manager(), f.window->modes().scriptManager());
    EXPECT_TRUE(f.window->FormWarning->isVisible());

    runScript();
    ASSERT_TRUE(scriptEnded());
    EXPECT_FALSE(f.window->processor().hasRuntimeErrors());
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 10u);
    ASSERT_EQ(f.window->processor().getDisplayMessageCount(), 1);
    EXPECT_EQ(f.window->processor().getDisplayMessage(0), "Status requested 10 times from device 012");

    // The script stays chosen: F6 again asks for no file.
    press(CM::actF6, LinkChooser::TprSign);
    EXPECT_EQ(f.window->mode(), modeScript);
    EXPECT_EQ(f.files.captions.size(), 1u);
    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);
}

// A mode key during a run halts the interpreter and waits for it before its manager lets go of the
// driver; the next mode starts clean.
TEST_F(MainWindowModes, LeavingDuringAScriptRunStopsTheRunFirst)
{
    chooseScript(writeScript("endless.scr", "LABEL poll\r\nSTATREQ 12o ?\r\nGOTO poll\r\n"));
    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(f.window->mode(), modeScript);
    runScript();
    ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(scriptDevice, 0x22) >= 3; }));

    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_FALSE(f.window->processor().isRunning());
    EXPECT_NE(dynamic_cast<Replayer *>(f.window->modes().driver()), nullptr);
    // The frames the driver wrote before it stopped (each logged as it went) reach the device on
    // its own thread.
    std::size_t written = 0;
    for (const auto &entry : f.window->logger().getHistory())
        written += entry->getDirection() == LogEntry::transmitted;
    ASSERT_TRUE(waitUntil([&] { return f.devices.receivedCount() >= written; }));
    const std::size_t sent = f.devices.countReceived(scriptDevice, 0x22);
    f.pumpUntil([] { return false; }, 200);
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), sent);

    press(CM::actF2, LinkChooser::TprSign);
    EXPECT_EQ(f.window->mode(), modeTpr);
}

// The script's link must match the script: each wrong pairing is refused with (009).
TEST_F(MainWindowModes, AScriptRunsOnlyOnItsOwnLink)
{
    struct Row {
        bool ipScript;
        int link;
        const char *text;
    };
    for (const Row &r :
         {Row{false, LinkChooser::IpSign, "Cannot run serial script in IP script mode!\r\nError Code: (009)"},
          Row{true, LinkChooser::TprSign,
              "Cannot run IP script in Serial script mode!\r\nError Code: (009)"}}) {
        f.boxes.shown.clear();
        f.window->m_scriptOpen = true;
        f.window->m_ipScript = r.ipScript;
        press(CM::actF6, r.link);
        EXPECT_EQ(f.window->mode(), modeOff);
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_EQ(f.boxes.shown[0].text, r.text);
        EXPECT_EQ(f.links.offers.back().preselected,
                  r.ipScript ? LinkChooser::IpSign : LinkChooser::Cancelled);
    }
}

// A package that loads puts the program in its mode with the script manager on the serial driver;
// one that does not load is named in the mode's box and the program stays in OFF.
TEST_F(MainWindowModes, PackageModesEnterWithAPackageThatLoads)
{
    const std::string data = std::string(QUARNEL_SOURCE_DIR) + "/assets/files/Data/";
    struct Row {
        CM::Action key;
        std::string package;
        int mode;
        const char *failure;
    };
    const std::string broken = writeScript("broken.tpk", "[Function0]\r\nName=Half\r\n");
    for (const Row &r :
         {Row{CM::actF3, data + "Diag/Indicators.dpk", modeDiagnostic, nullptr},
          Row{CM::actF4, data + "Test/Acceptance.tpk", modeTest, nullptr},
          Row{CM::actF4, broken, modeOff, "Test package(s) not found or could not be loaded."}}) {
        f.boxes.shown.clear();
        chooseScript(r.package);
        f.window->m_actions[r.key]->trigger();
        EXPECT_EQ(f.window->mode(), r.mode) << r.package;
        if (r.failure) {
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_NE(f.boxes.shown[0].text.find(r.failure), std::string::npos);
            EXPECT_NE(f.boxes.shown[0].text.find("Test package: " + r.package), std::string::npos);
            continue;
        }
        EXPECT_TRUE(f.boxes.shown.empty());
        EXPECT_EQ(f.window->modes().manager(), f.window->modes().scriptManager());
        EXPECT_TRUE(f.window->FormWarning->isVisible());
        f.window->FormWarning->hide();
        press(CM::actF7, LinkChooser::Cancelled);
        EXPECT_EQ(f.window->mode(), modeOff);
    }
}

// Without an IP device the IP script mode sends through the broadcaster; the terminal mode binds
// the script's manager to the serial driver and shows no reminder.
TEST_F(MainWindowModes, IpScriptAndTerminalModesBindTheScriptManager)
{
    press(CM::actF6, LinkChooser::IpSign);
    ASSERT_EQ(f.window->mode(), modeIpScript);
    EXPECT_TRUE(f.window->ipLink());
    EXPECT_EQ(f.window->modes().manager(), f.window->modes().scriptManager());
    EXPECT_EQ(f.window->stConnectivity->text(), QStringLiteral("NOT CONNECTED"));
    EXPECT_TRUE(f.window->FormWarning->isVisible());
    f.window->FormWarning->hide();
    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);

    f.window->ActionShowTerminalExecute();
    ASSERT_EQ(f.window->mode(), modeTerminal);
    EXPECT_EQ(f.window->modes().manager(), f.window->modes().scriptManager());
    EXPECT_FALSE(f.window->FormWarning->isVisible());
    EXPECT_TRUE(f.window->FormTerminal->isVisible());
    // F7 rests while the terminal is open; another mode key leaves the mode and its terminal.
    press(CM::actF7, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeTerminal);
    press(CM::actF5, LinkChooser::Cancelled);
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_FALSE(f.window->FormTerminal->isVisible());
}

// Tools > Terminal shows the terminal; what is typed there runs against the device on display, and
// Escape in the terminal closes it and leaves the mode.
TEST_F(MainWindowModes, TheTerminalTalksToTheDeviceOnDisplay)
{
    f.window->RadioButtonSerialConfig->click();
    f.window->iIntegerOutputOctAddressChangeUser(scriptDevice);
    f.window->show();
    QAction *terminal = menuEntry(*f.window, "&Tools", "Terminal");
    ASSERT_NE(terminal, nullptr);
    terminal->trigger();
    ASSERT_EQ(f.window->mode(), modeTerminal);
    ASSERT_TRUE(f.window->FormTerminal->isVisible());
    QPlainTextEdit *input = f.window->FormTerminal->MemoStatement;
    // Each statement runs as it is entered.
    QTest::keyClicks(input, QStringLiteral("STATREQ DUT ?"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(scriptDevice, CF_STATUS_REQUEST) == 1; },
                            patientWaitMs));
    EXPECT_EQ(f.devices.countReceived(1, CF_STATUS_REQUEST), 0u);
    EXPECT_NE(f.window->FormTerminal->MemoDebug->toPlainText().indexOf(QStringLiteral("> STATREQ DUT ?")),
              -1);

    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_FALSE(f.window->FormTerminal->isVisible());
    EXPECT_TRUE(f.pumpUntil([&] { return f.window->mode() == modeOff; }));
}

// The device box names what is at the address on display: a one-part sign by its type (a CIE sign
// with its protocol after it), a two-part sign by its kind and the type of the part at that
// address. The main window draws no sign picture of its own.
TEST_F(MainWindowModes, TheDeviceBoxNamesThePartAtTheAddressShown)
{
    auto tpr = linksite::transponder();
    StaticMS3Normal ms3(tpr.get(), 3, "A1/0003", sfMS3, "MS3_2x16", "SN3"); // its EMI part at 4
    ms3.setEmiMnemonic("EMI447");
    DynamicMS3Normal ms3Live(tpr.get(), 3);
    StaticMS4Normal ms4(tpr.get(), 6, "A1/0006", sfMS4, "MS4", "SN6"); // its EMI part at 7
    DynamicMS4Normal ms4Live(tpr.get(), 6);
    StaticVMSCIE vms(tpr.get(), 9, "A1/0009", sfVMS, "VMS_CIE", "SN9");
    DynamicVMSCIE vmsLive(tpr.get(), 9);
    for (StaticSign *sign : std::initializer_list<StaticSign *>{&ms3, &ms4, &vms})
        tpr->addStaticSign(sign);
    tpr->addStaticSignAt(&ms3, 4);
    tpr->addStaticSignAt(&ms4, 7);
    for (DynamicSign *sign : std::initializer_list<DynamicSign *>{&ms3Live, &ms4Live, &vmsLive})
        tpr->addDynamicSign(sign);

    press(CM::actF2, LinkChooser::TprSign);
    f.window->FormWarning->hide();
    f.window->show();
    struct Row {
        const char *type;
        const char *geographic;
    };
    // Addresses 2 to 9, one click of the spinner each.
    const Row rows[] = {{"UNKNOWN", "NOT SPECIFIED"}, {"MS3 (EMS2x16)", "A1/0003"},
                        {"MS3 (EMI447)", "A1/0003"},  {"UNKNOWN", "NOT SPECIFIED"},
                        {"MS4 (MS4)", "A1/0006"},     {"MS4 (EMI442)", "A1/0006"},
                        {"UNKNOWN", "NOT SPECIFIED"}, {"VMS_CIE(DECODE)", "A1/0009"}};
    int address = 1;
    for (const Row &r : rows) {
        f.window->OvcSpinnerOctAddress->upButton()->click();
        ++address;
        ASSERT_EQ(f.window->m_deviceAddress, address);
        EXPECT_EQ(f.window->stDevType->text().toStdString(), r.type) << address;
        EXPECT_EQ(f.window->stGeogAddr->text().toStdString(), r.geographic) << address;
        EXPECT_EQ(f.window->stAddr->text(), QStringLiteral("%1 Dec").arg(address));
    }
    EXPECT_TRUE(f.window->centralWidget()->findChildren<TMimicFrame *>().isEmpty());
    // The site model's devices go before the window lets go of them.
    f.closeWindow();
}

// The window in each mode this file enters, for the gallery.
TEST_F(MainWindowModes, Gallery)
{
    const auto shoot = [&](const char *name) {
        f.window->FormWarning->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveToGallery(*f.window, name);
    };
    f.window->show();
    {
        SdlcOutstation line(f.devices, SccDevice::defaultDeviceName);
        line.addStation(5, lccNumber);
        f.window->m_cobsLoaded = true;
        f.transponders.answer = TransponderChooser::Choice{lccNumber, {5}};
        press(CM::actF2, LinkChooser::LccTpr);
        shoot("main-window-lcc");
        press(CM::actF5, LinkChooser::LccTpr);
        shoot("main-window-hdlc-monitor");
        press(CM::actF7, LinkChooser::Cancelled);
    }
    press(CM::actF6, LinkChooser::TprSign);
    shoot("main-window-script");
    // F6 rests in script mode: the IP script mode is entered from OFF.
    press(CM::actF7, LinkChooser::Cancelled);
    press(CM::actF6, LinkChooser::IpSign);
    EXPECT_EQ(f.window->mode(), modeIpScript);
    shoot("main-window-ip-script");
    press(CM::actF7, LinkChooser::Cancelled);
    f.window->ActionShowTerminalExecute();
    shoot("main-window-terminal");
}

} // namespace
