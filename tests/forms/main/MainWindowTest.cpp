#include "support/HalvernFrames.h"
#include "support/IpOutstation.h"
#include "support/Patience.h"
#include "support/SpecialFiles.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"
#include "support/qt/MessageBoxGallery.h"

#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/Replayer.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "components/TMS4FontLookUp.h"
#include "components/TPictogramLookup.h"
#include "configuration/Transponder.h"
#include "core/catalogue/Aspect.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/Logger.h"
#include "core/settings/Messages.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "devices/StaticMS3Normal.h"
#include "forms/common/QtFileChooser.h"
#include "forms/main/TFormWarning.h"
#include "forms/main/TSplashDialog.h"
#include "forms/script/TFormScript.h"
#include "forms/status/TFormStatus.h"
#include "forms/tools/TFormSelMode.h"
#include "modes/ModeMachine.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/Meter.h"
#include "widgets/Spinner.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

using CM = ControlMatrix;

std::vector<std::string> boxTexts(const ScriptedMessageBox &boxes)
{
    std::vector<std::string> texts;
    for (const auto &b : boxes.shown)
        texts.push_back(b.text);
    return texts;
}

bool mentions(const ScriptedMessageBox &boxes, const std::string &part)
{
    const auto texts = boxTexts(boxes);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string &t) { return t.find(part) != std::string::npos; });
}

// An EMI of the shipped catalogue, configured at an address of transponder 0 of LCC 0.
struct ConfiguredEmi {
    explicit ConfiguredEmi(uint8_t address)
    {
        auto transponder = linksite::transponder();
        description = std::make_unique<StaticEMI>(transponder.get(), address, "A1/0001", 0, "EMI447", "SN42");
        device = std::make_unique<DynamicEMI>(transponder.get(), address);
        transponder->addStaticSign(description.get());
        transponder->addDynamicSign(device.get());
    }
    std::unique_ptr<StaticEMI> description;
    std::unique_ptr<DynamicEMI> device;
};

// IP-configured devices, known by their address and port texts.
struct IpDevices {
    void addEmi(const std::string &name)
    {
        auto tpr = linksite::transponder();
        statics.push_back(std::make_unique<StaticEMI>(tpr.get(), "A1/0002", sfEMI, "EMI447", "SN7", name));
        dynamics.push_back(std::make_unique<DynamicEMI>(tpr.get(), name, false));
        tpr->addStaticSignByName(statics.back().get());
        tpr->addDynamicSignByName(dynamics.back().get());
    }
    // An MS3 with its EMI part at a name of its own.
    void addMs3(const std::string &signName, const std::string &emiName)
    {
        auto tpr = linksite::transponder();
        auto ms3 = std::make_unique<StaticMS3Normal>(tpr.get(), "A1/0003", sfMS3, "MS3", "SN8", signName);
        ms3->setEmiName(emiName);
        tpr->addStaticSignByName(ms3.get());
        statics.push_back(std::move(ms3));
    }
    std::vector<std::unique_ptr<StaticSign>> statics;
    std::vector<std::unique_ptr<DynamicSign>> dynamics;
};

// The same EMI answering on the simulator's line, and the window in TPR mode.
std::unique_ptr<ConfiguredEmi> enterTprWithEmi(MainWindowFixture &f, uint8_t address)
{
    auto emi = std::make_unique<ConfiguredEmi>(address);
    OutstationSimulator::Device d;
    d.address = address;
    d.kind = OutstationSimulator::DeviceKind::emi;
    f.devices.addDevice(d);
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[ControlMatrix::actF2]->trigger();
    return emi;
}

TEST(MainWindowStartUp, MissingFilesGiveTheirBoxesAndStartUpGoesOnToReady)
{
    MainWindowFixture f(false);
    f.window->FormCreate();
    EXPECT_TRUE(mentions(
        f.boxes,
        "Tester CSV file not found or failed to load.\r\n\r\nFile: quarnel.csv\r\nError Code: (001)"));
    EXPECT_TRUE(
        mentions(f.boxes, "Tester BS4730 font file not found.\r\n\r\nFile: bs4730.fnt\r\nError Code: (002)"));
    EXPECT_EQ(f.window->SplashDialog->LabelStatus->text(), QStringLiteral("Ready"));
    EXPECT_EQ(f.window->SplashDialog->OvcMeterPercent->position(), 100);
    EXPECT_FALSE(f.window->SplashDialog->isVisible());
    EXPECT_TRUE(f.window->SplashDialog->VersionLabel->text().startsWith(QStringLiteral("VERSION ")));
    EXPECT_EQ(f.window->mode(), modeOff);
}

