#include "support/Patience.h"
#include "support/SpecialFiles.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/link/Replayer.h"
#include "comms/manager/BasicModeManager.h"
#include "configuration/Transponder.h"
#include "core/base/DataPacket.h"
#include "core/log/DeviceDescription.h"
#include "core/log/LinkType.h"
#include "core/log/LogDisplayer.h"
#include "core/log/LogFilterFlag.h"
#include "core/log/LogFolder.h"
#include "core/log/Logger.h"
#include "core/settings/Messages.h"
#include "core/threads/DateTimestamp.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "forms/main/TFormWarning.h"
#include "forms/tools/TFormFilter.h"
#include "modes/ModeMachine.h"
#include "statistics/CommsStatistics.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

namespace {

using CM = ControlMatrix;

// An EMI of the shipped catalogue at an address of transponder 0 of LCC 0, answering on the line.
struct LineEmi {
    LineEmi(MainWindowFixture &f, uint8_t address)
    {
        auto transponder = linksite::transponder();
        description = std::make_unique<StaticEMI>(transponder.get(), address, "A1/0001", 0, "EMI447", "SN42");
        device = std::make_unique<DynamicEMI>(transponder.get(), address);
        transponder->addStaticSign(description.get());
        transponder->addDynamicSign(device.get());
        OutstationSimulator::Device d;
        d.address = address;
        d.kind = OutstationSimulator::DeviceKind::emi;
        f.devices.addDevice(d);
    }
    std::unique_ptr<StaticEMI> description;
    std::unique_ptr<DynamicEMI> device;
};

std::vector<std::string> listLines(const TFormMain &w)
{
    std::vector<std::string> lines;
    const QAbstractItemModel *model = w.ListBoxLogger->model();
    for (int i = 0; i < model->rowCount(); ++i)
        lines.push_back(model->index(i, 0).data().toString().toStdString());
    return lines;
}

int lineCount(const TFormMain &w)
{
    return w.ListBoxLogger->model()->rowCount();
}

// A status request to address 9, as a driver logs it.
DataPacket statusRequestFrame()
{
    const uint8_t bytes[] = {9, 0x22, 0, 0, 0x2B};
    return DataPacket(bytes, 5);
}

std::string statusPanel(const TFormMain &w, int panel)
{
    return w.m_statusPanels[static_cast<size_t>(panel)]->text().toStdString();
}

// One record line of the serial record file, as the logger writes it.
std::string recordLine(int ms, bool tx, std::vector<int> bytes)
{
    char line[80];
    std::string hex;
    for (int b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, hex.empty() ? "%02X" : " %02X", b);
        hex += two;
    }
    std::snprintf(line, sizeof line, "10:%02d:%02d.%03d %s %s OK\n", ms / 60000, ms / 1000 % 60, ms % 1000,
                  tx ? "TX" : "RX", hex.c_str());
    return line;
}

class MainWindowLog : public testing::Test {
protected:
    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
    }

    // Pending log and auto-scroll notices are handled, and the list has taken what waited (its
    // drain timer has fired).
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(f.pumpUntil([&] { return !f.window->TimerLogDrain.isActive(); }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Three sent frames logged while a file stands where the LOG folder should be: they wait.
    void logWithoutALogFolder()
    {
        f.window->logger().newLogFileName(modeOff);
        blockLogFolder();
        for (int i = 0; i < 3; ++i)
            logStatusRequest();
    }
    static void blockLogFolder()
    {
        std::filesystem::remove_all(LogFolder::path());
        std::ofstream(LogFolder::path()) << "a file where the LOG folder should be";
    }
    void logStatusRequest()
    {
        const uint8_t bytes[] = {0x09, 0x22, 0x00, 0x00, 0x2B};
        f.window->logger().logTransmitted(ltRS485, DeviceDescription::serial(0, "EMI447", "EMI447", 0),
                                          DataPacket(bytes, 5), DateTimestamp());
    }

    // TPR mode with the EMI at 9 on display and n status requests answered.
    void exchangeInTpr(int requests)
    {
        emi = std::make_unique<LineEmi>(f, 9);
        f.links.answers = {LinkChooser::TprSign};
        f.window->m_actions[CM::actF2]->trigger();
        f.window->FormWarning->hide();
        f.window->iIntegerOutputOctAddressChangeUser(011);
        for (int i = 0; i < requests; ++i) {
            f.window->m_busy = true;
            f.window->modes().basicManager().sendStatusRequest(9);
            ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }));
        }
        ASSERT_TRUE(f.pumpUntil([&] { return lineCount(*f.window) >= 2 * requests; }));
        settle();
    }

    // A record file of the LOG folder made from the lines.
    std::string writeLog(const std::string &name, const std::vector<std::string> &lines)
    {
        std::filesystem::create_directories(LogFolder::path());
        const std::string path = LogFolder::path() + "/" + name;
        std::ofstream file(path, std::ios::binary);
        for (const std::string &line : lines)
            file << line;
        return path;
    }

    void openLog(const std::string &path)
    {
        f.window->OpenLogDialog = [path](const std::string &) { return path; };
        f.window->ActionFileOpenLog->trigger();
    }

    Replayer *replayer() { return dynamic_cast<Replayer *>(f.window->modes().driver()); }

    // Two configured IP EMIs of transponder 0, with their stations; their names.
    std::vector<std::string> addIpStations()
    {
        const std::vector<std::string> stations = {"127.0.0.1:40002", "127.0.0.1:40003"};
        auto tpr = linksite::transponder();
        for (const std::string &name : stations) {
            statics.push_back(
                std::make_unique<StaticEMI>(tpr.get(), "A1/0002", sfEMI, "EMI447", "SN7", name));
            dynamics.push_back(std::make_unique<DynamicEMI>(tpr.get(), name, false));
            tpr->addStaticSignByName(statics.back().get());
            tpr->addDynamicSignByName(dynamics.back().get());
            EXPECT_TRUE(f.window->AddIpStation(name));
        }
        return stations;
    }

    // A status request to each station logged (an IP message: control code and two data bytes).
    void requestEachStation(const std::vector<std::string> &stations)
    {
        const uint8_t bytes[] = {0x22, 0x00, 0x00};
        for (const std::string &name : stations)
            f.window->logger().logIpTransmitted(DeviceDescription::ip(sfEMI, "EMI447", name, "EMI447", name),
                                                DataPacket(bytes, 3), DateTimestamp());
    }

    // The list holds lines, all of them of the station.
    bool onlyStation(const std::string &name)
    {
        settle();
        const std::vector<std::string> lines = listLines(*f.window);
        if (lines.empty())
            return false;
        for (const std::string &line : lines)
            if (line.find("[" + name + "]") == std::string::npos)
                return false;
        return true;
    }

    // Outlive the window: its site model and stations reach them to the end.
    std::unique_ptr<LineEmi> emi;
    std::vector<std::unique_ptr<StaticEMI>> statics;
    std::vector<std::unique_ptr<DynamicEMI>> dynamics;
    MainWindowFixture f;
};

