#include "support/Patience.h"
#include "support/SkippingClock.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"
#include "support/qt/MessageBoxGallery.h"
#include "support/qt/PrivateDesktop.h"

#include "comms/link/CommsDriver.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/manager/BasicModeManager.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/DataPacket.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/DeviceDescription.h"
#include "core/log/LinkType.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "core/threads/DateTimestamp.h"
#include "forms/script/TFormProgress.h"
#include "modes/ModeMachine.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialLine.h"
#include "support/Environment.h"
#include "support/FileText.h"
#include "support/WithoutFileOverride.h"
#include "widgets/IntegerField.h"
#include "widgets/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using CM = ControlMatrix;
namespace fs = std::filesystem;

struct SeenBox {
    std::string title;
    std::string text;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButtons buttons;
};

// Answers the seek's message boxes as they come, one answer each, and records them.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                            box->standardButton(box->defaultButton()), box->standardButtons()});
            const QMessageBox::StandardButton answer = answers.empty() ? QMessageBox::Ok : answers.front();
            if (!answers.empty())
                answers.pop_front();
            QAbstractButton *button = box->button(answer);
            (button ? button : static_cast<QAbstractButton *>(box->defaultButton()))->click();
        });
        m_timer.start();
    }

    std::deque<QMessageBox::StandardButton> answers;
    std::vector<SeenBox> seen;

private:
    QTimer m_timer;
};

// Runs the action once, inside the load, as soon as the progress window is up.
void whenProgressShows(TFormMain *window, std::function<void()> action)
{
    auto *timer = new QTimer(window);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, window, [timer, window, action] {
        if (!window->FormCobsProgress->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

class MainWindowFiles : public testing::Test {
protected:
    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
        f.window->m_fileDialog = [this](const TFormMain::FileDialogRequest &r) {
            requests.push_back(r);
            if (onDialog)
                onDialog(r);
            if (dialogAnswers.empty())
                return std::string();
            const std::string answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            return answer;
        };
        realOpenDocument = f.window->m_openDocument;
        f.window->m_openDocument = [this](const std::string &path, const std::string &,
                                          const TFormMain::OpenFailed &failed) {
            opened.push_back(path);
            if (!shellAnswer)
                failed("nothing opened it");
        };
        f.window->m_startProgram = [this](const std::string &program, const std::string &folder) {
            started.emplace_back(program, folder);
            return shellAnswer;
        };
    }

    void enterTpr()
    {
        f.links.answers = {LinkChooser::TprSign};
        f.window->m_actions[CM::actF2]->trigger();
        ASSERT_EQ(f.window->mode(), modeTpr);
    }

    void setAddress(int address) { f.window->iIntegerOutputOctAddressChangeUser(address); }

    QAction *seek() { return f.window->m_actions[CM::actSeek]; }
    // The Seek / Stop button of the device address group, pressed as the engineer does.
    void clickSeek()
    {
        if (!f.window->isVisible()) {
            f.window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.data()));
        }
        for (QPushButton *button : f.window->PanelSign->findChildren<QPushButton *>())
            if (button->text() == seek()->text()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button shows " << seek()->text().toStdString();
    }
    CommsDriver *driver() { return f.window->modes().driver(); }
    // Pumps the window's events until `done`, moving the clock on while the driver's last request
    // went to an address where no device answers, half a reply time-out at a time: a silent address
    // is passed without waiting its time-out out, while a device's own reply wait, which one step
    // taken just as its request goes cannot end alone, lasts however long a loaded machine takes to
    // bring the answer.
    template <typename Done> bool seekUntil(Done done, const std::vector<uint8_t> &devices = {})
    {
        return f.pumpUntil([&] {
            if (done())
                return true;
            DataPacket last;
            if (CommsDriver *d = driver())
                d->getLastSent(last);
            if (last.getLength() > 0 && std::find(devices.begin(), devices.end(), last[0]) == devices.end())
                clock.skipMs(MainWindowFixture::replyTimeoutMs / 2 + 1);
            return false;
        });
    }
    bool listenerIsTheManager() { return driver() && driver()->getListener() == f.window->modes().manager(); }
    std::vector<uint8_t> statusRequestsSent()
    {
        std::vector<uint8_t> addresses;
        for (const auto &frame : f.devices.received())
            if (frame.bytes.size() == 5 && frame.bytes[1] == 0x22)
                addresses.push_back(frame.bytes[0]);
        return addresses;
    }

    std::string write(const std::string &name, const std::string &text)
    {
        const fs::path path = f.folder.path() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    static std::string sample(const std::string &name)
    {
        return std::string(QUARNEL_BIN_DIR) + "/Data/" + name;
    }
    static std::shared_ptr<Transponder> tester()
    {
        std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
        return lcc ? lcc->getTransponder(0) : nullptr;
    }
    bool actionEnabled(CM::Action a) { return f.window->m_actions[a]->isEnabled(); }
    void loadSampleSite()
    {
        f.boxes.answers = {true};
        dialogAnswers = {sample("Sample.dat"), sample("Sample.sig"), sample("Sample.mss")};
        f.window->m_actions[CM::actOpenLccData]->trigger();
    }

    // Before the window and after it: its time-outs run on this clock from the start to the end.
    SkippingClock clock;
    MainWindowFixture f;
    std::vector<TFormMain::FileDialogRequest> requests;
    std::deque<std::string> dialogAnswers;
    std::function<void(const TFormMain::FileDialogRequest &)> onDialog;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::string>> started;
    bool shellAnswer = true;
    // The window's own opener, which the recorder above stands in for.
    std::function<void(const std::string &, const std::string &, TFormMain::OpenFailed)> realOpenDocument;
};

const std::string serialConfiguration = "; test devices\r\nEMI442, 1, M25/1, S1\r\nEMS2x16, 2, M25/2, S2\r\n";
const std::string ipConfiguration =
    "EMI442, 127.0.0.1:10001, M25/1, S1\nEMS2x16, 127.0.0.1:10002, M25/2, S2\n";

// ---------------------------------------------------------------------------------------------
// Address seek

// The seek steps past silent addresses with one try each, announces the device in octal and hex,
// and No takes the found address as the device on display.
TEST_F(MainWindowFiles, SeekFindsTheNextDeviceAndNoMakesItTheDeviceOnDisplay)
{
    f.devices.addDevice({.address = 15});
    enterTpr();
    setAddress(13);
    EXPECT_EQ(seek()->text(), QStringLiteral("&Seek"));
    f.devices.clearReceived();
    BoxAnswerer boxes;
    boxes.answers = {QMessageBox::No};

    f.window->m_actions[CM::actSeek]->trigger();
    EXPECT_TRUE(f.window->seekRunning());
    EXPECT_EQ(seek()->text(), QStringLiteral("&STOP"));
    saveToGallery(*f.window, QStringLiteral("main-window-seeking"));
    // While it runs only the seek itself stays live.
    EXPECT_TRUE(seek()->isEnabled());
    for (CM::Action a : {CM::actF2, CM::actF3, CM::actF4, CM::actF5, CM::actF6, CM::actOpenConfiguration,
                         CM::actOpenLccData, CM::actConf})
        EXPECT_FALSE(actionEnabled(a)) << a;
    EXPECT_FALSE(f.window->m_commandActions[1]->isEnabled());

    ASSERT_TRUE(seekUntil([&] { return !boxes.seen.empty() && !f.window->seekRunning(); }, {15}));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "SEEK SUCCESSFUL!");
    EXPECT_EQ(boxes.seen[0].text, "Device found at address 017 (0x0F)\n\nDo you want to continue searching?");
    EXPECT_EQ(boxes.seen[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // 14 stayed silent, asked once; the device answered at 15.
    EXPECT_EQ(statusRequestsSent(), (std::vector<uint8_t>{14, 15}));
    EXPECT_EQ(seek()->text(), QStringLiteral("&SEEK"));
    EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), 15);
    EXPECT_EQ(f.window->iIntegerOutputHexAddress->value(), 15);
    EXPECT_EQ(f.window->m_deviceAddress, 15);
    EXPECT_TRUE(listenerIsTheManager());
    EXPECT_TRUE(actionEnabled(CM::actF3));
}

// Yes goes on from the next address; Cancel ends the seek without touching the address fields.
TEST_F(MainWindowFiles, SeekYesGoesOnAndCancelKeepsTheAddress)
{
    f.devices.addDevice({.address = 3});
    f.devices.addDevice({.address = 5});
    enterTpr();
    setAddress(2);
    f.devices.clearReceived();
    BoxAnswerer boxes;
    boxes.answers = {QMessageBox::Yes, QMessageBox::Cancel};

    f.window->m_actions[CM::actSeek]->trigger();
    // The devices at 3 and 5 are found in turn; 4 is passed.
    ASSERT_TRUE(seekUntil([&] { return boxes.seen.size() == 2 && !f.window->seekRunning(); }, {3, 5}));
    EXPECT_EQ(boxes.seen[0].text.substr(0, 34), "Device found at address 003 (0x03)");
    EXPECT_EQ(boxes.seen[1].text.substr(0, 34), "Device found at address 005 (0x05)");
    EXPECT_EQ(statusRequestsSent(), (std::vector<uint8_t>{3, 4, 5}));
    EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), 2);
    EXPECT_EQ(f.window->m_deviceAddress, 2);
    EXPECT_TRUE(listenerIsTheManager());
}