// A catalogue that is there but refused (a FIFO, a device, a file far too large) gives box (001)
// with the reason, on the line before the error code that ends it; a missing one the box alone.
TEST(MainWindowStartUp, ARefusedCatalogueSaysWhyBeforeItsErrorCode)
{
    const std::string head = "Tester CSV file not found or failed to load.\r\n\r\nFile: quarnel.csv\r\n";
    const std::string code = "Error Code: (001)";
    enum Kind { Missing, Fifo, Device, Huge };
    const std::pair<Kind, std::string> cases[] = {
        {Missing, head + code},
        {Fifo, head + "quarnel.csv: is not a regular file\r\n" + code},
        {Device, head + "quarnel.csv: is not a regular file\r\n" + code},
        {Huge, head + "quarnel.csv: is too large to be read (104857600 bytes, at most 10485760)\r\n" + code},
    };
    for (const auto &[kind, box] : cases) {
        SCOPED_TRACE(box);
        MainWindowFixture f(false);
        const std::filesystem::path catalogue = f.folder.path() / "quarnel.csv";
        std::optional<specialfiles::Fifo> fifo;
        if (kind == Fifo) {
            ASSERT_TRUE(fifo.emplace(catalogue).made());
        } else if (kind == Device) {
            std::filesystem::create_symlink("/dev/zero", catalogue);
        } else if (kind == Huge) {
            ASSERT_TRUE(specialfiles::makeHugeFile(catalogue));
        }
        f.window->FormCreate();
        const std::vector<std::string> texts = boxTexts(f.boxes);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), box), 1) << ::testing::PrintToString(texts);
        EXPECT_EQ(f.window->SplashDialog->LabelStatus->text(), QStringLiteral("Ready"));
        if (fifo) {
            EXPECT_TRUE(fifo->done()) << "start-up waited on the FIFO";
        }
        if (kind == Fifo && !f.boxes.shown.empty())
            saveBoxToGallery(f.boxes.shown[0], "box-001-catalogue-refused");
    }
}

// The program's window shows its splash before it makes its other windows; the start-up sequence
// then runs on it as ever and takes it down.
TEST(MainWindowStartUp, TheProgramsSplashIsUpWhileTheWindowIsMade)
{
    MainWindowFixture f;
    f.closeWindow();
    f.splashFirst = true;
    f.openWindow();
    EXPECT_TRUE(f.window->SplashDialog->isVisible());
    EXPECT_TRUE(f.window->SplashDialog->VersionLabel->text().startsWith(QStringLiteral("VERSION ")));
    EXPECT_EQ(f.window->SplashDialog->OvcMeterPercent->position(), 0);
    f.window->FormCreate();
    EXPECT_EQ(f.window->SplashDialog->LabelStatus->text(), QStringLiteral("Ready"));
    EXPECT_EQ(f.window->SplashDialog->OvcMeterPercent->position(), 100);
    EXPECT_FALSE(f.window->SplashDialog->isVisible());
}