// Ten exchanges of a status request and its reply, the lines the gap apart.
std::vector<std::string> tenExchanges(int gapMs = 1000)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
        lines.push_back(recordLine(2 * i * gapMs, true, {0x09, 0x22, 0x00, 0x00, 0x2B}));
        lines.push_back(recordLine((2 * i + 1) * gapMs, false, {0x09, 0x23, 0x00, 0x00, 0x2A}));
    }
    return lines;
}

TEST_F(MainWindowLog, ALiveExchangeAppearsInTheListAndAClickShowsItsDetail)
{
    exchangeInTpr(1);
    const std::vector<Logger::EntryPtr> history = f.window->logger().getHistory();
    ASSERT_GE(history.size(), 2u);
    const std::vector<std::string> lines = listLines(*f.window);
    ASSERT_EQ(lines.size(), history.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], LogDisplayer::getSummaryText(*history[i]));
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d TX \[09 22 .*)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d:\d\d:\d\d\.\d\d RX \[09 23 .*)"))) << lines[1];
    // Auto scroll keeps the newest line selected and its detail shown.
    EXPECT_EQ(f.window->ListBoxLogger->currentIndex().row(), static_cast<int>(lines.size()) - 1);
    // The box shows the summary, a line break and the detail (its line ends as the text box keeps them).
    const auto detailOf = [](const LogEntry &e) {
        return QString::fromLatin1(LogDisplayer::getSummaryText(e) + "\r\n" + LogDisplayer::getDetailText(e))
            .remove(QLatin1Char('\r'));
    };
    EXPECT_EQ(f.window->MemoLogger->toPlainText().remove(QLatin1Char('\r')), detailOf(*history.back()));
    EXPECT_EQ(statusPanel(*f.window, 1), "Auto");

    // The engineer's click on the first line shows that entry.
    QListView *list = f.window->ListBoxLogger;
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(f.window->MemoLogger->toPlainText().remove(QLatin1Char('\r')), detailOf(*history.front()));

    // Auto Scroll off and on again: the status bar follows and the last line comes back.
    f.window->ActionAutoScroll->trigger();
    EXPECT_FALSE(f.window->ActionAutoScroll->isChecked());
    EXPECT_EQ(statusPanel(*f.window, 1), "Manual");
    f.window->ActionAutoScroll->trigger();
    EXPECT_EQ(statusPanel(*f.window, 1), "Auto");
    EXPECT_EQ(list->currentIndex().row(), static_cast<int>(lines.size()) - 1);
    EXPECT_EQ(f.window->MemoLogger->toPlainText().remove(QLatin1Char('\r')), detailOf(*history.back()));
}