// With nobody there (the program ends on a signal), a find is not asked about: what its box would
// say goes to standard error, and the seek ends as on Cancel, the address left as it was.
TEST_F(MainWindowFiles, SeekWithNobodyThereWritesItsFindAndEnds)
{
    f.devices.addDevice({.address = 15});
    enterTpr();
    setAddress(13);
    f.devices.clearReceived();
    BoxAnswerer boxes;
    f.boxes.setUnattended();

    testing::internal::CaptureStderr();
    f.window->m_actions[CM::actSeek]->trigger();
    const bool ended = seekUntil(
        [&] {
            const std::vector<uint8_t> sent = statusRequestsSent();
            return std::find(sent.begin(), sent.end(), 15) != sent.end() && !f.window->seekRunning();
        },
        {15});
    const std::string written = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front().text;
    EXPECT_NE(written.find("quarnel: Device found at address 017 (0x0F) Do you want to continue searching?\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), 13);
    EXPECT_EQ(f.window->m_deviceAddress, 13);
}

// Stop: the caption comes back at once, the driver is given back when the outstanding request has
// ended. A reply to that request after Stop still finds the device: the engineer is asked as for
// any find, No takes the address, and Yes goes on searching from the next address with the seek
// running again.
TEST_F(MainWindowFiles, StoppedSeekEndsAtItsOutstandingRequestAndAReplyToItIsAFind)
{
    struct Case {
        const char *name;
        bool answered;
        QMessageBox::StandardButton answer;
    };
    for (const Case c :
         {Case{"silent", false, QMessageBox::NoButton}, Case{"late reply, No", true, QMessageBox::No},
          Case{"late reply, Yes", true, QMessageBox::Yes}}) {
        SCOPED_TRACE(c.name);
        f.devices.clearReceived();
        if (c.answered)
            f.devices.addDevice({.address = 41});
        if (f.window->mode() != modeTpr)
            enterTpr();
        setAddress(40);
        // The reply comes well after the Stop, within the reply time-out.
        f.devices.setTurnaroundMs(150);
        BoxAnswerer boxes;
        boxes.answers = {c.answer};

        clickSeek();
        ASSERT_TRUE(f.devices.waitForReceived(1));
        clickSeek();
        EXPECT_FALSE(f.window->seekRunning());
        EXPECT_EQ(seek()->text(), QStringLiteral("&SEEK"));
        EXPECT_FALSE(listenerIsTheManager());
        // Until then no command can send through the driver the seek still holds, nor can a
        // new seek start.
        EXPECT_FALSE(f.window->m_commandActions[1]->isEnabled());
        EXPECT_FALSE(seek()->isEnabled());

        if (!c.answered) {
            ASSERT_TRUE(seekUntil([&] { return listenerIsTheManager(); }));
            QTest::qWait(400);
            EXPECT_TRUE(boxes.seen.empty());
            EXPECT_EQ(statusRequestsSent(), std::vector<uint8_t>{41});
            EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), 40);
        } else {
            ASSERT_TRUE(f.pumpUntil([&] { return !boxes.seen.empty(); }, patientWaitMs));
            EXPECT_EQ(boxes.seen[0].title, "SEEK SUCCESSFUL!");
            EXPECT_EQ(boxes.seen[0].text,
                      "Device found at address 051 (0x29)\n\nDo you want to continue searching?");
        }
        if (c.answer == QMessageBox::No) {
            EXPECT_FALSE(f.window->seekRunning());
            EXPECT_EQ(seek()->text(), QStringLiteral("&SEEK"));
            EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), 41);
            EXPECT_EQ(f.window->iIntegerOutputHexAddress->value(), 41);
            EXPECT_EQ(f.window->m_deviceAddress, 41);
            EXPECT_TRUE(listenerIsTheManager());
        }
        if (c.answer == QMessageBox::Yes) {
            // Searching again from 42, and stopped again by the button.
            EXPECT_TRUE(f.window->seekRunning());
            EXPECT_EQ(seek()->text(), QStringLiteral("&STOP"));
            EXPECT_TRUE(seek()->isEnabled());
            ASSERT_TRUE(f.devices.waitForReceived(2));
            EXPECT_EQ(statusRequestsSent()[1], 42);
            clickSeek();
            EXPECT_FALSE(f.window->seekRunning());
            ASSERT_TRUE(seekUntil([&] { return listenerIsTheManager(); }));
            EXPECT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), 40);
        }
        EXPECT_TRUE(f.window->m_commandActions[1]->isEnabled());
        EXPECT_TRUE(seek()->isEnabled());
        f.devices.setTurnaroundMs(7);
        f.devices.removeDevice(41);
    }
}

// On a busy machine the driver thread of the mode may apply its settings only after the Seek press:
// the seek's single try per address holds all the same. Here that thread is held in its first
// settings pass until the seek has begun.
TEST_F(MainWindowFiles, SeekAsksEachAddressOnceWhenTheDriverAppliesItsSettingsAfterThePress)
{
    f.devices.addDevice({.address = 15});
    f.serialGate->hold();
    enterTpr();
    ASSERT_TRUE(f.serialGate->waitUntilHeld());
    setAddress(13);
    f.devices.clearReceived();
    BoxAnswerer boxes;
    boxes.answers = {QMessageBox::Cancel};
    clickSeek();
    f.serialGate->release();
    ASSERT_TRUE(seekUntil([&] { return !boxes.seen.empty() && !f.window->seekRunning(); }, {15}));
    EXPECT_EQ(statusRequestsSent(), (std::vector<uint8_t>{14, 15}));
    EXPECT_TRUE(listenerIsTheManager());
}

TEST_F(MainWindowFiles, SeekFailedSaysSoAndGivesTheDriverBack)
{
    enterTpr();
    setAddress(100);
    BoxAnswerer boxes;
    f.window->m_actions[CM::actSeek]->trigger();
    ASSERT_TRUE(f.devices.waitForReceived(1));
    // Every address asked once without an answer ends like this.
    f.window->OnSeekFailed(0, 0);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "SEEK FAILED!");
    EXPECT_EQ(boxes.seen[0].text, "No devices found");
    EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::Ok);
    EXPECT_FALSE(f.window->seekRunning());
    EXPECT_EQ(seek()->text(), QStringLiteral("&SEEK"));
    EXPECT_TRUE(listenerIsTheManager());
}