// The program makes its windows while "Ready" stands on the splash, its own link question among
// them. Notifications that come while the splash runs find the windows made first (the lamp they
// light, the status bar they write); after the splash they are whole, the script viewer among them
// showing the interpreter's script, and F2 asks the question made in the pause.
TEST(MainWindowStartUp, WindowsMadeInTheReadyPauseTakeWhatCameBeforeThem)
{
    MainWindowFixture f;
    f.closeWindow();
    f.splashFirst = true;
    f.windowsInReadyPause = true;
    // The pauses handle the display's and the workers' events, as the program's do.
    f.sleepMs = [](int) { QCoreApplication::processEvents(); };
    ScriptedLinkChooser madeInPause;
    int made = 0;
    f.makeInReadyPause = [&](TFormMain::Services &services) {
        ++made;
        EXPECT_EQ(f.window->SplashDialog->LabelStatus->text(), QStringLiteral("Ready"));
        services.links = &madeInPause;
    };
    f.openWindow();
    TFormMain &w = *f.window;
    f.sink->post(WM_PACKET_SENT, 0, 0);
    f.sink->post(WM_LOG_WRITE_FAILED, Logger::logFileKind, 0);
    w.FormCreate();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(w.SplashDialog->LabelStatus->text(), QStringLiteral("Ready"));
    EXPECT_FALSE(w.SplashDialog->isVisible());
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QStringLiteral("The log file cannot be written")));
    w.m_actions[CM::actF2]->trigger();
    EXPECT_EQ(madeInPause.offers.size(), 1u);
    EXPECT_TRUE(f.links.offers.empty());
    EXPECT_EQ(w.mode(), modeOff);

    const std::filesystem::path script = f.folder.path() / "Data" / "Script" / "ready.scr";
    std::filesystem::create_directories(script.parent_path());
    std::ofstream(script, std::ios::binary) << "@A := 5\r\n@B := 6";
    w.m_fileDialog = [&](const TFormMain::FileDialogRequest &) { return script.string(); };
    w.m_actions[CM::actOpenScript]->trigger();
    ASSERT_EQ(w.FormScript->scriptPageCount(), 1);
    EXPECT_EQ(w.FormScript->nodeCount(0), 2);
}

// The status table's one-second refresh runs while the status window is up (and it is refreshed
// the moment it comes up); hidden, the timer waits.
TEST(MainWindowStartUp, TheStatusTableTimerRunsWhileTheStatusWindowIsUp)
{
    MainWindowFixture f;
    f.window->FormCreate();
    f.window->show();
    EXPECT_FALSE(f.window->TimerUpdateTable.isActive());
    f.window->ActionF9Execute();
    EXPECT_TRUE(f.window->FormStatus->isVisible());
    EXPECT_TRUE(f.window->TimerUpdateTable.isActive());
    f.window->FormStatus->hide();
    EXPECT_FALSE(f.window->TimerUpdateTable.isActive());
}

TEST(MainWindowStartUp, WithTheCatalogueOnlyTheCharacterMapIsMissing)
{
    MainWindowFixture f;
    f.window->FormCreate();
    EXPECT_FALSE(mentions(f.boxes, "(001)"));
    EXPECT_TRUE(mentions(f.boxes, "(002)"));
}