TEST_F(MainWindowLog, FilterActionsMirrorTheLoggerAndRefillTheList)
{
    exchangeInTpr(2);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.m_filterActions.size(), 55u);
    for (const auto &[name, action] : w.m_filterActions)
        EXPECT_TRUE(action->isChecked()) << name;
    const int all = lineCount(w);

    // Status Request off: the requests leave the list, the replies stay; on again: all back.
    QAction *statusRequest = w.m_filterActions.at("ActionFilterStatusRequest");
    statusRequest->trigger();
    settle();
    EXPECT_FALSE(statusRequest->isChecked());
    EXPECT_FALSE(w.logger().getControlFieldFilter(0x22));
    EXPECT_EQ(lineCount(w), all / 2);
    for (const std::string &line : listLines(w))
        EXPECT_NE(line.find(" RX ["), std::string::npos) << line;
    statusRequest->trigger();
    settle();
    EXPECT_EQ(lineCount(w), all);

    // Rx Packets is a flag of the logger.
    QAction *rx = w.m_filterActions.at("ActionFilterRxPackets");
    rx->trigger();
    settle();
    EXPECT_FALSE(w.logger().getFlagFilter(LF_RX));
    EXPECT_EQ(lineCount(w), all / 2);
    rx->trigger();

    // Signal Broadcast switches both of its codes.
    QAction *signal = w.m_filterActions.at("ActionFilterSignalBroadcast");
    signal->trigger();
    EXPECT_FALSE(w.logger().getCiFilter(0x47));
    EXPECT_FALSE(w.logger().getCiFilter(0x48));
    signal->trigger();
    EXPECT_TRUE(w.logger().getCiFilter(0x47));
    EXPECT_TRUE(w.logger().getCiFilter(0x48));

    // Hide All empties the list and hides what no action switches; Show All brings every entry back.
    w.ActionFilterHideAll->trigger();
    settle();
    EXPECT_EQ(lineCount(w), 0);
    for (const auto &[name, action] : w.m_filterActions)
        EXPECT_FALSE(action->isChecked()) << name;
    EXPECT_FALSE(w.logger().getFlagFilter(LF_AMS));
    EXPECT_FALSE(w.logger().getCiFilter(0x44));
    w.ActionFilterShowAll->trigger();
    settle();
    EXPECT_EQ(lineCount(w), static_cast<int>(w.logger().getHistory().size()));
    EXPECT_TRUE(w.logger().getFlagFilter(LF_AMS));
    EXPECT_TRUE(w.logger().getCiFilter(0x44));
}

// The dialog edits the logger; its ticks are read back when it closes, the signal broadcasts' from
// the second of their two codes.
TEST_F(MainWindowLog, TheFilterDialogsChoicesComeBackAsTicks)
{
    TFormMain &w = *f.window;
    struct Row {
        bool first;  // 0x47
        bool second; // 0x48
    };
    // Answered by a button of the dialog.
    const auto runDialog = [&](std::function<void(TFormFilter &)> answer) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = dynamic_cast<TFormFilter *>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog)
                answer(*dialog);
        });
        w.ActionShowFilterForm->trigger();
        EXPECT_TRUE(shown);
    };
    for (const Row &r : {Row{false, true}, Row{true, false}}) {
        w.logger().storeCiFilter(0x47, r.first);
        w.logger().storeCiFilter(0x48, r.second);
        runDialog([](TFormFilter &d) { d.ButtonCancel->click(); });
        EXPECT_EQ(w.m_filterActions.at("ActionFilterSignalBroadcast")->isChecked(), r.second);
    }
    runDialog([](TFormFilter &d) {
        d.checkBox("cbStatReq")->setChecked(false);
        d.ButtonOK->click();
    });
    EXPECT_FALSE(w.m_filterActions.at("ActionFilterStatusRequest")->isChecked());
    EXPECT_FALSE(w.logger().getControlFieldFilter(0x22));
    EXPECT_TRUE(w.m_filterActions.at("ActionFilterStatusReply")->isChecked());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Filter On Address shows the device on display only, and follows the device while it is ticked.
TEST_F(MainWindowLog, TheAddressFilterFollowsTheDeviceOnDisplay)
{
    exchangeInTpr(1);
    TFormMain &w = *f.window;
    const int all = lineCount(w);
    EXPECT_FALSE(w.ActionFilterOnAddress->isChecked());
    w.ActionFilterOnAddress->trigger();
    settle();
    EXPECT_TRUE(w.ActionFilterOnAddress->isChecked());
    EXPECT_EQ(lineCount(w), all);
    w.iIntegerOutputOctAddressChangeUser(012);
    settle();
    EXPECT_EQ(lineCount(w), 0) << "the filter moved to address 10";
    EXPECT_TRUE(w.ActionFilterOnAddress->isChecked());
    w.iIntegerOutputOctAddressChangeUser(011);
    settle();
    EXPECT_EQ(lineCount(w), all);
    w.iIntegerOutputOctAddressChangeUser(012);
    w.ActionFilterOnAddress->trigger();
    settle();
    EXPECT_EQ(lineCount(w), all) << "the filter is off";
}

// In IP mode the filter takes the station text of the device on display, and moves with the IP list.
TEST_F(MainWindowLog, InIpModeTheAddressFilterTakesTheStationOnDisplay)
{
    TFormMain &w = *f.window;
    const std::vector<std::string> stations = addIpStations();
    f.links.answers = {LinkChooser::IpSign};
    w.m_actions[CM::actF2]->trigger();
    ASSERT_EQ(w.mode(), modeIp);
    requestEachStation(stations);
    w.ComboBoxIP->setCurrentIndex(w.ComboBoxIP->findText(QString::fromStdString(stations[0])));
    ASSERT_EQ(w.m_ipStation, stations[0]);
    w.ActionFilterOnAddress->trigger();
    EXPECT_TRUE(onlyStation(stations[0]));
    w.ComboBoxIP->setCurrentIndex(w.ComboBoxIP->findText(QString::fromStdString(stations[1])));
    EXPECT_TRUE(onlyStation(stations[1])) << "the filter follows the station on display";
    EXPECT_TRUE(w.ActionFilterOnAddress->isChecked());
}