TEST_F(MainWindowFiles, LeavingTheModeStopsTheSeek)
{
    enterTpr();
    setAddress(254); // the seek starts at 1
    f.devices.clearReceived();
    BoxAnswerer boxes;
    f.window->m_actions[CM::actSeek]->trigger();
    ASSERT_TRUE(f.devices.waitForReceived(1));
    EXPECT_EQ(statusRequestsSent().front(), 1);
    f.window->m_actions[CM::actF7]->trigger();
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_FALSE(f.window->seekRunning());
    EXPECT_EQ(seek()->text(), QStringLiteral("&SEEK"));
    // Back in TPR the seek is offered again and runs.
    f.devices.addDevice({.address = 2});
    boxes.answers = {QMessageBox::Cancel};
    enterTpr();
    setAddress(1);
    f.window->m_actions[CM::actSeek]->trigger();
    ASSERT_TRUE(
        f.pumpUntil([&] { return boxes.seen.size() == 1 && !f.window->seekRunning(); }, patientWaitMs));
    EXPECT_EQ(boxes.seen[0].title, "SEEK SUCCESSFUL!");
    EXPECT_TRUE(listenerIsTheManager());
}

// ---------------------------------------------------------------------------------------------
// The tester configuration

TEST_F(MainWindowFiles, OpenConfigurationOffersTheModesFilesAndLoadsThem)
{
    const std::string cfg = write("Data/Conf/devices.cfg", serialConfiguration);
    const std::string ip = write("Data/Conf/devices.ip", ipConfiguration);

    // OFF offers both kinds; an IP file fills the IP list and selects its first station.
    dialogAnswers = {ip};
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Open Configuration File");
    EXPECT_EQ(requests[0].fileName, "*.cfg; *.ip");
    EXPECT_EQ(requests[0].filter, "Configuration Files (*.cfg)|*.cfg|IP Configuration Files (*.ip)|*.ip");
    EXPECT_EQ(requests[0].folder, platform::programPath("Data/Conf"));
    EXPECT_TRUE(f.window->m_ipConfigLoaded);
    EXPECT_FALSE(f.window->m_serialConfigLoaded);
    EXPECT_EQ(f.window->m_configName, "devices.ip");
    EXPECT_EQ(f.window->m_statusPanels[2]->text(), QStringLiteral("devices.ip"));
    ASSERT_EQ(f.window->ComboBoxIP->count(), 2);
    EXPECT_EQ(f.window->ComboBoxIP->currentIndex(), 0);
    EXPECT_EQ(f.window->m_ipStation, "127.0.0.1:10001");
    EXPECT_NE(f.window->ipStations().find("127.0.0.1:10002"), nullptr);
    EXPECT_TRUE(actionEnabled(CM::actCloseConfiguration));

    // TPR offers *.cfg only; opening closes the loaded one first and the address goes to 1.
    enterTpr();
    setAddress(7);
    requests.clear();
    dialogAnswers = {cfg};
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileName, "*.cfg");
    EXPECT_EQ(requests[0].filter, "Configuration Files (*.cfg)|*.cfg");
    EXPECT_TRUE(f.window->m_serialConfigLoaded);
    EXPECT_FALSE(f.window->m_ipConfigLoaded);
    EXPECT_EQ(f.window->ComboBoxIP->count(), 0);
    EXPECT_EQ(f.window->ipStations().find("127.0.0.1:10001"), nullptr);
    EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), 1);
    EXPECT_EQ(f.window->m_deviceAddress, 1);
    EXPECT_EQ(f.window->stDevType->text(), QStringLiteral("EMI442"));

    // Close: nothing configured any more.
    f.window->m_actions[CM::actCloseConfiguration]->trigger();
    EXPECT_FALSE(f.window->m_serialConfigLoaded);
    EXPECT_EQ(f.window->m_configName, "Not configured");
    EXPECT_EQ(f.window->stDevType->text(), QStringLiteral("UNKNOWN"));
    EXPECT_FALSE(actionEnabled(CM::actCloseConfiguration));
}

TEST_F(MainWindowFiles, WrongConfigurationLinesAndExtensionsInCapitals)
{
    struct Case {
        const char *file;
        const char *text;
        bool serial;
        const char *box; // empty: none
    };
    const Case cases[] = {
        // The extension test is exact: ".IP" is read as a serial configuration.
        {"upper.IP", "EMI442, 1, M25/1, S1\r\n", true, ""},
        {"bad.cfg", "EMI442, 1, M25/1, S1\r\nNOSUCHTYPE, 2, M25/2, S2\r\n", false,
         "Tester configuration file failed to load.\r\n\r\nFile: bad.cfg\r\nError Code: (003) "},
        {"missing.cfg", nullptr, false,
         "Tester configuration file failed to load.\r\n\r\nFile: missing.cfg\r\nError Code: (003) "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        f.boxes.shown.clear();
        dialogAnswers = {c.text ? write(c.file, c.text) : (f.folder.path() / c.file).string()};
        f.window->m_actions[CM::actOpenConfiguration]->trigger();
        EXPECT_EQ(f.window->m_serialConfigLoaded, c.serial);
        EXPECT_FALSE(f.window->m_ipConfigLoaded);
        if (*c.box == '\0') {
            EXPECT_TRUE(f.boxes.shown.empty());
            continue;
        }
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_EQ(f.boxes.shown[0].text.substr(0, std::string(c.box).size()), c.box);
        EXPECT_EQ(f.boxes.shown[0].icon, MessageBox::Icon::Error);
        EXPECT_EQ(f.window->m_configName, "Not configured");
        EXPECT_EQ(f.window->m_statusPanels[2]->text(), QStringLiteral("Not configured"));
        EXPECT_EQ(tester(), nullptr);
    }
    // The wrong line is named.
    dialogAnswers = {write("bad2.cfg", "EMI442, 1, M25/1, S1\r\nNOSUCHTYPE, 2, M25/2, S2\r\n")};
    f.boxes.shown.clear();
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_NE(f.boxes.shown[0].text.find(" at line 2"), std::string::npos) << f.boxes.shown[0].text;
}

TEST_F(MainWindowFiles, SaveConfigurationWritesTheDevicesByTheModesPattern)
{
    dialogAnswers = {write("devices.cfg", serialConfiguration)};
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    ASSERT_TRUE(f.window->m_serialConfigLoaded);

    // OFF keeps the dialog's pattern and filter of the start: both kinds.
    const std::string saved = (f.folder.path() / "saved.cfg").string();
    dialogAnswers = {saved};
    requests.clear();
    f.window->ActionFileSaveConfigurationExecute();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, "Save Configuration File");
    EXPECT_EQ(requests[0].fileName, "*.cfg; *.ip");
    EXPECT_EQ(requests[0].defaultExtension, "cfg");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(f.window->m_configSaved);
    EXPECT_EQ(f.window->m_configName, "saved.cfg");
    EXPECT_TRUE(f.boxes.shown.empty());

    // TPR proposes *.cfg, and OFF afterwards keeps that.
    enterTpr();
    requests.clear();
    f.window->ActionFileSaveConfigurationExecute();
    f.window->m_actions[CM::actF7]->trigger();
    f.window->ActionFileSaveConfigurationExecute();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].fileName, "*.cfg");
    EXPECT_EQ(requests[0].filter, "Configuration Files (*.cfg)|*.cfg");
    EXPECT_EQ(requests[1].fileName, "*.cfg");

    // A file that cannot be written is not reported as saved.
    f.window->m_configSaved = false;
    dialogAnswers = {(f.folder.path() / "no" / "such" / "folder.cfg").string()};
    f.window->ActionFileSaveConfigurationExecute();
    EXPECT_FALSE(f.window->m_configSaved);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].icon, MessageBox::Icon::Error);
}