// The pictures the build draws, in the program folder of the test.
void installPictures(MainWindowFixture &f)
{
    const std::filesystem::path bin = QUARNEL_BIN_DIR;
    std::filesystem::copy(bin / "Aspects", f.folder.path() / "Aspects",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(bin / "MS4Font", f.folder.path() / "MS4Font",
                          std::filesystem::copy_options::recursive);
    for (const char *file : {"bs4730.fnt", "MS4Font.ini"})
        std::filesystem::copy_file(bin / file, f.folder.path() / file);
}

TEST(MainWindowStartUp, ThePicturesOfTheProgramFolderFillTheLookupsWithoutABox)
{
    MainWindowFixture f;
    installPictures(f);
    f.window->FormCreate();
    EXPECT_EQ(boxTexts(f.boxes), std::vector<std::string>{});
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    ASSERT_GT(catalogue->getAspectCount(), 3);
    EXPECT_EQ(f.window->AspectLookUp->size(), static_cast<size_t>(catalogue->getAspectCount()));
    EXPECT_GT(f.window->LPLookup->size(), 0u);
    EXPECT_GT(f.window->SPLookup->size(), 0u);
    EXPECT_FALSE(f.window->BS4730LookUp->GetBS4730MapFile().empty());
    EXPECT_NE(f.window->MS4FontLookUp360mm->GetMS4Font('A'), nullptr);
    EXPECT_EQ(f.window->SplashDialog->LabelStatus->text(), QStringLiteral("Ready"));
}

// Each resource that cannot be had gives its own box, and start-up goes on to Ready.
TEST(MainWindowStartUp, ABadPictureFileGivesItsBoxAndStartUpGoesOn)
{
    MainWindowFixture f;
    installPictures(f);
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    ConfigurationManager::getInstance()->load((f.folder.path() / "quarnel.csv").string());
    const std::string third = catalogue->getAspect(2)->getFileName();
    std::filesystem::remove(f.folder.path() / "Aspects" / third);
    // A large pictogram that is no picture, a character map and a font of the wrong kind.
    std::ofstream(f.folder.path() / "Aspects" / "Broken_large.bmp") << "not a bitmap";
    std::ofstream(f.folder.path() / "bs4730.fnt", std::ios::trunc) << "[HEADER]\nTYPE=OTHER\n";
    std::ofstream(f.folder.path() / "MS4Font.ini", std::ios::trunc) << "[HEADER]\nMS4FontSize=240\n";

    f.window->FormCreate();
    EXPECT_EQ(f.window->AspectLookUp->size(), 2u) << "the aspects after the first failure are not loaded";
    const auto texts = boxTexts(f.boxes);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find(third), std::string::npos);
    EXPECT_EQ(texts[1], "Invalid BS4730 File");
    EXPECT_NE(texts[2].find("Broken_large.bmp"), std::string::npos);
    EXPECT_EQ(texts[3], "Invalid MS4 Font File");
    EXPECT_GT(f.window->LPLookup->size(), 0u) << "the next pictogram files are still taken";
    EXPECT_EQ(f.window->SplashDialog->LabelStatus->text(), QStringLiteral("Ready"));
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
    }
    // Outlive the window: the site model and the driver threads may reach the devices to the end.
    std::unique_ptr<ConfiguredEmi> emi;
    IpDevices ip;
    MainWindowFixture f;
};

TEST_F(MainWindowTest, BasicModeIsEnteredAndLeftThroughOff)
{
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF2]->trigger();
    EXPECT_EQ(f.window->mode(), modeTpr);
    EXPECT_NE(f.window->modes().driver(), nullptr);
    EXPECT_TRUE(f.window->FormWarning->isVisible());
    EXPECT_TRUE(f.window->PanelSign->isVisibleTo(f.window));
    EXPECT_FALSE(f.window->PanelOff->isVisibleTo(f.window));
    EXPECT_TRUE(f.window->m_commandButtons[11]->isVisibleTo(f.window));
    EXPECT_FALSE(f.window->m_commandButtons[12]->isVisibleTo(f.window));
    EXPECT_FALSE(f.window->m_actions[CM::actF2]->isEnabled());
    // Without a site catalogue the LCC choice is not offered; the IP one is.
    ASSERT_EQ(f.links.offers.size(), 1u);
    EXPECT_FALSE(f.links.offers[0].lccAvailable);
    EXPECT_TRUE(f.links.offers[0].ipAvailable);

    f.window->m_actions[CM::actF7]->trigger();
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_NE(dynamic_cast<Replayer *>(f.window->modes().driver()), nullptr);
    EXPECT_TRUE(f.window->PanelOff->isVisibleTo(f.window));
    EXPECT_TRUE(f.window->RadioButtonSerialConfig->isChecked());
}

TEST_F(MainWindowTest, ACancelledLinkChoiceLeavesTheProgramInOff)
{
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF2]->trigger();
    f.window->m_actions[CM::actF5]->trigger(); // answered Cancelled
    EXPECT_EQ(f.window->mode(), modeOff);
    // F5 never offers the IP link.
    EXPECT_FALSE(f.links.offers.back().ipAvailable);
}