// A filter switched on for the serial address moves to the station on display when the IP link is
// entered.
TEST_F(MainWindowLog, EnteringALinkModeMovesTheAddressFilterToItsDevice)
{
    TFormMain &w = *f.window;
    const std::vector<std::string> stations = addIpStations();
    requestEachStation(stations);
    w.ActionFilterOnAddress->trigger();
    ASSERT_TRUE(w.ActionFilterOnAddress->isChecked());
    f.links.answers = {LinkChooser::IpSign};
    w.m_actions[CM::actF2]->trigger();
    ASSERT_EQ(w.mode(), modeIp);
    ASSERT_NE(std::find(stations.begin(), stations.end(), w.m_ipStation), stations.end()) << w.m_ipStation;
    EXPECT_TRUE(onlyStation(w.m_ipStation));
    EXPECT_TRUE(w.ActionFilterOnAddress->isChecked());
}

TEST_F(MainWindowLog, ClearLogsAsksAndOnlyYesClears)
{
    exchangeInTpr(1);
    TFormMain &w = *f.window;
    const int all = lineCount(w);
    const QString detail = w.MemoLogger->toPlainText();
    w.ActionDeleteLogs->trigger(); // answered No
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text,
              "This will clear the logging windows.\n\nAre you sure you want to continue?");
    EXPECT_EQ(lineCount(w), all);
    EXPECT_EQ(w.MemoLogger->toPlainText(), detail);
    f.boxes.answers = {true};
    w.ActionDeleteLogs->trigger();
    EXPECT_EQ(lineCount(w), 0);
    EXPECT_TRUE(w.MemoLogger->toPlainText().isEmpty());
    EXPECT_TRUE(w.logger().getHistory().empty());
    // Refresh finds nothing to show, and a click on the empty list changes nothing.
    w.ActionRefreshLogs->trigger();
    settle();
    EXPECT_EQ(lineCount(w), 0);
    w.MemoLogger->setPlainText(QStringLiteral("kept"));
    w.ListBoxLoggerClick();
    EXPECT_EQ(w.MemoLogger->toPlainText(), QStringLiteral("kept"));
}

// A session recorded in TPR mode and replayed in OFF shows the same log lines and the same
// statistics, the statistics counted afresh.
TEST_F(MainWindowLog, ARecordedSessionReplaysToTheSameLogAndStatistics)
{
    f.window->show(); // recording starts when the window is first shown
    EXPECT_TRUE(f.window->logger().isRecording());
    EXPECT_TRUE(f.window->BitBtnRec->isChecked());
    EXPECT_TRUE(f.window->Rec1->isChecked());
    exchangeInTpr(3);
    TFormMain &w = *f.window;
    const std::vector<std::string> live = listLines(w);
    CommsStatistics *stats = CommsStatistics::getInstance();
    const auto counts = [&] {
        std::vector<uint64_t> c;
        for (int i = 0; i < CommsStatistics::eventCount; ++i)
            c.push_back(stats->getCount(9, i));
        for (uint8_t code : {0x22, 0x23})
            c.push_back(stats->getMessageCount(9, code));
        return c;
    };
    const std::vector<uint64_t> liveCounts = counts();
    ASSERT_GE(liveCounts[CommsStatistics::PacketsTxed], 3u);

    // The record file of the session: the one 5BYTE file of the LOG folder with traffic in it.
    std::string recorded;
    for (const auto &entry : std::filesystem::directory_iterator(LogFolder::path()))
        if (entry.path().filename().string().rfind("5BYTE_", 0) == 0 && entry.file_size() > 0)
            recorded = entry.path().string();
    ASSERT_FALSE(recorded.empty());

    w.m_actions[CM::actF7]->trigger();
    f.boxes.answers = {true};
    w.ActionDeleteLogs->trigger();
    std::string startFolder;
    w.OpenLogDialog = [&](const std::string &start) {
        startFolder = start;
        return recorded;
    };
    w.ActionFileOpenLog->trigger();
    EXPECT_EQ(startFolder, LogFolder::path());
    EXPECT_TRUE(w.m_replayLogOpen);
    EXPECT_EQ(statusPanel(w, 3), std::filesystem::path(recorded).filename().string());
    EXPECT_FALSE(w.BitBtnRec->isChecked());
    EXPECT_TRUE(w.ActionReplayPlay->isEnabled());
    EXPECT_FALSE(w.ActionFileOpenLog->isEnabled() && w.m_replaying);

    // The engineer picks the fastest speed and presses P.
    w.SpeedClick(0);
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_P);
    EXPECT_TRUE(w.BitBtnPlay->isChecked());
    EXPECT_TRUE(w.m_replaying);
    EXPECT_FALSE(w.ActionReplayRecord->isEnabled()) << "no recording switch while replaying";
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_replaying; }, patientWaitMs));
    settle();
    EXPECT_FALSE(w.BitBtnPlay->isChecked());
    EXPECT_EQ(listLines(w), live);
    EXPECT_EQ(counts(), liveCounts);
    EXPECT_TRUE(f.boxes.shown.size() == 1u) << "only the clear question";
}