// A configuration changed since its last save is offered for saving when the program closes.
TEST_F(MainWindowFiles, ExitOffersToSaveAChangedConfiguration)
{
    dialogAnswers = {write("devices.cfg", serialConfiguration)};
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    f.window->m_configChanged = true;
    f.window->m_configSaved = false;
    BoxAnswerer boxes;

    // Cancel, and Yes with the save dialog cancelled, stay open; No closes without saving.
    boxes.answers = {QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No};
    EXPECT_FALSE(f.window->FormCloseQuery());
    requests.clear();
    EXPECT_FALSE(f.window->FormCloseQuery());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileName, "*.cfg");
    EXPECT_TRUE(f.window->FormCloseQuery());
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[0].text, "Save current configuration?");
    EXPECT_TRUE(f.boxes.shown.empty());

    // Yes with a file saves it and closes.
    const std::string saved = (f.folder.path() / "exit.cfg").string();
    boxes.answers = {QMessageBox::Yes};
    dialogAnswers = {saved};
    EXPECT_TRUE(f.window->FormCloseQuery());
    EXPECT_TRUE(fs::exists(saved));

    // Once saved the plain question comes back.
    f.boxes.answers = {false};
    EXPECT_FALSE(f.window->FormCloseQuery());
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, "Are you sure you want to exit?");
}

// ---------------------------------------------------------------------------------------------
// COBS site data

TEST_F(MainWindowFiles, SiteDataChainLoadsAllThreeFilesOrNothing)
{
    loadSampleSite();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].title, "Open Out Site Data File");
    EXPECT_EQ(requests[0].filter, "DataFiles (*.dat)|*.dat");
    EXPECT_EQ(requests[1].title, "Open Signal Device Data File");
    EXPECT_EQ(requests[2].title, "Open Message Device Data File");
    EXPECT_EQ(requests[2].fileName, "*.mss");
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text,
              "The matrix and message components of MS3 and MS4 \n\rtypes will be imported "
              "as two separate signs.\n\r\n\rDo you want to continue?");
    EXPECT_EQ(f.boxes.shown[0].icon, MessageBox::Icon::Warning);
    EXPECT_TRUE(f.window->m_cobsLoaded);
    EXPECT_EQ(f.window->m_configName, "Sample.dat Sample.sig Sample.mss");
    // The address dialog of LCC mode offers the loaded site.
    EXPECT_TRUE(f.transponders.cobsDataLoaded);
    EXPECT_GT(COBS::getInstance()->getLCCCount(), 0);
    EXPECT_TRUE(actionEnabled(CM::actCloseLccData));
    EXPECT_FALSE(f.window->FormCobsProgress->isVisible());
    EXPECT_TRUE(f.window->centralWidget()->isEnabled());

    // Loading again asks before it overwrites; No keeps everything.
    f.boxes.shown.clear();
    requests.clear();
    f.boxes.answers = {false};
    f.window->m_actions[CM::actOpenLccData]->trigger();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(f.boxes.shown[0].text,
              "Existing COBS data will be overwritten. \n\r\n\rDo you want to continue?");
    EXPECT_EQ(f.boxes.shown[0].icon, MessageBox::Icon::Warning);
    EXPECT_TRUE(f.window->m_cobsLoaded);

    // Yes closes the old data; a cancelled signal device file then leaves nothing loaded and the
    // site catalogue empty.
    f.boxes.answers = {true};
    dialogAnswers = {sample("Sample.dat")};
    f.window->m_actions[CM::actOpenLccData]->trigger();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_FALSE(f.window->m_cobsLoaded);
    EXPECT_FALSE(f.transponders.cobsDataLoaded);
    EXPECT_EQ(f.window->m_configName, "Not configured");
    EXPECT_EQ(COBS::getInstance()->getLCCCount(), 0);
    EXPECT_FALSE(actionEnabled(CM::actCloseLccData));

    // A wrong file: its box names it, and the site is closed.
    f.boxes.shown.clear();
    f.boxes.answers = {true};
    dialogAnswers = {write("broken.dat", "this is not site data\r\n")};
    f.window->m_actions[CM::actOpenLccData]->trigger();
    EXPECT_FALSE(f.window->m_cobsLoaded);
    ASSERT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown[1].text.find(
                  "COBS Data files failed to load.\r\n\r\nFile: broken.dat\r\nError Code: (003) "),
              0u);
    EXPECT_NE(f.boxes.shown[1].text.find(" at line "), std::string::npos);
}

// The load hands the window its messages at every progress step: meanwhile the progress window
// is modal and nothing of the main window can close or reload the site.
TEST_F(MainWindowFiles, NothingReachesTheSiteWhileItLoads)
{
    bool checked = false;
    bool modal = false;
    bool closed = false;
    std::vector<std::string> enabled;
    onDialog = [&](const TFormMain::FileDialogRequest &r) {
        if (r.title != "Open Out Site Data File")
            return;
        whenProgressShows(f.window, [&] {
            checked = true;
            modal = QApplication::activeModalWidget() == f.window->FormCobsProgress;
            saveToGallery(*f.window->FormCobsProgress, QStringLiteral("site-data-progress"));
            // A notification handled meanwhile refreshes the controls.
            f.window->UpdateControls();
            for (CM::Action a : {CM::actCloseLccData, CM::actOpenLccData, CM::actOpenConfiguration,
                                 CM::actCloseConfiguration, CM::actF2, CM::actF7, CM::actOpenLog})
                if (f.window->m_actions[a]->isEnabled())
                    enabled.push_back(std::to_string(a));
            // The engineer tries anyway.
            f.links.answers = {LinkChooser::TprSign};
            for (CM::Action a : {CM::actCloseLccData, CM::actOpenConfiguration, CM::actF2})
                f.window->m_actions[a]->trigger();
            QTest::keyClick(f.window, Qt::Key_F2);
            // Nor does the window close under the load, whatever the answer would be.
            f.boxes.answers = {true};
            closed = f.window->close();
        });
    };
    loadSampleSite();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(closed);
    EXPECT_EQ(f.boxes.shown.size(), 1u); // the question before the load only
    EXPECT_TRUE(modal);
    EXPECT_TRUE(enabled.empty()) << enabled.front();
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_TRUE(f.window->m_cobsLoaded);
    EXPECT_GT(COBS::getInstance()->getLCCCount(), 0);
    // Afterwards the window is live again.
    EXPECT_TRUE(actionEnabled(CM::actCloseLccData));
    EXPECT_TRUE(actionEnabled(CM::actF2));
}

TEST_F(MainWindowFiles, AbortingTheLoadClosesTheSiteWithoutABox)
{
    onDialog = [&](const TFormMain::FileDialogRequest &r) {
        if (r.title == "Open Out Site Data File")
            whenProgressShows(f.window, [&] { f.window->FormCobsProgress->ButtonAbort->click(); });
    };
    loadSampleSite();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(f.boxes.shown.size(), 1u); // the question before the load only
    EXPECT_FALSE(f.window->m_cobsLoaded);
    EXPECT_FALSE(f.window->FormCobsProgress->isVisible());
    EXPECT_EQ(COBS::getInstance()->getLCCCount(), 0);
    // A progress notice after the load does not bring the window back.
    f.window->OnCobsLoadProgress(50, 0);
    EXPECT_FALSE(f.window->FormCobsProgress->isVisible());
}