TEST_F(MainWindowTest, EntriesThatCannotRunSayWhyAndStayOff)
{
    struct Row {
        CM::Action key;
        int answer;
        const char *text;
    };
    for (const Row &r :
         {Row{CM::actF3, LinkChooser::Cancelled,
              "Diagnostic package(s) not found or could not be loaded.\r\n\r\nDiagnostic package: N/A\r\n"
              "Error Code: (306)"},
          Row{CM::actF4, LinkChooser::Cancelled,
              "Test package(s) not found or could not be loaded.\r\n\r\nTest package: N/A\r\nError Code: "
              "(305)"},
          Row{CM::actF5, LinkChooser::LccTpr, ModeMachine::noAdapterText}}) {
        f.boxes.shown.clear();
        f.links.answers = {r.answer};
        f.window->m_actions[r.key]->trigger();
        EXPECT_EQ(f.window->mode(), modeOff);
        EXPECT_EQ(boxTexts(f.boxes), std::vector<std::string>{r.text}) << r.key;
    }
    // A cancelled link choice for a script says nothing.
    f.boxes.shown.clear();
    f.window->m_actions[CM::actF6]->trigger();
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_TRUE(f.boxes.shown.empty());
    // LCC without site data asks for it first.
    f.links.answers = {LinkChooser::LccTpr};
    f.window->m_actions[CM::actF2]->trigger();
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_TRUE(mentions(f.boxes, "Please load COBS data files first!"));
}

// A command in TPR mode goes to the device on the pty and its end comes back through the Qt sink.
TEST_F(MainWindowTest, TprRequestTravelsToTheDeviceAndItsEndReachesTheWindow)
{
    emi = enterTprWithEmi(f, 9);
    f.window->iIntegerOutputOctAddressChangeUser(011);
    EXPECT_EQ(f.window->m_deviceAddress, 9);
    EXPECT_EQ(f.window->m_deviceKind, sfEMI);
    EXPECT_EQ(f.window->m_commandLabels[0]->text(), QStringLiteral("SET ASPECT"));
    EXPECT_TRUE(f.window->m_commandActions[0]->isEnabled());
    EXPECT_EQ(f.window->stDevType->text(), QStringLiteral("EMI447"));
    EXPECT_EQ(f.window->stAddr->text(), QStringLiteral("9 Dec"));

    f.window->m_busy = true;
    f.window->modes().basicManager().sendStatusRequest(9);
    ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }));
    EXPECT_EQ(f.devices.countReceived(9, 0x22), 1u);
    saveToGallery(*f.window, "main-window-tpr-emi");
}

// Leaving a mode mid-run: the run ends first, and what the old mode left queued does not reach
// the new one.
TEST_F(MainWindowTest, LeavingMidRunEndsTheRunAndDropsTheOldModesNotifications)
{
    emi = enterTprWithEmi(f, 9);
    f.window->modes().basicManager().startSetAllAspects(9, "EMI447");
    ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(9, 0x20) >= 1; }));
    // A mode key mid-run (F2 is off in the basic modes; F5 leaves too).
    EXPECT_FALSE(f.window->m_actions[CM::actF2]->isEnabled());
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF5]->trigger();
    EXPECT_EQ(f.window->mode(), modeMonitor5Byte);
    EXPECT_EQ(f.window->modes().basicManager().getState(), 0u);

    f.sink->post(WM_SEQUENCE_ENDED, 0, 0);
    f.window->LeaveMode();
    f.window->m_busy = true;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(f.window->m_busy) << "an earlier mode's end of sequence was taken by the new mode";
}

TEST_F(MainWindowTest, AddressFieldsWrapAndStayInStep)
{
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF2]->trigger();
    struct Row {
        const char *what;
        std::function<void()> act;
        int address;
    };
    auto *w = f.window.data();
    for (const Row &r :
         {Row{"type 376", [w] { w->iIntegerOutputOctAddressChangeUser(0376); }, 254},
          Row{"spin up past 254", [w] { w->OvcSpinnerOctAddress->upButton()->click(); }, 1},
          Row{"spin down past 1", [w] { w->OvcSpinnerHexAddress->downButton()->click(); }, 254},
          Row{"type 0", [w] { w->iIntegerOutputOctAddressChangeUser(0); }, 254},
          Row{"type 377", [w] { w->iIntegerOutputOctAddressChangeUser(0377); }, 1},
          Row{"arrow up", [w] { w->iIntegerOutputOctAddress->step(1); }, 2}}) {
        r.act();
        EXPECT_EQ(f.window->m_deviceAddress, r.address) << r.what;
        EXPECT_EQ(f.window->iIntegerOutputOctAddress->value(), r.address) << r.what;
        EXPECT_EQ(f.window->iIntegerOutputHexAddress->value(), r.address) << r.what;
    }
}