// The buttons' states and what the replayer does in each (a log of 20 lines one second apart, so
// that nothing ends by itself during the test).
TEST_F(MainWindowLog, ReplayButtonsFollowTheirStates)
{
    TFormMain &w = *f.window;
    openLog(writeLog("5BYTE_2026_01_01_10_00_00(1).LOG", tenExchanges()));
    ASSERT_TRUE(w.m_replayLogOpen);
    const auto state = [&] {
        return std::tuple{w.BitBtnPlay->isChecked(), w.BitBtnPause->isChecked(), w.m_replaying};
    };
    const auto waitPaused = [&] {
        return f.pumpUntil([&] { return replayer()->isOpen() && !replayer()->isPlaying(); });
    };

    // STOP in Idle changes nothing; PAUSE first arms it; PLAY then starts paused.
    w.ActionReplayStop->trigger();
    EXPECT_EQ(state(), std::tuple(false, false, false));
    w.ActionReplayPause->trigger();
    EXPECT_EQ(state(), std::tuple(false, true, false));
    w.ActionReplayPlay->trigger();
    EXPECT_EQ(state(), std::tuple(true, true, true));
    ASSERT_TRUE(waitPaused());
    const int opened = replayer()->getRecordNumber();
    // PLAY again keeps PLAY down and does not start the log again.
    w.BitBtnPlay->click();
    EXPECT_EQ(state(), std::tuple(true, true, true));
    QTest::qWait(50);
    EXPECT_EQ(replayer()->getRecordNumber(), opened);
    // STOP while paused: Idle with both buttons up.
    w.ActionReplayStop->trigger();
    EXPECT_EQ(state(), std::tuple(false, false, false));
    EXPECT_TRUE(f.pumpUntil([&] { return !replayer()->isOpen(); }));

    // STEP from Idle opens the log held; each further STEP delivers exactly one line.
    w.ActionReplayStep->trigger();
    EXPECT_EQ(state(), std::tuple(true, true, true));
    ASSERT_TRUE(waitPaused());
    settle();
    const int before = lineCount(w);
    for (int i = 1; i <= 3; ++i) {
        w.ActionReplayStep->trigger();
        ASSERT_TRUE(f.pumpUntil([&] { return lineCount(w) == before + i; }));
    }
    QTest::qWait(50);
    settle();
    EXPECT_EQ(lineCount(w), before + 3);
    // PAUSE while paused plays on; PAUSE again holds it.
    w.ActionReplayPause->trigger();
    EXPECT_EQ(state(), std::tuple(true, false, true));
    EXPECT_TRUE(f.pumpUntil([&] { return replayer()->isPlaying(); }));
    w.ActionReplayStep->trigger();
    EXPECT_EQ(state(), std::tuple(true, true, true));
    // The end of the log releases both.
    w.Dispatch(WM_REPLAY_FINISHED, 0, 0, 0);
    EXPECT_EQ(state(), std::tuple(false, false, false));

    // The speed menu: "Fifth" is a fifth of real time, handed to the replayer.
    w.SpeedClick(8);
    EXPECT_DOUBLE_EQ(w.m_replaySpeed, 0.2);
    EXPECT_DOUBLE_EQ(replayer()->getReplaySpeed(), 0.2);
    EXPECT_TRUE(w.m_speedItems[8]->isChecked());
    EXPECT_FALSE(w.m_speedItems[4]->isChecked());
    w.SpeedClick(6);
    EXPECT_DOUBLE_EQ(w.m_replaySpeed, 1.0 / 3);
    // A new replayer (OFF entered again) gets the chosen speed when a replay starts.
    w.LeaveMode();
    ASSERT_DOUBLE_EQ(replayer()->getReplaySpeed(), 1.0);
    openLog(LogFolder::path() + "/5BYTE_2026_01_01_10_00_00(1).LOG");
    w.ActionReplayPlay->trigger();
    EXPECT_DOUBLE_EQ(replayer()->getReplaySpeed(), 1.0 / 3);
    w.ActionReplayStop->trigger();
}

// A held STEP steps after 200 ms and then at the timer's fastest rate until it is let go.
TEST_F(MainWindowLog, AHeldStepRepeatsUntilReleased)
{
    TFormMain &w = *f.window;
    openLog(writeLog("5BYTE_held.LOG", tenExchanges()));
    w.BitBtnStepMouseDown();
    EXPECT_TRUE(w.TimerReplayStep.isActive());
    EXPECT_EQ(w.TimerReplayStep.interval(), 200);
    w.TimerReplayStepTimer();
    EXPECT_EQ(w.TimerReplayStep.interval(), 1);
    EXPECT_TRUE(w.m_replaying);
    EXPECT_TRUE(w.BitBtnPause->isChecked());
    w.BitBtnStepMouseUp();
    EXPECT_FALSE(w.TimerReplayStep.isActive());
    EXPECT_EQ(w.TimerReplayStep.interval(), 200);
}