// The tester configuration and the site data live in one site model: emptying it for one clears
// what the window keeps of the other.
TEST_F(MainWindowFiles, ConfigurationAndSiteDataFlagsFollowTheSiteModel)
{
    const std::string cfg = write("devices.cfg", serialConfiguration);
    // A new site replaces the model: the loaded configuration is gone with it.
    dialogAnswers = {cfg};
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    ASSERT_TRUE(f.window->m_serialConfigLoaded);
    loadSampleSite();
    ASSERT_TRUE(f.window->m_cobsLoaded);
    EXPECT_FALSE(f.window->m_serialConfigLoaded);
    EXPECT_FALSE(actionEnabled(CM::actCloseConfiguration));

    // Closing the configuration closes the whole model, the site data with it.
    dialogAnswers = {cfg};
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    ASSERT_TRUE(f.window->m_serialConfigLoaded);
    ASSERT_TRUE(f.window->m_cobsLoaded);
    f.window->m_actions[CM::actCloseConfiguration]->trigger();
    EXPECT_EQ(COBS::getInstance()->getLCCCount(), 0);
    EXPECT_FALSE(f.window->m_cobsLoaded);
    EXPECT_FALSE(actionEnabled(CM::actCloseLccData));

    // And closing the site data closes the configuration.
    loadSampleSite();
    dialogAnswers = {cfg};
    f.window->m_actions[CM::actOpenConfiguration]->trigger();
    ASSERT_TRUE(f.window->m_serialConfigLoaded);
    f.window->m_tprAddresses = {1, 2, 3};
    f.window->m_tprAddress = 2;
    ASSERT_TRUE(f.transponders.cobsDataLoaded);
    f.window->m_actions[CM::actCloseLccData]->trigger();
    EXPECT_FALSE(f.window->m_cobsLoaded);
    EXPECT_FALSE(f.transponders.cobsDataLoaded);
    EXPECT_FALSE(f.window->m_serialConfigLoaded);
    EXPECT_FALSE(actionEnabled(CM::actCloseConfiguration));
    EXPECT_TRUE(f.window->m_tprAddresses.empty());
    EXPECT_EQ(f.window->m_tprAddress, 0);
    EXPECT_EQ(f.window->m_configName, "Not configured");
}

// ---------------------------------------------------------------------------------------------
// Menus, help files and Pellvane

TEST_F(MainWindowFiles, FileMenuReadsInItsOrder)
{
    QMenu *file = nullptr;
    for (QAction *a : f.window->menuBar()->actions())
        if (a->text() == QStringLiteral("&File"))
            file = a->menu();
    ASSERT_NE(file, nullptr);
    QStringList texts;
    for (QAction *a : file->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(),
              "Open COBS Data...|Open Configuration...|Open Script...|Open Log...|-|Close COBS Data...|"
              "Close Configuration|Close Script|Close Log|-|Save Configuration...|-|&Explorer|E&xit");
    EXPECT_EQ(f.window->m_actions[CM::actOpenLccData]->toolTip(), QStringLiteral("Open COBS Data files"));
    EXPECT_EQ(f.window->ActionUserManual->shortcut(), QKeySequence(Qt::Key_F1));
}

// The readme and the manual the build ships open through the opener: ReadMe from the Help menu, the
// manual by F1.
TEST_F(MainWindowFiles, TheShippedReadmeAndManualOpenFromTheHelpMenuAndF1)
{
    for (const char *name : {"Readme.txt", "Docs/Quarnel User Manual.pdf"}) {
        fs::create_directories((f.folder.path() / name).parent_path());
        ASSERT_TRUE(f.folder.install(fs::path(QUARNEL_BIN_DIR) / name, name)) << name;
    }
    EXPECT_EQ(readFile(f.folder.path() / "Docs/Quarnel User Manual.pdf").substr(0, 5), "%PDF-");
    EXPECT_NE(readFile(f.folder.path() / "Readme.txt").find("Quarnel"), std::string::npos);

    QMenu *help = nullptr;
    for (QAction *a : f.window->menuBar()->actions())
        if (a->text() == QStringLiteral("&Help"))
            help = a->menu();
    ASSERT_NE(help, nullptr);
    QAction *readMe = nullptr;
    for (QAction *a : help->actions())
        if (a->text() == QStringLiteral("ReadMe"))
            readMe = a;
    ASSERT_NE(readMe, nullptr);
    readMe->trigger();
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    QTest::keyClick(f.window, Qt::Key_F1);

    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_EQ(opened, (std::vector<std::string>{platform::programPath("Readme.txt"),
                                                platform::programPath("Docs/Quarnel User Manual.pdf")}));
}