// An address typed into the field but not yet taken when the window goes is dropped with it.
TEST_F(MainWindowTest, AnAddressTypedAsTheWindowGoesIsDroppedWithIt)
{
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF2]->trigger();
    f.window->FormWarning->hide();
    f.window->show();
    QApplication::setActiveWindow(f.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    IntegerField *oct = f.window->iIntegerOutputOctAddress;
    QTest::mouseClick(oct, Qt::LeftButton);
    ASSERT_TRUE(oct->hasFocus());
    oct->selectAll();
    QTest::keyClicks(oct, QStringLiteral("012"));
    f.closeWindow();
    EXPECT_TRUE(f.window.isNull());
}

TEST_F(MainWindowTest, OnlyHandledMessagesAreDispatchedAndLampsLight)
{
    const auto handled = TFormMain::handledMessages();
    EXPECT_NE(std::find(handled.begin(), handled.end(), WM_SEQUENCE_ENDED), handled.end());
    // Numbers that nobody sends have no handler, and sending one does nothing.
    for (uint32_t unused : {WM_APP + 11, WM_APP + 13, WM_APP + 28, WM_APP + 34, WM_APP + 58, WM_APP + 59})
        EXPECT_EQ(std::find(handled.begin(), handled.end(), unused), handled.end());
    EXPECT_EQ(f.window->Dispatch(WM_APP + 500, 0, 0, 0), 0);

    std::thread worker([&] { Signaller::getInstance()->signalPacketSent(); });
    worker.join();
    ASSERT_TRUE(f.pumpUntil([&] { return f.window->m_txLamp->isLit(); }));
    // Lit for a moment after the last frame.
    EXPECT_TRUE(f.pumpUntil([&] { return !f.window->m_txLamp->isLit(); }, patientWaitMs));
}

TEST_F(MainWindowTest, TheIpListTakesConfiguredDevicesOnceAndRefusesTheMulticastAddress)
{
    EXPECT_FALSE(f.window->AddIpStation(Configuration::defaultMulticastAddress));
    EXPECT_TRUE(
        mentions(f.boxes, "Device IP Address should NOT be the same as the UDP Multicast IP address."));
    // Not a configured device: nothing to add.
    EXPECT_FALSE(f.window->AddIpStation("127.0.0.1:40009"));
    ip.addEmi("127.0.0.1:40001");
    EXPECT_TRUE(f.window->AddIpStation("127.0.0.1:40001"));
    EXPECT_TRUE(f.window->AddIpStation("127.0.0.1:40001"));
    EXPECT_EQ(f.window->ComboBoxIP->count(), 1);
    IpSecondaryStation *station = f.window->ipStations().find("127.0.0.1:40001");
    ASSERT_NE(station, nullptr);
    EXPECT_FALSE(station->isDual());
}

TEST_F(MainWindowTest, AnMs3WithItsOwnEmiNameGetsOneDualStationUnderBothNames)
{
    ip.addMs3("127.0.0.1:40010", "127.0.0.1:40011");
    EXPECT_TRUE(f.window->AddIpStation("127.0.0.1:40010"));
    EXPECT_EQ(f.window->ComboBoxIP->count(), 2);
    IpSecondaryStation *main = f.window->ipStations().find("127.0.0.1:40010");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isDual());
    EXPECT_EQ(f.window->ipStations().find("127.0.0.1:40011"), main);
    EXPECT_EQ(main->getSecondAddress(), "127.0.0.1:40011");

    // An EMI part at the multicast address is refused.
    ip.addMs3("127.0.0.1:40020", Configuration::defaultMulticastAddress);
    EXPECT_FALSE(f.window->AddIpStation("127.0.0.1:40020"));
    EXPECT_TRUE(
        mentions(f.boxes, "EMI part IP Address should NOT be the same as the UDP Multicast IP address."));
    EXPECT_EQ(f.window->ipStations().find("127.0.0.1:40020"), nullptr);
}