TEST_F(MainWindowLog, RecordSwitchesTheLoggersAndNamesTheFile)
{
    TFormMain &w = *f.window;
    ASSERT_FALSE(w.logger().isRecording());
    w.ActionReplayRecord->trigger();
    EXPECT_TRUE(w.logger().isRecording());
    // The record file is named at once, before its first frame makes it, and keeps its name then.
    const std::string named = statusPanel(w, 3);
    EXPECT_TRUE(std::regex_match(named, std::regex(R"(5BYTE_\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d\(\d+\)\.LOG)")))
        << named;
    EXPECT_FALSE(std::filesystem::exists(LogFolder::path() + "/" + named));
    w.logger().logTransmitted(ltRS485, DeviceDescription{}, statusRequestFrame(), DateTimestamp());
    EXPECT_TRUE(f.pumpUntil([&] { return std::filesystem::exists(LogFolder::path() + "/" + named); }));
    EXPECT_EQ(statusPanel(w, 3), named);
    EXPECT_TRUE(w.Rec1->isChecked());
    EXPECT_TRUE(w.BitBtnRec->isChecked());
    EXPECT_EQ(w.ActionReplayRecord->toolTip(), QStringLiteral("Stop recording"));
    EXPECT_EQ(w.BitBtnRec->toolTip(), QStringLiteral("Stop recording"));
    w.BitBtnRec->click();
    EXPECT_FALSE(w.logger().isRecording());
    EXPECT_EQ(statusPanel(w, 3), "Not selected");
    EXPECT_FALSE(w.Rec1->isChecked());
    EXPECT_FALSE(w.BitBtnRec->isChecked());
    EXPECT_EQ(w.ActionReplayRecord->toolTip(), QStringLiteral("Start recording"));
    EXPECT_EQ(w.BitBtnRec->toolTip(), QStringLiteral("Start recording"));
}

// On the IP link the packet logger names the file, and the serial logger follows it on and off.
TEST_F(MainWindowLog, RecordOnTheIpLinkNamesThePacketFile)
{
    TFormMain &w = *f.window;
    f.links.answers = {LinkChooser::IpSign};
    w.m_actions[CM::actF2]->trigger();
    ASSERT_EQ(w.mode(), modeIp);
    ASSERT_FALSE(w.logger().isRecording());
    w.ActionReplayRecord->trigger();
    EXPECT_EQ(statusPanel(w, 3).rfind("IP_PKT_", 0), 0u) << "named before its first packet";
    EXPECT_TRUE(w.logger().isRecording());
    EXPECT_TRUE(w.Rec1->isChecked());
    w.ActionReplayRecord->trigger();
    EXPECT_EQ(statusPanel(w, 3), "Not selected");
    EXPECT_FALSE(w.logger().isRecording());
    EXPECT_FALSE(w.Rec1->isChecked());
}

TEST_F(MainWindowLog, OpenAndCloseLogTellAReplayLogFromOthers)
{
    TFormMain &w = *f.window;
    struct Row {
        const char *name;
        bool replayLog;
    };
    for (const Row &r : {Row{"IP_PKT_2026_01_01.log", false}, Row{"HDLC_2026_01_01.log", false},
                         Row{"x5BYTE.LOG", false}, Row{"5BYTE_2026_01_01_10_00_00(1).LOG", true}}) {
        openLog(writeLog(r.name, tenExchanges()));
        EXPECT_EQ(w.m_replayLogOpen, r.replayLog) << r.name;
        EXPECT_EQ(w.ActionReplayPlay->isEnabled(), r.replayLog) << r.name;
        EXPECT_EQ(w.ActionReplayStep->isEnabled(), r.replayLog) << r.name;
        EXPECT_EQ(w.ActionReplayStep->shortcut(),
                  r.replayLog ? QKeySequence(QStringLiteral("T")) : QKeySequence())
            << r.name;
        EXPECT_EQ(statusPanel(w, 3), r.name);
    }
    // Cancelled: nothing changes.
    w.OpenLogDialog = [](const std::string &) { return std::string(); };
    w.ActionFileOpenLog->trigger();
    EXPECT_TRUE(w.m_replayLogOpen);
    EXPECT_TRUE(w.ActionFileCloseLog->isEnabled());
    w.ActionFileCloseLog->trigger();
    EXPECT_FALSE(w.m_replayLogOpen);
    EXPECT_EQ(statusPanel(w, 3), "No Log seleted");
    EXPECT_FALSE(w.ActionReplayPlay->isEnabled());
    EXPECT_FALSE(w.ActionFileCloseLog->isEnabled());
}