// F1, Help > ReadMe and File > Explorer open the manual, the readme and the program's folder with
// the desktop's program for their type, from the applications' desktop entries: the default one
// named in mimeapps.list, or one whose entry only lists the type and that mimeapps.list does not
// remove from it. The file is opened once the program has started, given by its absolute path (an
// entry's working folder does not change what it names), and a program that later ends with an
// error brings no box; the program runs in a session of its own, with an empty standard input and
// none of our descriptors; a program that needs a terminal runs in the terminal emulator. No program
// for the type, a registered program that cannot be started (its program missing or not executable,
// its command line unreadable, its interpreter missing), one that needs a terminal where there is no
// terminal emulator, and a missing file bring the box at once: it is there when the key or the menu
// entry has been handled, whatever the machine's load. A box with an error code ends with it, the
// reason on the line before.
//
// Each case registers its own program, and the test waits until the desktop has seen it (GIO watches
// the folders), as it sees an application installed while the program runs.
TEST_F(MainWindowFiles, TheDesktopsProgramOpensTheHelpFilesOrABoxSaysWhyAtOnce)
{
    const PrivateDesktop &desktop = PrivateDesktop::instance();
    const std::string manual = write(std::string("Docs/") + TFormMain::userManualFile, "%PDF-1.4\n");
    const std::string readme = write("Readme.txt", "read me\r\n");
    const auto manualBox = [](const std::string &reason) {
        return std::string("Tester user manual not found or failed to open.\r\n\r\nFile: ") +
               TFormMain::userManualFile + "\r\n" + reason + (reason.empty() ? "" : "\r\n") +
               "Error Code: (005)";
    };
    const auto readmeBox = [](const std::string &reason) {
        return "Tester readme file not found or failed to load.\r\n\r\nFile: Readme.txt\r\n" + reason +
               (reason.empty() ? "" : "\r\n") + "Error Code: (004)";
    };
    const auto folderBox = [](const std::string &reason) {
        return "The program's folder cannot be shown.\r\n\r\nFolder: " + platform::programFolder() + "\r\n" +
               reason;
    };
    enum Press { F1, ReadMe, Explorer };
    enum Program {
        None,          // no program for the type
        Viewer,        // a program that takes the file, waits to be let go and ends with 1
        Uninterpreted, // a script whose interpreter is not there
        InTerminal,    // the viewer, in a terminal
        InEmulator,    // the viewer, in a terminal, with a terminal emulator on the path
        FileMissing,   // the viewer, and nothing at the path
        Missing,       // an entry whose program is not there
        NotExecutable, // an entry whose program may not be run
        Unreadable,    // an entry whose command line cannot be read
    };
    enum Registered {
        ByDefault,      // mimeapps.list names it the type's default
        ByTypeOnly,     // its entry lists the type
        RemovedFromType // its entry lists the type, and mimeapps.list removes it from the type
    };
    struct Case {
        Press press;
        Program program;
        Registered registered;
        // The reason on the box, empty for none; {name}, {path} and {entry} stand for the program's.
        std::string reason;
        // The program's folder is given relative to the current folder, and the entry starts its
        // program in a working folder of its own.
        bool relativeHome = false;
    };
    // A script that is there, whose interpreter is not: the box names which.
    const std::string notThere =
        "its interpreter /nonexistent/interpreter is not there (" + std::string(std::strerror(ENOENT)) + ").";
    const std::string noTerminal =
        " runs in a terminal, and no terminal emulator is installed (x-terminal-emulator, xterm or another).";
    const std::string cannotRun = " {name} ({path}, desktop entry {entry}) cannot be started: ";
    const std::string unreadable =
        " {name} cannot be started: the command line of its desktop entry {entry} cannot be read.";
    const Case cases[] = {
        {F1, None, ByDefault,
         "No PDF viewer is installed: no program is registered for the type application/pdf."},
        {ReadMe, None, ByDefault,
         "No text viewer is installed: no program is registered for the type text/plain."},
        {Explorer, None, ByDefault,
         "No file manager is installed: no program is registered for the type inode/directory."},
        {F1, Viewer, ByDefault, ""},
        {F1, Viewer, ByTypeOnly, ""},
        {ReadMe, Viewer, ByTypeOnly, ""},
        {Explorer, Viewer, ByDefault, ""},
        {F1, Viewer, ByDefault, "", true},
        {ReadMe, Viewer, ByTypeOnly, "", true},
        {Explorer, Viewer, ByDefault, "", true},
        {F1, Viewer, RemovedFromType,
         "No PDF viewer is installed: no program is registered for the type application/pdf."},
        {Explorer, Viewer, RemovedFromType,
         "No file manager is installed: no program is registered for the type inode/directory."},
        {F1, Uninterpreted, ByDefault, "The PDF viewer {name} ({path}) cannot be started: " + notThere},
        {ReadMe, Uninterpreted, ByTypeOnly, "The text viewer {name} ({path}) cannot be started: " + notThere},
        {Explorer, Uninterpreted, ByDefault,
         "The file manager {name} ({path}) cannot be started: " + notThere},
        {F1, Missing, ByDefault, "The PDF viewer" + cannotRun + "it is not there."},
        {ReadMe, Missing, ByTypeOnly, "The text viewer" + cannotRun + "it is not there."},
        {Explorer, NotExecutable, ByDefault,
         "The file manager" + cannotRun + "it is not executable (" + std::strerror(EACCES) + ")."},
        {F1, NotExecutable, ByTypeOnly,
         "The PDF viewer" + cannotRun + "it is not executable (" + std::strerror(EACCES) + ")."},
        {F1, Unreadable, ByDefault, "The PDF viewer" + unreadable},
        {ReadMe, Unreadable, ByTypeOnly, "The text viewer" + unreadable},
        {F1, InTerminal, ByDefault, "The PDF viewer {name}" + noTerminal},
        {ReadMe, InTerminal, ByTypeOnly, "The text viewer {name}" + noTerminal},
        {Explorer, InTerminal, ByDefault, "The file manager {name}" + noTerminal},
        {ReadMe, InEmulator, ByTypeOnly, ""},
        {F1, FileMissing, ByDefault, ""},
        {ReadMe, FileMissing, ByDefault, ""},
        {Explorer, FileMissing, ByDefault, "It does not exist."},
    };

    f.window->m_openDocument = realOpenDocument;
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    QAction *readMe = menuEntry(*f.window, "&Help", "ReadMe");
    QAction *explorer = menuEntry(*f.window, "&File", "&Explorer");
    ASSERT_TRUE(readMe && explorer);
    // No terminal emulator, nor anything else, on the path the programs are looked for on.
    const fs::path bin = f.folder.path() / "bin";
    fs::create_directories(bin);
    Environment environment;
    environment.set("PATH", bin.string());
    const fs::path programs = f.folder.path() / "programs";
    fs::create_directories(programs);
    // Our standard input a pipe, and a descriptor of ours open without close-on-exec: neither may
    // reach a program we start.
    const InheritableDescriptors ours(f.folder.path() / "ours");
    const pid_t ourSession = ::getsid(0);
    int number = 0;
    for (const Case &c : cases) {
        ++number;
        const std::string id = "quarnel-case" + std::to_string(number) + ".desktop";
        const std::string name = "Case " + std::to_string(number) + " Program";
        const fs::path program = programs / ("case" + std::to_string(number));
        const std::string type = c.press == F1       ? "application/pdf"
                                 : c.press == ReadMe ? "text/plain"
                                                     : "inode/directory";
        std::optional<Environment> relativeHome;
        if (c.relativeHome) {
            relativeHome.emplace();
            relativeHome->set("QUARNEL_HOME", fs::relative(f.folder.path(), fs::current_path()).string());
            ASSERT_TRUE(fs::path(platform::programFolder()).is_relative());
        }
        const std::string target =
            c.press == F1       ? platform::programPath(std::string("Docs/") + TFormMain::userManualFile)
            : c.press == ReadMe ? platform::programPath("Readme.txt")
                                : platform::programFolder();
        SCOPED_TRACE("case " + std::to_string(number) + ": " + type +
                     (c.reason.empty() ? "" : ": " + c.reason));

        // The case's program and its registration, in place of the last case's.
        desktop.clear();
        std::optional<NotingProgram> viewer;
        if (c.program == Uninterpreted) {
            write(program.lexically_relative(f.folder.path()).string(), "#!/nonexistent/interpreter\n");
            fs::permissions(program, fs::perms::owner_all);
        } else if (c.program != Missing) {
            viewer.emplace(program);
            if (c.program == NotExecutable)
                fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
        }
        if (c.program != None) {
            // Each press hands its program the file by another of the entry's field codes.
            const char *code = c.press == F1 ? "%f" : c.press == ReadMe ? "%F" : "%U";
            desktop.install(
                id, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=\"" + program.string() +
                        (c.program == Unreadable ? " " : "\" ") + code + "\nMimeType=" + type + ";\n" +
                        (c.program == InTerminal || c.program == InEmulator ? "Terminal=true\n" : "") +
                        (c.relativeHome ? "Path=" + programs.string() + "\n" : ""));
            if (c.registered == ByDefault)
                desktop.registerAs("[Default Applications]\n" + type + "=" + id + "\n");
            if (c.registered == RemovedFromType)
                desktop.registerAs("[Removed Associations]\n" + type + "=" + id + ";\n");
        }
        // The desktop's own default: this case's program, where it names one it can start.
        const bool startable = c.program != None && c.program != Missing && c.program != NotExecutable &&
                               c.program != Unreadable;
        const std::string expected = startable && c.registered == ByDefault ? id : "";
        ASSERT_TRUE(f.pumpUntil([&] { return PrivateDesktop::defaultFor(type) == expected; }))
            << "the desktop's default for " << type << " is '" << PrivateDesktop::defaultFor(type)
            << "', not '" << expected << "'";

        // Debian's terminal emulator: it notes its option and runs the program given after it.
        const fs::path emulator = bin / "x-terminal-emulator";
        const fs::path emulatorOption = programs / ("case" + std::to_string(number) + ".terminal");
        fs::remove(emulator);
        if (c.program == InEmulator) {
            write(emulator.lexically_relative(f.folder.path()).string(),
                  "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + emulatorOption.string() +
                      "'\nshift\nexec \"$@\"\n");
            fs::permissions(emulator, fs::perms::owner_all);
        }
        std::optional<Environment> folderGone;
        if (c.program == FileMissing) {
            if (c.press == Explorer) {
                folderGone.emplace();
                folderGone->set("QUARNEL_HOME", (f.folder.path() / "gone").string());
            } else {
                fs::remove(target);
            }
        }
        f.boxes.shown.clear();
        switch (c.press) {
        case F1:
            // F1 is the window's short cut: the window has the keyboard again after a box.
            ASSERT_TRUE(f.pumpUntil([&] {
                if (QApplication::activeWindow() != f.window)
                    f.window->activateWindow();
                return QApplication::activeWindow() == f.window;
            }));
            QTest::keyClick(f.window, Qt::Key_F1);
            break;
        case ReadMe:
            readMe->trigger();
            break;
        case Explorer:
            explorer->trigger();
            break;
        }

        const bool opens =
            (c.program == Viewer || c.program == InEmulator) && c.registered != RemovedFromType;
        if (!opens) {
            // The box is there as soon as the key or the entry has been handled.
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            std::string reason = c.reason;
            for (const auto &[field, value] :
                 {std::pair<std::string, std::string>{"{name}", name},
                  std::pair<std::string, std::string>{"{path}", program.string()},
                  std::pair<std::string, std::string>{"{entry}", (desktop.applications() / id).string()}})
                if (const auto at = reason.find(field); at != std::string::npos)
                    reason.replace(at, field.size(), value);
            EXPECT_EQ(f.boxes.shown[0].text, c.press == F1       ? manualBox(reason)
                                             : c.press == ReadMe ? readmeBox(reason)
                                                                 : folderBox(reason));
            EXPECT_EQ(f.boxes.shown[0].icon, MessageBox::Icon::Error);
            if (c.press == F1 && c.program == None)
                saveBoxToGallery(f.boxes.shown[0], "box-005-no-pdf-viewer");
            if (c.press == ReadMe && c.program == InTerminal)
                saveBoxToGallery(f.boxes.shown[0], "box-004-viewer-needs-a-terminal");
            if (c.press == F1 && c.program == Missing)
                saveBoxToGallery(f.boxes.shown[0], "box-005-pdf-viewer-not-there");
            if (c.program == FileMissing && c.press != Explorer)
                write(fs::path(target).lexically_relative(platform::programFolder()).string(), "back\n");
            // Nothing was started behind the box.
            EXPECT_FALSE(viewer && viewer->started());
            continue;
        }

        // Started, with the file by its path from the root: nothing to say, now or when it ends with
        // its error.
        EXPECT_TRUE(f.boxes.shown.empty());
        ASSERT_TRUE(f.pumpUntil([&] { return viewer->started(); }));
        const std::string absolute = fs::canonical(target).string();
        EXPECT_EQ(viewer->argument(), c.press == Explorer ? "file://" + absolute : absolute);
        const StartedProgram started(viewer->pid());
        EXPECT_FALSE(started.ended());
        // In a session of its own, with an empty standard input and none of our descriptors.
        EXPECT_NE(started.session(), ourSession);
        EXPECT_EQ(started.session(), viewer->pid());
        for (const auto &[fd, leadsTo] : started.descriptors()) {
            EXPECT_NE(leadsTo, ours.marker().string()) << "descriptor " << fd;
            if (fd == 0) {
                EXPECT_EQ(leadsTo, "/dev/null");
            }
        }
        if (c.program == InEmulator) {
            EXPECT_EQ(readFile(emulatorOption), "-e\n");
        }
        ASSERT_TRUE(f.pumpUntil([&] { return viewer->letGo(); }));
        ASSERT_TRUE(f.pumpUntil([&] { return started.ended(); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.boxes.shown.empty());
    }
}

// A port the user may not open: the first failure of the mode is a box with the device and the
// reason, the status bar keeps the notice, and it goes when the port opens or the mode is left.
TEST_F(MainWindowFiles, APortThatCannotBeOpenedShowsWhyUntilItOpensOrTheModeIsLeft)
{
    f.devices.addDevice({.address = 9});
    const std::string device = f.outstation->slavePath();
    ASSERT_EQ(::chmod(device.c_str(), 0), 0);
    {
        // The driver's thread starts without the right to override the device's mode.
        WithoutFileOverride noOverride;
        enterTpr();
    }
    ASSERT_TRUE(f.pumpUntil([&] { return !f.boxes.shown.empty(); }, patientWaitMs));
    const std::string link = f.outstation->linkPath();
    const std::string reason = platform::serialOpenErrorText(link, EACCES);
    const platform::SerialOpenFailure failure = platform::describeSerialOpenFailure(link, EACCES);
    EXPECT_EQ(reason, "Permission denied - " + failure.advice);
    // The test owns the pty it took the bits from.
    EXPECT_NE(failure.advice.find("chmod u+rw"), std::string::npos) << reason;
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text,
              "Serial port COM7 cannot be opened.\r\n\r\nDevice: " + link +
                  "\r\nReason: Permission denied\r\n\r\n" + failure.advice +
                  "\r\n\r\nChoose the port, or give its number a device path, in Configure > Serial.\r\nThe "
                  "port is tried again while the mode runs.");
    EXPECT_EQ(f.boxes.shown[0].icon, MessageBox::Icon::Error);
    EXPECT_EQ(f.window->statusBar()->currentMessage().toStdString(),
              "Serial port COM7 (" + link + ") cannot be opened: " + reason);
    {
        // The box as the program shows it.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quarnel"),
                        QString::fromLatin1(f.boxes.shown[0].text.c_str()), QMessageBox::Ok);
        box.show();
        QCoreApplication::processEvents();
        saveToGallery(box, QStringLiteral("serial-port-error-box"));
    }

    // A command meanwhile says that the port is not open.
    f.window->modes().basicManager().sendStatusRequest(9);
    ASSERT_TRUE(f.pumpUntil(
        [&] { return f.window->statusBar()->currentMessage().contains(QStringLiteral("is not open")); },
        patientWaitMs));

    // The user is given the device: the driver finds it by itself and says so once.
    ASSERT_EQ(::chmod(device.c_str(), 0620), 0);
    ASSERT_TRUE(f.pumpUntil(
        [&] {
            return f.window->statusBar()->currentMessage().toStdString() ==
                   "Serial port COM7 (" + link + ") is open";
        },
        patientWaitMs));
    EXPECT_EQ(f.boxes.shown.size(), 1u);
    f.devices.clearReceived();
    f.window->m_busy = true;
    f.window->modes().basicManager().sendStatusRequest(9);
    ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }, patientWaitMs));
    EXPECT_EQ(f.devices.countReceived(9, 0x22), 1u);

    // Gone again, then the mode is left: nothing of it stays.
    f.outstation->closePort();
    ASSERT_TRUE(f.pumpUntil(
        [&] { return f.window->statusBar()->currentMessage().contains(QStringLiteral("has gone")); },
        patientWaitMs));
    f.window->m_actions[CM::actF7]->trigger();
    ASSERT_EQ(f.window->mode(), modeOff);
    EXPECT_TRUE(f.window->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(f.boxes.shown.size(), 1u) << "a port that goes while in use is no box";
}