// In IP mode the device on display becomes an MS3 with an EMI part of its own: its station is
// replaced by a dual one, which the IP manager then works through; the old one is not reached again.
TEST_F(MainWindowTest, ReplacingTheStationOnDisplayRebindsTheIpManager)
{
    const std::string name = "127.0.0.1:40030";
    ip.addEmi(name);
    ASSERT_TRUE(f.window->AddIpStation(name));
    f.links.answers = {LinkChooser::IpSign};
    f.window->m_actions[CM::actF2]->trigger();
    f.window->FormWarning->hide();
    ASSERT_EQ(f.window->mode(), modeIp);
    ASSERT_EQ(f.window->m_ipStation, name);

    ip.addMs3(name, "127.0.0.1:40031");
    ASSERT_TRUE(f.window->AddIpStation(name));
    IpSecondaryStation *station = f.window->ipStations().find(name);
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(station->isDual());
    EXPECT_EQ(station->getListener(), &f.window->modes().ipManager());
    // Leaving unbinds the station of the mode: it must be the live one.
    f.window->m_actions[CM::actF7]->trigger();
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_EQ(station->getListener(), nullptr);
}

// Nothing of the window lies over its menu bar: a click on a menu title reaches the menu.
TEST_F(MainWindowTest, NothingCoversTheMenuBar)
{
    f.window->show();
    QMenuBar *bar = f.window->menuBar();
    for (QAction *menu : bar->actions()) {
        const QPoint centre = bar->mapTo(f.window.data(), bar->actionGeometry(menu).center());
        EXPECT_EQ(f.window->childAt(centre), bar) << menu->text().toStdString();
    }
}

// ABORT where no manager runs (OFF, the monitor between runs) finds nothing to end and is harmless.
TEST_F(MainWindowTest, AbortWithoutARunIsHarmless)
{
    f.window->ActionTExecute();
    EXPECT_EQ(f.window->mode(), modeOff);
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF5]->trigger();
    f.window->ActionTExecute();
    EXPECT_EQ(f.window->mode(), modeMonitor5Byte);
    EXPECT_EQ(f.window->modes().basicManager().getState(), 0u);
}

TEST_F(MainWindowTest, ClosingLeavesTheModeAndAsks)
{
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF2]->trigger();
    f.boxes.answers = {false};
    EXPECT_FALSE(f.window->FormCloseQuery());
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_TRUE(mentions(f.boxes, "Are you sure you want to exit?"));
    f.boxes.answers = {true};
    EXPECT_TRUE(f.window->FormCloseQuery());
}

// Real key presses and clicks, as QTest delivers them to the shown window.
TEST(WarningWindow, AClickOrAnyKeyClosesIt)
{
    qtTestApp();
    TFormWarning warning;
    const std::vector<std::function<void()>> closers = {
        [&] { QTest::keyClick(&warning, Qt::Key_Return); },
        [&] { QTest::keyClick(&warning, Qt::Key_Escape); },
        [&] { QTest::keyClick(&warning, Qt::Key_A); },
        [&] { QTest::keyClick(&warning, Qt::Key_F2); },
        [&] { QTest::keyClick(&warning, Qt::Key_Shift); }, // a modifier alone
        [&] { QTest::mouseClick(&warning, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
        [&] { QTest::mouseClick(&warning, Qt::RightButton, Qt::NoModifier, warning.rect().center()); },
        [&] {
            // A click on one of its labels reaches the window too.
            QLabel *label = warning.findChild<QLabel *>();
            ASSERT_NE(label, nullptr);
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
        },
    };
    for (std::size_t i = 0; i < closers.size(); ++i) {
        warning.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&warning));
        closers[i]();
        EXPECT_FALSE(warning.isVisible()) << "closer " << i;
    }
}