// A log that has gone since it was chosen is reported and nothing starts; a corrupt one is
// reported by the replayer's box and ends the replay.
TEST_F(MainWindowLog, MissingAndCorruptLogsAreReported)
{
    TFormMain &w = *f.window;
    const std::string missing = writeLog("5BYTE_gone.LOG", tenExchanges());
    openLog(missing);
    std::filesystem::remove(missing);
    // By the action (a key or the menu) and by the button, whose click has pressed it down already.
    const std::pair<const char *, std::function<void()>> presses[] = {
        {"PLAY action", [&] { w.ActionReplayPlay->trigger(); }},
        {"PLAY button", [&] { w.BitBtnPlay->click(); }},
        {"STEP action", [&] { w.ActionReplayStep->trigger(); }},
        {"STEP button", [&] { w.BitBtnStep->click(); }},
    };
    for (const auto &[name, press] : presses) {
        SCOPED_TRACE(name);
        f.boxes.shown.clear();
        press();
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_EQ(f.boxes.shown[0].text,
                  "Log file not found or cannot be opened.\r\n\r\nFile: 5BYTE_gone.LOG\r\nError Code: (401)");
        EXPECT_EQ(f.boxes.shown[0].icon, MessageBox::Icon::Error);
        EXPECT_FALSE(w.BitBtnPlay->isChecked());
        EXPECT_FALSE(w.BitBtnPause->isChecked());
        EXPECT_FALSE(w.m_replaying);
        EXPECT_TRUE(w.ActionReplayRecord->isEnabled());
    }
    // A held STEP is told once: its repeat ends with the box rather than asking on every tick.
    f.boxes.shown.clear();
    w.BitBtnStepMouseDown();
    w.TimerReplayStepTimer();
    EXPECT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_FALSE(w.TimerReplayStep.isActive());
    EXPECT_EQ(w.TimerReplayStep.interval(), 200);
    w.BitBtnStepMouseUp();

    f.boxes.shown.clear();
    std::vector<std::string> lines = tenExchanges();
    lines.insert(lines.begin() + 2, "10:00:02.000 XX 09 22 00 00 2B OK\n");
    openLog(writeLog("5BYTE_bad.LOG", lines));
    w.SpeedClick(0);
    w.ActionReplayPlay->trigger();
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_replaying; }, patientWaitMs));
    settle();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text,
              "Corrupt log file.\r\n\r\nFile: 5BYTE_bad.LOG\r\nLine: 3\r\nError Code: (402)");
    EXPECT_FALSE(w.BitBtnPlay->isChecked());
    EXPECT_EQ(lineCount(w), 2) << "the records before the corrupt one were delivered";
}

// A FIFO or a file far beyond a record file's size chosen for replay is refused at once with the
// missing-log box; nothing waits on it.
TEST_F(MainWindowLog, AFifoOrAHugeFileIsNotReplayed)
{
    TFormMain &w = *f.window;
    std::filesystem::create_directories(LogFolder::path());
    specialfiles::Fifo fifo(LogFolder::path() + "/5BYTE_pipe.LOG");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(specialfiles::makeHugeFile(LogFolder::path() + "/5BYTE_huge.LOG"));
    for (const char *name : {"5BYTE_pipe.LOG", "5BYTE_huge.LOG"}) {
        f.boxes.shown.clear();
        openLog(LogFolder::path() + "/" + name);
        w.ActionReplayPlay->trigger();
        ASSERT_EQ(f.boxes.shown.size(), 1u) << name;
        EXPECT_EQ(f.boxes.shown[0].text,
                  std::string("Log file not found or cannot be opened.\r\n\r\nFile: ") + name +
                      "\r\nError Code: (401)");
        EXPECT_FALSE(w.m_replaying);
    }
    EXPECT_TRUE(fifo.done()) << "the window waited on the FIFO";
}

// Log entries still waiting for a LOG folder that cannot be written when the program is closed:
// tried once more, and what cannot be written is told to the engineer before the window goes.
TEST_F(MainWindowLog, UnwrittenEntriesAreToldBeforeTheWindowCloses)
{
    TFormMain &w = *f.window;
    logWithoutALogFolder();
    ASSERT_GT(w.logger().getWaitingCount(), 0u);
    const std::size_t waiting = w.logger().getWaitingCount();
    f.boxes.shown.clear();
    f.boxes.answers = {true};
    EXPECT_TRUE(w.FormCloseQuery());
    ASSERT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown[0].text, "Are you sure you want to exit?");
    EXPECT_EQ(f.boxes.shown[1].text.rfind(
                  std::to_string(waiting) + " log entries could not be written and are lost.\r\n\r\n", 0),
              0u)
        << f.boxes.shown[1].text;
    EXPECT_EQ(f.boxes.shown[1].icon, MessageBox::Icon::Error);
    EXPECT_EQ(w.logger().getWaitingCount(), 0u);

    // With the folder back, what waits at the end is simply written: no box.
    std::filesystem::remove(LogFolder::path());
    logStatusRequest();
    f.boxes.shown.clear();
    w.FormDestroy();
    EXPECT_TRUE(f.boxes.shown.empty());
}