// A log file that cannot be written names the file and the reason.
TEST_F(MainWindowFiles, ALogThatCannotBeWrittenNamesTheFileAndWhy)
{
    f.window->Dispatch(WM_LOG_WRITE_FAILED, Logger::logFileKind, 0, 0);
    EXPECT_EQ(f.window->statusBar()->currentMessage(), QStringLiteral("The log file cannot be written"));
    // The logger keeps the reason of a real failure: a LOG folder that is a file.
    fs::remove_all(f.folder.path() / "LOG");
    write("LOG", "not a folder");
    Logger &logger = f.window->logger();
    logger.newLogFileName(modeOff);
    logger.logTransmitted(ltRS485, DeviceDescription{}, DataPacket(), DateTimestamp());
    ASSERT_TRUE(f.pumpUntil([&] { return f.window->statusBar()->currentMessage().size() > 30; }));
    EXPECT_EQ(f.window->statusBar()->currentMessage().toStdString(),
              "The log file cannot be written: " + logger.getWriteErrorText());
    EXPECT_NE(logger.getWriteErrorText().find(f.folder.path().string() + "/LOG/"), std::string::npos);
    EXPECT_NE(logger.getWriteErrorText().find("Not a directory"), std::string::npos);
}

// The notices of the status bar at the size the program opens with: a port named by a USB
// converter's by-id path that goes away. The notice keeps its meaning in sight (the path gives way
// in its middle), its tool tip gives it whole, and standard error has it whole.
TEST_F(MainWindowFiles, ANoticeLongerThanTheStatusBarIsReadWholeAndReachesStandardError)
{
    f.devices.addDevice({.address = 9});
    const fs::path byId = f.folder.path() / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    fs::create_directories(byId.parent_path());
    fs::create_symlink(f.outstation->linkPath(), byId);
    Configuration::getInstance()->setPortPath(MainWindowFixture::port, byId.string());
    // The size the program opens with on a desktop (the test's screen is smaller).
    f.window->resize(f.window->sizeHint());
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window));
    testing::internal::CaptureStderr();
    enterTpr();
    f.window->m_busy = true;
    f.window->modes().basicManager().sendStatusRequest(9);
    const bool answered = f.pumpUntil([&] { return !f.window->m_busy; });
    f.outstation->closePort();
    const bool told = f.pumpUntil(
        [&] { return f.window->statusBar()->currentMessage().contains(QStringLiteral("has gone")); });
    const std::string standardError = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(told) << f.window->statusBar()->currentMessage().toStdString() << "\n" << standardError;

    auto *bar = dynamic_cast<StatusBar *>(f.window->statusBar());
    ASSERT_NE(bar, nullptr);
    const QString whole = QString::fromStdString("Serial port COM7 (" + byId.string() +
                                                 ") has gone; it is opened again when it comes back");
    EXPECT_EQ(bar->currentMessage(), whole);
    ASSERT_GT(bar->fontMetrics().horizontalAdvance(whole), bar->messageArea().width())
        << "the notice fits the window as it opens";
    const QString shown = bar->shownMessage();
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->messageArea().width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Serial port COM7 (/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(") has gone; it is opened again when it comes back")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    const QPoint over = bar->messageArea().center();
    QHelpEvent hover(QEvent::ToolTip, over, bar->mapToGlobal(over));
    QApplication::sendEvent(bar, &hover);
    EXPECT_EQ(QToolTip::text(), whole);
    EXPECT_EQ(bar->shownMessage(), shown) << "the tool tip takes nothing of the bar";
    QToolTip::hideText();

    EXPECT_NE(standardError.find("quarnel: " + whole.toStdString() + "\n"), std::string::npos)
        << standardError;
    saveToGallery(*f.window, QStringLiteral("main-window-port-gone-notice"));
}