// Two copies of a package under one name: the entry picked is the file that loads.
TEST(FileChooser, CopiesOfAPackageUnderOneNameGiveTheFileChosen)
{
    qtTestApp();
    TempProgramFolder folder;
    for (const char *copy : {"first", "second"}) {
        std::filesystem::create_directories(folder.path() / copy);
        std::ofstream(folder.path() / copy / "Poll.sif")
            << "[PackageInfo]\nPackageName=Status poll\nPackageFileName=Poll.scr\n";
    }
    QStringList offered;
    QTimer::singleShot(0, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QInputDialog *>(window);
            if (!dialog || !dialog->isVisible())
                continue;
            offered = dialog->comboBoxItems();
            dialog->setTextValue(QStringLiteral("Status poll (second/Poll.scr)"));
            dialog->accept();
        }
    });
    QtFileChooser chooser;
    std::string file;
    ASSERT_EQ(chooser.chooseFile("Select Script", folder.path().string(), ".sif", file), FileChooser::Chosen);
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(std::filesystem::path(file), folder.path() / "second" / "Poll.scr");
}

TEST_F(MainWindowTest, Gallery)
{
    // The status bar lays its panels out again for their new texts before each picture.
    const auto shoot = [&](const char *name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveToGallery(*f.window, name);
    };
    f.window->show();
    shoot("main-window-off");
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF2]->trigger();
    f.window->FormWarning->hide();
    shoot("main-window-tpr");
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[CM::actF5]->trigger();
    shoot("main-window-monitor");
    f.links.answers = {LinkChooser::IpSign};
    ip.addEmi("127.0.0.1:40002");
    f.window->AddIpStation("127.0.0.1:40002");
    f.window->m_actions[CM::actF2]->trigger();
    f.window->FormWarning->hide();
    shoot("main-window-ip");
    f.window->m_actions[CM::actF7]->trigger();
    shoot("main-window-off-after-ip");

    TSplashDialog splash;
    splash.VersionLabel->setText(QStringLiteral("VERSION 4.03  (ISSUE: 3064)"));
    splash.LabelStatus->setText(QStringLiteral("Loading CSV Configuration..."));
    splash.OvcMeterPercent->setPosition(45);
    saveToGallery(splash, "splash");
    TFormWarning warning;
    saveToGallery(warning, "warning");
    TFormSelMode select;
    LinkChooser::Offer offer;
    offer.ipAvailable = true;
    offer.preselected = LinkChooser::TprSign;
    select.prepare(offer);
    saveToGallery(select, "select-link");
}

} // namespace

namespace {

// IP mode against the simulator's IP face on loopback: the station of the device on display
// connects, and the window shows it.
TEST(MainWindowIp, TheStationOnDisplayConnectsAndShowsIt)
{
    IpDevices ip;
    MainWindowFixture f;
    f.window->FormCreate();
    ASSERT_TRUE(f.folder.installHalvern());
    OutstationSimulator::Device emi;
    emi.address = 9;
    emi.kind = OutstationSimulator::DeviceKind::emi;
    f.devices.addDevice(emi);
    IpOutstation peer(f.devices, 9, HalvernFrames::builtLibrary());
    ASSERT_TRUE(peer.listen());
    const std::string station = peer.addressText();
    ip.addEmi(station);
    ASSERT_TRUE(f.window->AddIpStation(station));
    f.links.answers = {LinkChooser::IpSign};
    f.window->m_actions[CM::actF2]->trigger();
    ASSERT_EQ(f.window->mode(), modeIp);
    EXPECT_EQ(f.window->m_ipStation, station);
    ASSERT_TRUE(f.pumpUntil([&] { return f.window->stConnectivity->text() == QStringLiteral("CONNECTED"); }));
    EXPECT_TRUE(peer.waitForConnections(1));
    EXPECT_FALSE(f.window->m_actions[CM::actConnect]->isEnabled());

    // The IP manager works through the station on display, and its end reaches the window.
    f.window->m_busy = true;
    f.window->modes().ipManager().sendStatusRequest(station);
    ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }, patientWaitMs));
    EXPECT_FALSE(peer.received().empty());

    // Leaving disconnects and stops the stations.
    f.window->m_actions[CM::actF7]->trigger();
    EXPECT_EQ(f.window->mode(), modeOff);
    EXPECT_TRUE(f.window->ipLink());
    EXPECT_TRUE(f.window->RadioButtonIPConfig->isChecked());
    EXPECT_TRUE(f.pumpUntil([&] { return !peer.isConnected(); }));
}

} // namespace