// The end that a signal asks for: nobody may be there, so nothing is asked and no box is shown; the
// entries that cannot be written are told on standard error, each file with its count and reason,
// and the link is brought to rest.
TEST_F(MainWindowLog, AnUnattendedEndAsksNothingAndTellsTheLossOnStandardError)
{
    TFormMain &w = *f.window;
    f.links.answers = {LinkChooser::TprSign};
    w.ActionF2Execute();
    ASSERT_EQ(w.mode(), modeTpr);
    w.ActionReplayRecord->trigger();
    ASSERT_TRUE(w.logger().isRecording());
    const std::string recordName = w.logger().getRecordFileName();
    const std::string logName = w.logger().newLogFileName(modeTpr);
    blockLogFolder();
    for (int i = 0; i < 3; ++i)
        logStatusRequest();
    ASSERT_EQ(w.logger().getWaitingCount(), 6u);
    f.boxes.shown.clear();

    testing::internal::CaptureStderr();
    w.endUnattended();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.shown.front().text;
    EXPECT_EQ(w.mode(), modeOff);
    EXPECT_EQ(w.logger().getWaitingCount(), 0u);
    EXPECT_NE(told.find("quarnel: 6 log entries could not be written and are lost. "), std::string::npos)
        << told;
    for (const std::string &name : {logName, recordName})
        EXPECT_NE(told.find(name + ": 3 entries (Cannot "), std::string::npos) << name << "\n" << told;
    f.boxes.shown.clear();
    w.FormDestroy();
    EXPECT_TRUE(f.boxes.shown.empty());
}

// One entry lost is told as one.
TEST_F(MainWindowLog, OneLostEntryIsToldAsOne)
{
    TFormMain &w = *f.window;
    const std::string logName = w.logger().newLogFileName(modeOff);
    blockLogFolder();
    logStatusRequest();
    f.boxes.shown.clear();
    w.FormDestroy();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text.rfind("1 log entry could not be written and is lost.\r\n\r\n" + logName +
                                              ": 1 entry (Cannot ",
                                          0),
              0u)
        << f.boxes.shown[0].text;
}

// The file being recorded, opened for replay: its recording stops, so the replay does not append
// what it plays to the file it reads and reaches the end.
TEST_F(MainWindowLog, ReplayingTheFileBeingRecordedEnds)
{
    TFormMain &w = *f.window;
    w.ActionReplayRecord->trigger();
    const std::string name = w.logger().getRecordFileName();
    ASSERT_FALSE(name.empty());
    const std::string path = writeLog(name, tenExchanges(5));
    const auto size = std::filesystem::file_size(path);
    openLog(path);
    EXPECT_FALSE(w.logger().isRecording());
    w.SpeedClick(0);
    w.ActionReplayPlay->trigger();
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_replaying; }, patientWaitMs));
    settle();
    EXPECT_EQ(lineCount(w), 20);
    EXPECT_EQ(std::filesystem::file_size(path), size);
}

// The entries of the log's menus, in their order ("-" a separator).
TEST_F(MainWindowLog, TheMenusHoldTheLogAndReplayEntries)
{
    TFormMain &w = *f.window;
    const auto entries = [](const QMenu *menu) {
        std::vector<std::string> texts;
        for (const QAction *a : menu->actions())
            texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return texts;
    };
    const auto find = [&](const QMenu *menu, const char *text) -> QMenu * {
        for (QAction *a : menu->actions())
            if (a->text() == QString::fromLatin1(text))
                return a->menu();
        return nullptr;
    };
    EXPECT_EQ(entries(w.LoggerMenu),
              (std::vector<std::string>{"Auto Scroll", "-", "Clear Logs", "Refresh Logs", "-", "Filter...",
                                        "Filter On Address"}));
    QMenu *view = nullptr;
    QMenu *mode = nullptr;
    for (QAction *a : w.menuBar()->actions()) {
        if (a->text() == QStringLiteral("&View"))
            view = a->menu();
        if (a->text() == QStringLiteral("&Mode"))
            mode = a->menu();
    }
    ASSERT_TRUE(view && mode);
    QMenu *filterOnType = find(view, "Filter On Type");
    ASSERT_NE(filterOnType, nullptr);
    EXPECT_EQ(entries(filterOnType),
              (std::vector<std::string>{"Show All", "Hide All", "-", "HDLC Msg", "5-Byte Protocol / IP",
                                        "Direction", "Error", "Device Type", "Link"}));
    EXPECT_EQ(
        entries(find(filterOnType, "Direction")),
        (std::vector<std::string>{"Rx Packets", "Tx Packets", "-", "Command", "Response", "Broadcast"}));
    const std::vector<std::string> modeEntries = entries(mode);
    const std::vector<std::string> replay = {"-", "&Play", "Pa&use", "S&tep", "St&op", "Spee&d", "&Record"};
    EXPECT_NE(std::search(modeEntries.begin(), modeEntries.end(), replay.begin(), replay.end()),
              modeEntries.end());
    EXPECT_EQ(entries(w.ReplaySpeedMenu),
              (std::vector<std::string>{"Five times", "Four times", "Three times", "Double", "Real time",
                                        "Half", "Third", "Quarter", "Fifth"}));
}

TEST_F(MainWindowLog, Gallery)
{
    TFormMain &w = *f.window;
    // Shown first: the first show starts a recording, which the log opened afterwards releases.
    w.show();
    openLog(writeLog("5BYTE_2026_01_01_10_00_00(1).LOG", tenExchanges(10)));
    w.ActionReplayPlay->trigger();
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_replaying; }));
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    saveToGallery(w, "main-window-replay-log");
}

} // namespace