// A mode's log file is named in the status bar as soon as the mode names it, before its first
// entry makes the file; its tool tip is where it lies. Only a log that has no name reads "No Log
// selected".
TEST_F(MainWindowFiles, TheStatusBarNamesTheLogFileAsSoonAsItIsNamed)
{
    f.devices.addDevice({.address = 9});
    QLabel *panel = f.window->m_statusPanels[3];
    EXPECT_EQ(panel->text(), QStringLiteral("No Log selected"));
    EXPECT_EQ(panel->toolTip(), QString());
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    f.links.answers = {LinkChooser::TprSign};
    QTest::keyClick(f.window, Qt::Key_F2);
    ASSERT_EQ(f.window->mode(), modeTpr);
    const std::string name = f.window->m_logFileName;
    ASSERT_EQ(name.rfind("TPR_", 0), 0u) << name;
    const std::string path = platform::programPath("LOG") + "/" + name;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(panel->text().toStdString(), name);
    EXPECT_EQ(panel->toolTip().toStdString(), path);

    f.window->m_busy = true;
    f.window->modes().basicManager().sendStatusRequest(9);
    ASSERT_TRUE(f.pumpUntil([&] { return fs::is_regular_file(path) && !f.window->m_busy; }));
    EXPECT_EQ(panel->text().toStdString(), name);
    EXPECT_EQ(panel->toolTip().toStdString(), path);
}

// A LOG folder that cannot be made (a file stands in its place, which stops root too): the notice
// names the file and why and standard error hears it; the entries wait, and once the folder can be
// made they are written and the notice goes, as the port's does when the port opens.
TEST_F(MainWindowFiles, ALogThatCannotBeWrittenIsToldUntilWhatWaitedIsWritten)
{
    f.devices.addDevice({.address = 9});
    fs::remove_all(f.folder.path() / "LOG");
    write("LOG", "not a folder");
    f.window->logger().setRetryInterval(20);
    testing::internal::CaptureStderr();
    enterTpr();
    const std::string name = f.window->m_logFileName;
    f.window->m_busy = true;
    f.window->modes().basicManager().sendStatusRequest(9);
    const bool told = f.pumpUntil([&] {
        return !f.window->m_busy &&
               f.window->statusBar()->currentMessage().startsWith(QStringLiteral("The log"));
    });
    const std::string standardError = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(told);
    const std::string why =
        "Cannot open the log file " + platform::programPath("LOG") + "/" + name + ": Not a directory";
    EXPECT_EQ(f.window->statusBar()->currentMessage().toStdString(),
              "The log file cannot be written: " + why);
    EXPECT_NE(standardError.find("quarnel: the log file cannot be written: " + why + "\n"), std::string::npos)
        << standardError;
    EXPECT_GE(f.window->logger().getWaitingCount(), 2u) << "the request and its reply wait";
    EXPECT_EQ(f.window->m_statusPanels[3]->text().toStdString(), name) << "named, though not yet made";

    ASSERT_TRUE(fs::remove(f.folder.path() / "LOG"));
    ASSERT_TRUE(f.pumpUntil([&] { return f.window->statusBar()->currentMessage().isEmpty(); }));
    EXPECT_EQ(f.window->logger().getWaitingCount(), 0u);
    EXPECT_FALSE(readFile(f.folder.path() / "LOG" / name).empty());
    EXPECT_EQ(f.window->m_statusPanels[3]->text().toStdString(), name);
}

TEST_F(MainWindowFiles, HelpFilesAndPellvaneGoThroughTheShell)
{
    // Nothing there: each says which file is missing.
    f.window->ActionReadMe->trigger();
    f.window->ActionUserManual->trigger();
    shellAnswer = false;
    f.window->ActionPellvane->trigger();
    ASSERT_EQ(f.boxes.shown.size(), 3u);
    EXPECT_EQ(f.boxes.shown[0].text,
              "Tester readme file not found or failed to load.\r\n\r\nFile: Readme.txt\r\nError Code: (004)");
    EXPECT_EQ(f.boxes.shown[1].text,
              std::string("Tester user manual not found or failed to open.\r\n\r\nFile: ") +
                  TFormMain::userManualFile + "\r\nError Code: (005)");
    EXPECT_EQ(
        f.boxes.shown[2].text,
        "Pellvane Executable file not found or failed to open.\r\n\r\nFile: pellvane\r\nError Code: (005)");
    for (const auto &box : f.boxes.shown)
        EXPECT_EQ(box.icon, MessageBox::Icon::Error);
    EXPECT_TRUE(opened.empty());

    // The files there: the shell opens them, Pellvane starts in the program's folder.
    f.boxes.shown.clear();
    shellAnswer = true;
    const std::string readme = write("Readme.txt", "read me\r\n");
    const std::string manual = write(std::string("Docs/") + TFormMain::userManualFile, "%PDF");
    f.window->ActionReadMe->trigger();
    f.window->ActionUserManual->trigger();
    f.window->ActionExplorer->trigger();
    f.window->ActionPellvane->trigger();
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_EQ(opened, (std::vector<std::string>{readme, manual, platform::programFolder()}));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, platform::programPath("FIFO/pellvane"));
    EXPECT_EQ(started[1].second, platform::programFolder());

    // The shell failing on a manual that is there is reported too, with the reason.
    shellAnswer = false;
    f.window->ActionUserManual->trigger();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text,
              std::string("Tester user manual not found or failed to open.\r\n\r\nFile: ") +
                  TFormMain::userManualFile + "\r\nnothing opened it\r\nError Code: (005)");
}

} // namespace
