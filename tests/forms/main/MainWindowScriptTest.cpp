// The main window's script files and runs against the outstation simulator, the package scripts of
// the diagnostic mode, the settings dialogs, the resets and the lamps.
#include "script/ScriptLogFiles.h"
#include "support/EmptyLinesScript.h"
#include "support/FileText.h"
#include "support/LinkSite.h"
#include "support/Patience.h"
#include "support/WithoutCapabilities.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/link/IpSlaveLookup.h"
#include "components/TBS4730LookUp.h"
#include "components/TEMSMimic.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Crc.h"
#include "core/events/EventListManager.h"
#include "core/events/EventLog.h"
#include "core/log/LogFolder.h"
#include "core/log/Logger.h"
#include "core/settings/Messages.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/StaticEMI.h"
#include "forms/main/TFormWarning.h"
#include "forms/script/TFormInput.h"
#include "forms/script/TFormScript.h"
#include "forms/script/TFormSelect.h"
#include "forms/settings/TFormSignConfig.h"
#include "forms/status/TFormStatus.h"
#include "forms/tools/TEventGrid.h"
#include "forms/tools/TFormEvent.h"
#include "modes/ModeMachine.h"
#include "platform/Trace.h"
#include "script/Processor.h"
#include "script/ScriptViewRules.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

using CM = ControlMatrix;
namespace fs = std::filesystem;

constexpr uint8_t scriptDevice = 10; // 012 in the scripts

// Answers each modal dialog that comes up with the next handler, in order.
class ModalAnswers {
public:
    explicit ModalAnswers(std::deque<std::function<void(QWidget *)>> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || m_answers.empty())
                return;
            m_last = modal;
            auto answer = std::move(m_answers.front());
            m_answers.pop_front();
            answer(modal);
            ++answered;
        });
        m_timer.start();
    }
    int answered = 0;

private:
    std::deque<std::function<void(QWidget *)>> m_answers;
    QWidget *m_last = nullptr;
    QTimer m_timer;
};

class MainWindowScript : public testing::Test {
protected:
    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
        f.devices.addDevice({.address = scriptDevice});
    }

    std::string writeFile(const std::string &relative, const std::string &text)
    {
        const fs::path path = f.folder.path() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    void press(CM::Action key, int link = LinkChooser::Cancelled)
    {
        f.links.answers = {link};
        f.window->m_actions[key]->trigger();
    }

    // File > Open Script, its file dialog answered with the path.
    void openScript(const std::string &path)
    {
        f.window->m_fileDialog = [this, path](const TFormMain::FileDialogRequest &request) {
            scriptDialogs.push_back(request);
            return path;
        };
        press(CM::actOpenScript);
    }

    // What RUN and STEP ask of the window when no run is under way.
    void startRun(bool step)
    {
        TFormMain &w = *f.window;
        if (!w.m_scriptRunning)
            w.StartScriptThread();
        w.m_autoRunActive = !step;
        w.m_stepPending = step;
        w.processor().startScript(step);
        w.UpdateScriptStatus();
        w.UpdateControls();
    }

    // A command button of script mode as the engineer presses it: A runs, B steps, C pauses, D halts.
    void command(int index)
    {
        ASSERT_TRUE(f.window->m_commandActions[index]->isEnabled()) << static_cast<char>('A' + index);
        f.window->m_commandActions[index]->trigger();
    }

    std::string statusPanel(int i) const
    {
        return f.window->FormScript->StatusPanels[i]->text().toStdString();
    }
    std::string statement() const
    {
        return f.window->FormScript->MemoCurrentStatement->toPlainText().toStdString();
    }
    std::vector<std::string> lines(QListWidget *list) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &b : f.boxes.shown)
            texts.push_back(b.text);
        return texts;
    }

    MainWindowFixture f;
    std::vector<TFormMain::FileDialogRequest> scriptDialogs;
};

bool anyContains(const std::vector<std::string> &texts, const std::string &part)
{
    for (const std::string &t : texts)
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

// A script opened from the File menu is stepped, run, answered, paused and halted in script mode:
// the viewer shows the next statement and the variables, the status line follows the run, and
// what the script sends reaches the simulator.
TEST_F(MainWindowScript, OpenStepRunPauseAndHaltAScriptAgainstTheSimulator)
{
    const std::string path = writeFile("Data/Script/walk.scr", "@A := 5\r\n"
                                                               "STATREQ 12o ?\r\n"
                                                               "@B := INPUTDEC(\"value\", 0, 100, 5, 30)\r\n"
                                                               "WAITMINS 1440");
    openScript(path);
    TFormMain &w = *f.window;
    ASSERT_TRUE(w.m_scriptReady) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
    EXPECT_TRUE(w.m_scriptOpen);
    // The script file dialog: any script file from the script folder.
    ASSERT_EQ(scriptDialogs.size(), 1u);
    EXPECT_EQ(scriptDialogs[0].title, "Open Script File");
    EXPECT_EQ(scriptDialogs[0].fileName, "*.scr");
    EXPECT_EQ(scriptDialogs[0].filter, "Script Files (*.scr)|*.scr|Acceptance Test Files (*.act)|*.act|"
                                       "Diagnostic Files (*.dst)|*.dst|Script Files (*.tsr)|*.tsr");
    EXPECT_EQ(fs::path(scriptDialogs[0].folder), f.folder.path() / "Data" / "Script");
    EXPECT_TRUE(f.files.captions.empty()) << "no package chooser for a script file";
    ASSERT_EQ(w.FormScript->scriptPageCount(), 1);
    EXPECT_EQ(w.FormScript->nodeCount(0), 4);
    EXPECT_NE(statement().find("@A := 5"), std::string::npos);
    EXPECT_EQ(statusPanel(1), "walk.scr");
    EXPECT_EQ(statusPanel(2), "Stopped");

    // The chosen script is taken into script mode without another question.
    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(w.mode(), modeScript);
    EXPECT_TRUE(f.files.captions.empty());
    w.ActionViewScriptViewerExecute();
    ASSERT_TRUE(w.FormScript->isVisible());
    EXPECT_TRUE(w.FormScript->SpeedButtonRun->isEnabled());
    EXPECT_TRUE(w.FormScript->SpeedButtonStep->isEnabled());
    EXPECT_FALSE(w.FormScript->SpeedButtonHalt->isEnabled());

    startRun(true);
    EXPECT_EQ(statusPanel(2), "Running (Stepping)");
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_stepPending; }));
    EXPECT_NE(statement().find("STATREQ 12o ?"), std::string::npos) << statement();
    EXPECT_TRUE(anyContains(lines(w.FormScript->ListBoxVariables), "@A: 5")) << "the variables are refilled";
    EXPECT_TRUE(w.FormScript->SpeedButtonHalt->isEnabled());
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 0u) << "one step, one statement";

    // The run asks for a number; the engineer types 42.
    ModalAnswers answers({[](QWidget *modal) {
        auto *input = dynamic_cast<TFormInput *>(modal);
        ASSERT_NE(input, nullptr);
        input->iIntegerOutputValue->setText(QStringLiteral("42"));
        input->ButtonOKClick();
    }});
    startRun(false);
    EXPECT_EQ(statusPanel(2), "Running (Auto)");
    ASSERT_TRUE(f.pumpUntil([&] { return w.processor().getVariable(1) == 42; }, patientWaitMs));
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 1u);
    EXPECT_FALSE(w.FormScript->SpeedButtonRun->isEnabled()) << "running on its own";

    w.m_scriptPaused = true;
    w.SetScriptPause(true);
    w.UpdateScriptStatus();
    EXPECT_EQ(statusPanel(2), "Running (Paused)");
    EXPECT_TRUE(w.processor().isPauseRequested());

    w.m_busy = true;
    w.StopScriptThread();
    w.m_scriptPaused = false;
    w.UpdateScriptStatus();
    EXPECT_EQ(statusPanel(2), "Stopped");
    EXPECT_FALSE(w.processor().isRunning());
    EXPECT_FALSE(w.m_busy);
    EXPECT_FALSE(w.m_scriptRunning);
    EXPECT_FALSE(w.TimerScriptTime.isActive());

    press(CM::actF7);
    EXPECT_EQ(w.mode(), modeOff);
    w.UpdateScriptStatus();
    EXPECT_EQ(statusPanel(2), "Stopped");
    EXPECT_EQ(statusPanel(3), "Elapsed Time: 00:00:00") << "outside the script modes";
}

// A run that ends by itself: the window stops its run, the viewer shows the script's message and
// goes back to the first line.
TEST_F(MainWindowScript, AScriptThatEndsReleasesTheWindowAndShowsItsMessages)
{
    openScript(writeFile("Data/Script/short.scr", "@A := 7\r\nSTATREQ 12o ?\r\nDISPLAY \"done @A\"\r\n"));
    press(CM::actF6, LinkChooser::TprSign);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.mode(), modeScript);
    w.m_busy = true;
    startRun(false);
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning; }, patientWaitMs));
    EXPECT_FALSE(w.m_busy);
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 1u);
    EXPECT_EQ(lines(w.FormScript->ListBoxMessages), std::vector<std::string>{"[Message] short.scr: done 7"});
    EXPECT_NE(statement().find("@A := 7"), std::string::npos) << statement();
    EXPECT_EQ(statusPanel(2), "Stopped");
    EXPECT_TRUE(w.m_commandActions[0]->isEnabled()) << "AUTO RUN SCRIPT again";
}

// The file questions: unsaved edits answered No keep everything; a script with a syntax error is
// open but not ready and its error is listed with its line counted from 1; Close Script forgets it.
TEST_F(MainWindowScript, OpenAndCloseScriptQuestionsAndSyntaxErrors)
{
    TFormMain &w = *f.window;
    w.FormScript->m_saved = false;
    f.boxes.answers = {false};
    openScript(writeFile("Data/Script/a.scr", "@A := 1\r\n"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"All the unsaved changes to the opened script will be "
                                                   "lost.\n\n Are you sure you want to continue?"});
    EXPECT_FALSE(w.m_scriptOpen);
    EXPECT_TRUE(scriptDialogs.empty());

    w.FormScript->m_saved = true;
    openScript(writeFile("Data/Script/bad.scr", "@A := 1\r\nGOTO nowhere_at_all\r\n"));
    EXPECT_TRUE(w.m_scriptOpen);
    EXPECT_FALSE(w.m_scriptReady);
    ASSERT_TRUE(f.pumpUntil([&] { return w.FormScript->ListBoxSyntaxErrors->count() > 0; }));
    EXPECT_TRUE(w.FormScript->isVisible()) << "the viewer shows the error";
    const auto errors = lines(w.FormScript->ListBoxSyntaxErrors);
    EXPECT_EQ(errors[0].rfind("[Syntax Exception] bad.scr: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(" at line 2"), std::string::npos) << errors[0];

    press(CM::actCloseScript);
    EXPECT_FALSE(w.m_scriptOpen);
    EXPECT_FALSE(w.m_scriptChosen);
    EXPECT_EQ(w.m_scriptFileName, "Script File");
    EXPECT_EQ(w.FormScript->scriptPageCount(), 0);
}

// Package scripts that cannot start: each shows its boxes, releases the window and runs nothing.
// A directory link below Data is not followed, neither into a loop nor out of the tree.
TEST_F(MainWindowScript, PackageScriptsThatCannotStartShowTheirBoxes)
{
    writeFile("Data/Diag/empty.scr", "; nothing to do\r\n");
    writeFile("Data/Diag/broken.scr", "GOTO nowhere_at_all\r\n");
    const fs::path outside = f.folder.path() / "Outside";
    writeFile("Outside/escaped.scr", "STATREQ 12o ?\r\n");
    fs::create_directory_symlink(f.folder.path() / "Data", f.folder.path() / "Data" / "Diag" / "loop");
    fs::create_directory_symlink(outside, f.folder.path() / "Data" / "linked");

    struct Row {
        const char *name;
        std::vector<std::string> boxes;
    };
    const Row rows[] = {
        {"missing.scr", {"Script file not found.\r\n\r\nScript: missing.scr\r\nError Code: (304)"}},
        {"escaped.scr", {"Script file not found.\r\n\r\nScript: escaped.scr\r\nError Code: (304)"}},
        {"EMPTY.scr",
         {"Script failed to execute.\r\n\r\nScript: EMPTY.scr\r\nError Code: (303) empty program"}},
        {"broken.scr", {"Script failed to load.\r\n\r\nScript: broken.scr\r\nError Code: (302)"}},
    };
    TFormMain &w = *f.window;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        f.boxes.shown.clear();
        w.m_busy = true;
        w.lockForCommand();
        EXPECT_FALSE(w.RunPackageFunction(r.name));
        EXPECT_EQ(boxTexts(), r.boxes);
        EXPECT_FALSE(w.m_busy);
        EXPECT_FALSE(w.m_scriptRunning);
        EXPECT_FALSE(w.processor().isRunning());
        EXPECT_TRUE(w.m_actions[CM::actF12]->isEnabled()) << "the window is released";
    }
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 0u);
}

// In diagnostic mode the button of a package function runs its script, found in a sub-folder of
// Data whatever the case of its name (the first in a depth-first walk by name), against the
// simulator, and releases the window when it ends.
TEST_F(MainWindowScript, APackageFunctionRunsItsScriptFromBelowData)
{
    writeFile("Data/Diag/Pkg1/Poll.SCR", "STATREQ 12o ?\r\n");
    writeFile("Data/Diag/Pkg2/poll.scr", "STATREQ 12o ?\r\nSTATREQ 12o ?\r\n");
    writeFile("Data/Diag/div.scr", "@A := 1\r\n@B := 1 / 0\r\n");
    f.files.result = FileChooser::Chosen;
    f.files.answer =
        writeFile("Data/Diag/Lookup.dpk", "[PackageInfo]\r\nPackageName=Lookup\r\n"
                                          "PackageDescription=Finds its scripts\r\n"
                                          "PackageFileName=Lookup.dpk\r\n"
                                          "[Function0]\r\nName=Poll\r\nScript=poll.scr\r\nType=UNI\r\n"
                                          "[Function1]\r\nName=Divide\r\nScript=div.scr\r\nType=UNI\r\n");
    press(CM::actF3);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.mode(), modeDiagnostic) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
    f.boxes.shown.clear();
    w.show();

    ASSERT_TRUE(w.m_commandButtons[0]->isEnabled());
    QTest::mouseClick(w.m_commandButtons[0], Qt::LeftButton);
    EXPECT_TRUE(w.m_scriptRunning);
    EXPECT_TRUE(w.m_autoRunActive);
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning; }, patientWaitMs));
    EXPECT_FALSE(w.m_busy);
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 1u);
    EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.shown[0].text;
    EXPECT_TRUE(w.FormScript->ListBoxMessages->count() == 0) << "package runs keep the viewer quiet";

    // A runtime error in a package script is a box with the line counted from 0.
    QTest::mouseClick(w.m_commandButtons[1], Qt::LeftButton);
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning && !f.boxes.shown.empty(); }, patientWaitMs));
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Script experienced a runtime error.\r\n\r\nScript file: "
                                       "div.scr\r\nLine Number: 1\r\nError Code: (125) division by "
                                       "zero"});
    EXPECT_FALSE(w.m_busy);
    press(CM::actF7);
}

// The shipped packages put their functions on the command buttons. With no device configured at
// the address on display they offer their functions for any sign type; a click runs the function's
// script, whose requests reach the outstation. Once the address shows an EMI, the packages' EMI
// functions take the buttons, and each of the test package's runs.
TEST_F(MainWindowScript, TheShippedPackagesPutTheirFunctionsOnTheButtons)
{
    TFormMain &w = *f.window;
    fs::create_directories(f.folder.path() / "Data");
    fs::copy(fs::path(QUARNEL_SOURCE_DIR) / "assets/files/Data/Script", f.folder.path() / "Data/Script",
             fs::copy_options::recursive);
    const std::string packages = std::string(QUARNEL_SOURCE_DIR) + "/assets/files/Data/";
    w.show();
    const auto shown = [&] {
        std::vector<std::string> captions;
        for (int i = 0; i < CM::commandCount; ++i)
            if (w.m_commandButtons[i]->isVisible() && w.m_commandLabels[i]->isVisible() &&
                w.m_commandButtons[i]->isEnabled())
                captions.push_back(w.m_commandLabels[i]->text().toStdString());
        return captions;
    };
    const auto pressAndWait = [&](int button) {
        QTest::mouseClick(w.m_commandButtons[button], Qt::LeftButton);
        EXPECT_TRUE(w.m_scriptRunning);
        ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning; }, patientWaitMs));
        EXPECT_FALSE(w.m_busy);
        EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.shown[0].text;
    };
    // A key on the main window, as the engineer presses it there.
    const auto key = [&](Qt::Key k) {
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, k);
    };
    const auto enter = [&](Qt::Key k, const std::string &package, int mode) {
        f.files.result = FileChooser::Chosen;
        f.files.answer = packages + package;
        key(k);
        ASSERT_EQ(w.mode(), mode) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
        w.FormWarning->hide();
    };

    enter(Qt::Key_F3, "Diag/Indicators.dpk", modeDiagnostic);
    EXPECT_EQ(f.files.captions.back(), "Select Diagnostics Package");
    EXPECT_EQ(shown(), std::vector<std::string>{"Device report"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    saveToGallery(w, QStringLiteral("main-window-diagnostic-package"));
    pressAndWait(0);
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 4u) << "DeviceReport.scr polls 012 four times";
    // The report defined an EMI at 012: with that address on display the EMI functions are offered.
    IntegerField *oct = w.iIntegerOutputOctAddress;
    const auto showAddress = [&](const QString &typed) {
        QTest::mouseClick(oct, Qt::LeftButton);
        oct->selectAll();
        QTest::keyClicks(oct, typed);
        QTest::keyClick(oct, Qt::Key_Return);
    };
    showAddress(QStringLiteral("012"));
    ASSERT_EQ(w.m_deviceAddress, scriptDevice);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Exercise drive codes", "Poll status", "Device report"}));
    saveToGallery(w, QStringLiteral("main-window-diagnostic-package-emi"));
    showAddress(QStringLiteral("001"));
    key(Qt::Key_F7);
    ASSERT_EQ(w.mode(), modeOff);

    enter(Qt::Key_F4, "Test/Acceptance.tpk", modeTest);
    EXPECT_EQ(f.files.captions.back(), "Select Test Package");
    EXPECT_EQ(shown(), std::vector<std::string>{"Any device report"});
    pressAndWait(0);
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 8u);

    showAddress(QStringLiteral("012"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"EMI acceptance", "Report"}));
    pressAndWait(0);
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 12u) << "EmiExercise.scr checks four drive codes";
    EXPECT_GE(f.devices.countReceived(scriptDevice, 0x24), 1u) << "and runs the indicator's test";
    pressAndWait(1);
    EXPECT_EQ(f.devices.countReceived(scriptDevice, 0x22), 16u);
    key(Qt::Key_F7);
    EXPECT_EQ(w.mode(), modeOff);
}

// The open script is read in again quietly after diagnostic mode; a later run in script mode still
// shows its runtime errors.
TEST_F(MainWindowScript, ARunAfterAQuietReloadShowsItsErrors)
{
    openScript(writeFile("Data/Script/div.scr", "@A := 1\r\n@B := 1 / 0\r\n"));
    TFormMain &w = *f.window;
    ASSERT_TRUE(w.m_scriptReady);
    f.files.result = FileChooser::Chosen;
    f.files.answer = std::string(QUARNEL_SOURCE_DIR) + "/assets/files/Data/Diag/Indicators.dpk";
    press(CM::actF3);
    ASSERT_EQ(w.mode(), modeDiagnostic);
    press(CM::actF7);
    ASSERT_TRUE(w.m_scriptReady);
    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(w.mode(), modeScript);

    startRun(false);
    ASSERT_TRUE(
        f.pumpUntil([&] { return !w.m_scriptRunning && w.FormScript->ListBoxRuntimeErrors->count() > 0; }));
    const auto errors = lines(w.FormScript->ListBoxRuntimeErrors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[Runtime Exception] div.scr: (125)", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(" at line 2"), std::string::npos) << errors[0];
    press(CM::actF7);
}

// F12 offers the five settings dialogs and remembers the page chosen last; Cancel in a settings
// dialog still refreshes the controls.
TEST_F(MainWindowScript, F12RemembersTheSettingsPage)
{
    TFormMain &w = *f.window;
    int preselected = -1;
    std::vector<std::string> items;
    std::string secondTitle;
    {
        ModalAnswers answers({
            [&](QWidget *modal) {
                auto *select = dynamic_cast<TFormSelect *>(modal);
                ASSERT_NE(select, nullptr);
                for (int i = 0; i < select->ComboBoxSelection->count(); ++i)
                    items.push_back(select->ComboBoxSelection->itemText(i).toStdString());
                select->ComboBoxSelection->setCurrentIndex(2);
                select->accept();
            },
            [&](QWidget *modal) {
                secondTitle = modal->windowTitle().toStdString();
                static_cast<QDialog *>(modal)->reject();
            },
        });
        press(CM::actF12);
        EXPECT_EQ(answers.answered, 2);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Serial", "Timing", "Broadcasts", "Sign", "Performance"}));
    EXPECT_EQ(w.FormSelect->windowTitle().toStdString(), "Select Configuration");
    EXPECT_EQ(w.m_settingsPage, 2);
    EXPECT_FALSE(secondTitle.empty());
    {
        ModalAnswers answers({[&](QWidget *modal) {
            auto *select = dynamic_cast<TFormSelect *>(modal);
            ASSERT_NE(select, nullptr);
            preselected = select->ComboBoxSelection->currentIndex();
            select->reject();
        }});
        press(CM::actF12);
    }
    EXPECT_EQ(preselected, 2);
    EXPECT_TRUE(w.m_actions[CM::actF12]->isEnabled());
}

// The resets ask first; No changes nothing. Reset Status Data keeps the site data in memory; Reset
// All and Reset Sign Configuration drop them and the configuration name.
TEST_F(MainWindowScript, ResetsAskFirstAndClearWhatTheySay)
{
    TFormMain &w = *f.window;
    // The serial side of the OFF panel: the resets put the device address back to 1.
    w.RadioButtonSerialConfig->click();
    COBS *site = COBS::getInstance();
    const auto setLoaded = [&] {
        site->addLCC(3, "LCC3");
        w.m_cobsLoaded = true;
        w.m_configName = "Configured by user";
        w.iIntegerOutputOctAddress->setValue(5);
        w.iIntegerOutputOctAddressChangeUser(5);
    };
    const auto trigger = [&](const char *caption, bool answer) {
        f.boxes.shown.clear();
        f.boxes.answers = {answer};
        ASSERT_NE(w.m_settingsActions.count(caption), 0u) << caption;
        w.m_settingsActions[caption]->trigger();
    };

    setLoaded();
    trigger("Reset All", false);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"This will reset all data.\n\n Are you sure you want to continue?"});
    EXPECT_TRUE(w.m_cobsLoaded);
    EXPECT_EQ(w.m_configName, "Configured by user");

    trigger("Reset Status Data", true);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "This will reset all status data.\n\nAre you sure you want to continue?"});
    EXPECT_FALSE(w.m_cobsLoaded);
    EXPECT_NE(site->getLCC(3), nullptr) << "the site data stay in memory";
    EXPECT_EQ(w.m_deviceAddress, 5);

    setLoaded();
    trigger("Reset All", true);
    EXPECT_FALSE(w.m_cobsLoaded);
    EXPECT_EQ(site->getLCC(3), nullptr);
    ASSERT_NE(site->getLCC(0), nullptr);
    EXPECT_NE(site->getLCC(0)->getTransponder(0), nullptr);
    EXPECT_EQ(w.m_configName, "Not configured");
    EXPECT_EQ(w.m_deviceAddress, 1);
    EXPECT_EQ(w.m_statusPanels[2]->text().toStdString(), "Not configured");

    setLoaded();
    trigger("Reset Sign Configuration", true);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"This will reset all sign configuration data.\n\nAre you sure "
                                       "you want to continue?"});
    EXPECT_FALSE(w.m_cobsLoaded);
    EXPECT_EQ(site->getLCC(3), nullptr);
    EXPECT_NE(site->getLCC(0), nullptr);
    EXPECT_EQ(w.m_configName, "Not configured");

    trigger("Reset Statistics", false);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"This will reset all statistics values.\n\nAre you sure you "
                                       "want to continue?"});
    trigger("Reset Event Viewer", false);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"This will clear all event history.\n\nAre you sure you want "
                                       "to continue?"});
}

// OK in the sign configuration on the IP side makes the device list again from the configured
// devices: a device made "Not Configured" leaves the list, and the device entered is on display.
TEST_F(MainWindowScript, TheSignDialogOnTheIpSideRebuildsTheDeviceList)
{
    TFormMain &w = *f.window;
    std::shared_ptr<Transponder> tpr = linksite::transponder();
    std::vector<std::unique_ptr<StaticEMI>> statics;
    std::vector<std::unique_ptr<DynamicEMI>> dynamics;
    for (const char *name : {"127.0.0.1:40011", "127.0.0.1:40012", "127.0.0.1:40013"}) {
        statics.push_back(std::make_unique<StaticEMI>(tpr.get(), "A1/0002", sfEMI, "EMI447", "SN7", name));
        dynamics.push_back(std::make_unique<DynamicEMI>(tpr.get(), name, false));
        tpr->addStaticSignByName(statics.back().get());
        tpr->addDynamicSignByName(dynamics.back().get());
        ASSERT_TRUE(w.AddIpStation(name));
    }
    w.ComboBoxIP->setCurrentIndex(0);
    ASSERT_EQ(w.m_ipStation, "127.0.0.1:40011");

    // The dialog made the device on display "Not Configured" and was left on the second one.
    tpr->removeStaticSignByName("127.0.0.1:40011");
    tpr->removeDynamicSignByName("127.0.0.1:40011");
    w.FormSignConfig->MaskEditIPandPort->setText(QStringLiteral("127.0.0.1:40012"));
    w.applySignConfigResult(true);

    std::vector<std::string> listed;
    for (int i = 0; i < w.ComboBoxIP->count(); ++i)
        listed.push_back(w.ComboBoxIP->itemText(i).toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"127.0.0.1:40012", "127.0.0.1:40013"}));
    EXPECT_EQ(w.m_ipStation, "127.0.0.1:40012");
    EXPECT_EQ(w.m_configName, "Configured by user");
    EXPECT_TRUE(w.m_configChanged);

    // Reset Status Data on the IP side puts the windows, the script viewer among them, on the
    // device on display again.
    w.RadioButtonIPConfig->setChecked(true);
    f.boxes.answers = {true};
    w.m_settingsActions["Reset Status Data"]->trigger();
    EXPECT_TRUE(w.FormScript->m_ipDevice);
    EXPECT_EQ(w.FormScript->m_deviceIp, "127.0.0.1:40012");
}

// The transmit lamp lights with each frame and goes out on its own after the last one.
TEST_F(MainWindowScript, TheLampsLightPerFrameAndGoOut)
{
    TFormMain &w = *f.window;
    w.Dispatch(WM_PACKET_SENT, 0, 0, 0);
    w.Dispatch(WM_PACKET_RECEIVED, 0, 0, 0);
    EXPECT_TRUE(w.m_txLamp->isLit());
    EXPECT_TRUE(w.m_rxLamp->isLit());
    EXPECT_TRUE(f.pumpUntil([&] { return !w.m_txLamp->isLit() && !w.m_rxLamp->isLit(); }, patientWaitMs));
}

} // namespace

namespace {

// Leaving the mode during a run ends the window's run as well, so that the next run starts the
// interpreter's thread again.
TEST_F(MainWindowScript, LeavingTheModeEndsTheRunAndTheNextRunStartsAgain)
{
    openScript(writeFile("Data/Script/endless.scr", "LABEL poll\r\nSTATREQ 12o ?\r\nGOTO poll"));
    TFormMain &w = *f.window;
    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(w.mode(), modeScript);
    startRun(false);
    ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(scriptDevice, 0x22) >= 2; }, patientWaitMs));

    press(CM::actF7);
    EXPECT_FALSE(w.m_scriptRunning);
    EXPECT_FALSE(w.TimerScriptTime.isActive());
    EXPECT_FALSE(w.processor().isRunning());
    EXPECT_TRUE(w.m_scriptReady) << "the open script is read in again, quietly";

    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(w.mode(), modeScript);
    const std::size_t before = f.devices.countReceived(scriptDevice, 0x22);
    startRun(false);
    EXPECT_TRUE(w.processor().isRunning());
    EXPECT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(scriptDevice, 0x22) >= before + 2; },
                            patientWaitMs));
    w.StopScriptThread();
    press(CM::actF7);
}

} // namespace

namespace {

// The settings and the resets are for an idle window only: a run or a command's lock takes the
// Configure menu, its entries (and so their short cuts) and the resets away, and the end of the run
// or of the command gives them back.
TEST_F(MainWindowScript, SettingsAndResetsWaitForAnIdleWindow)
{
    TFormMain &w = *f.window;
    const auto configureMenu = [&] {
        for (QAction *menu : w.menuBar()->actions())
            if (menu->text() == QStringLiteral("&Configure"))
                return menu->isEnabled();
        ADD_FAILURE() << "no Configure menu";
        return false;
    };
    const auto available = [&] {
        return configureMenu() && w.m_settingsActions["Serial"]->isEnabled() &&
               w.m_settingsActions["Reset All"]->isEnabled() &&
               w.m_settingsActions["Reset Status Data"]->isEnabled();
    };
    ASSERT_TRUE(available());

    openScript(writeFile("Data/Script/endless.scr", "LABEL poll\r\nSTATREQ 12o ?\r\nGOTO poll"));
    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(w.mode(), modeScript);
    startRun(false);
    EXPECT_FALSE(configureMenu());
    EXPECT_FALSE(w.m_settingsActions["Serial"]->isEnabled());
    f.boxes.shown.clear();
    w.m_settingsActions["Reset All"]->trigger();
    EXPECT_TRUE(f.boxes.shown.empty()) << "no reset under a run";
    w.StopScriptThread();
    EXPECT_TRUE(available());
    press(CM::actF7);

    w.m_busy = true;
    w.lockForCommand();
    EXPECT_FALSE(configureMenu());
    w.releaseCommand();
    EXPECT_TRUE(available()) << "the end of a command gives the Configure menu back";
}

// An IP script's SETDEVICE keeps the device list in step with the script's table: a device it
// defines is listed, one it removes leaves the list, and the device on display stays unless it is
// the one removed.
TEST_F(MainWindowScript, IpDevicesDefinedAndRemovedByAScriptFollowTheDeviceList)
{
    // The run asks for a number between defining and removing, so the list is looked at while both
    // devices are defined however slowly the window takes the script's changes.
    openScript(writeFile("Data/Script/ipdev.scr", "TESTER IP\r\n"
                                                  "SETDEVICE \"127.0.0.1:40005\", \"EMI442\"\r\n"
                                                  "SETDEVICE \"127.0.0.1:40006\", \"EMI442\"\r\n"
                                                  "@A := INPUTDEC(\"go on\", 0, 100, 5, 30)\r\n"
                                                  "SETDEVICE \"127.0.0.1:40005\", \"AMS\"\r\n"));
    TFormMain &w = *f.window;
    ASSERT_TRUE(w.m_scriptReady) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
    press(CM::actF6, LinkChooser::IpSign);
    ASSERT_EQ(w.mode(), modeIpScript);
    int listedWhileBoth = -1;
    std::string shownWhileBoth;
    ModalAnswers answers({[&](QWidget *modal) {
        auto *input = dynamic_cast<TFormInput *>(modal);
        ASSERT_NE(input, nullptr);
        listedWhileBoth = w.ComboBoxIP->count();
        shownWhileBoth = w.m_ipStation;
        input->ButtonOKClick();
    }});
    startRun(false);
    ASSERT_TRUE(f.pumpUntil([&] {
        return !w.m_scriptRunning && w.ComboBoxIP->count() == 1 && w.m_ipStation == "127.0.0.1:40006";
    })) << (f.boxes.shown.empty() ? "" : f.boxes.shown.back().text);
    EXPECT_EQ(listedWhileBoth, 2);
    EXPECT_EQ(shownWhileBoth, "127.0.0.1:40005") << "the device on display stays";

    std::vector<std::string> listed;
    for (int i = 0; i < w.ComboBoxIP->count(); ++i)
        listed.push_back(w.ComboBoxIP->itemText(i).toStdString());
    EXPECT_EQ(listed, std::vector<std::string>{"127.0.0.1:40006"});
    EXPECT_EQ(w.m_ipStation, "127.0.0.1:40006");
    EXPECT_EQ(w.ComboBoxIP->currentText().toStdString(), "127.0.0.1:40006");
    EXPECT_EQ(w.ipStations().find("127.0.0.1:40005"), nullptr);
    EXPECT_TRUE(w.m_configChanged);
    EXPECT_EQ(w.m_configName, "Configured by script");
    press(CM::actF7);
}

} // namespace

namespace {

// The once-a-second refresh goes by the kind of the device on display: with no device at the
// address an EMI refreshes nothing, while an MS3 (and a device of no known kind) still refreshes the
// message grid.
TEST_F(MainWindowScript, TheStatusRefreshGoesByTheKindOfTheDeviceOnDisplay)
{
    TFormMain &w = *f.window;
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    if (!site->getLCC(0)->getTransponder(0))
        site->getLCC(0)->addTransponder(0, Transponder::unknownName);
    w.iIntegerOutputOctAddress->setValue(2);
    w.iIntegerOutputOctAddressChangeUser(2);
    StringGridModel &grid = w.FormStatus->grid("AdvStringGridMsg")->cells();
    struct Row {
        int kind;
        bool refreshed;
    };
    for (const Row &r : {Row{0, false}, Row{1, false}, Row{5, false}, Row{6, false}, Row{2, true},
                         Row{3, true}, Row{8, true}}) {
        SCOPED_TRACE(r.kind);
        grid.setCell(1, 1, QStringLiteral("untouched"));
        w.m_deviceKind = r.kind;
        w.TimerUpdateTableTimer();
        EXPECT_EQ(grid.cell(1, 1) != QStringLiteral("untouched"), r.refreshed);
    }
}

// The shipped sample scripts, each opened from the File menu and run with AUTO RUN SCRIPT in script
// mode, one after another as the engineer may run them, against the shipped configuration they name
// (Data/Conf/Sample.cfg, opened from the File menu) with a device answering at every address it
// configures. Each runs to its end without a run-time error and shows what it means to show; the
// indicator that DeviceReport defines at 012 still has the red lanterns that SignsAndLink tests, and
// the message sign at 013 shows SignsAndLink's message whole.
TEST_F(MainWindowScript, TheShippedSamplesRunOneAfterAnotherAgainstTheSampleConfiguration)
{
    TFormMain &w = *f.window;
    const fs::path shipped = fs::path(QUARNEL_SOURCE_DIR) / "assets/files/Data";
    fs::copy(shipped, f.folder.path() / "Data", fs::copy_options::recursive);
    // The character map the build draws, so that the sign's picture lights its letters.
    fs::copy_file(fs::path(QUARNEL_BIN_DIR) / "bs4730.fnt", f.folder.path() / "bs4730.fnt");
    w.BS4730LookUp->SetBS4730MapFile((f.folder.path() / "bs4730.fnt").string());
    w.BS4730LookUp->LoadBS4730MapFile();
    f.window->m_fileDialog = [this](const TFormMain::FileDialogRequest &) {
        return (f.folder.path() / "Data/Conf/Sample.cfg").string();
    };
    press(CM::actOpenConfiguration);
    ASSERT_TRUE(w.m_serialConfigLoaded) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
    const std::shared_ptr<Transponder> devices = COBS::getInstance()->getLCC(0)->getTransponder(0);
    for (int address = 1; address < 255; ++address)
        if (devices->getStaticSign(static_cast<uint8_t>(address)))
            f.devices.addDevice({.address = static_cast<uint8_t>(address)});
    press(CM::actF6, LinkChooser::TprSign);
    ASSERT_EQ(w.mode(), modeScript);
    // The message sign at 013 on display in the status window while the samples run.
    constexpr uint8_t messageSign = 11;
    w.iIntegerOutputOctAddress->setValue(messageSign);
    w.iIntegerOutputOctAddressChangeUser(messageSign);
    menuEntry(w, "&View", "Sign Status")->trigger();
    ASSERT_TRUE(w.FormStatus->isVisible());

    const std::string message = "HELLO\x03";
    const std::map<std::string, std::vector<std::string>> shows = {
        {"DeviceReport.scr", {"Device 012 polled 4 times"}},
        {"EmiExercise.scr",
         {"Device 012 (0Ah): 4 drive codes set", "Summary: 4 steps, 100 in binary",
          "EMI exercise finished at "}},
        {"SignsAndLink.scr",
         {"Device 012 answered with code 35; message CRC " +
          std::to_string(calculateCrc12(message.data(), static_cast<int>(message.size())))}},
        {"StatusPoll.scr", {"Status requested 10 times from device 013"}},
    };
    // Every script of the folder, so that a sample shipped later is run too; SignsAndLink after
    // DeviceReport.
    std::vector<std::string> scripts;
    for (const auto &entry : fs::directory_iterator(shipped / "Script"))
        if (entry.path().extension() == ".scr")
            scripts.push_back(entry.path().filename().string());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_EQ(scripts.size(), shows.size());
    for (const std::string &script : scripts) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(shows.count(script)) << "what the sample shows is not known here";
        openScript((f.folder.path() / "Data/Script" / script).string());
        ASSERT_TRUE(w.m_scriptReady) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
        w.FormScript->ListBoxMessages->clear();
        ASSERT_TRUE(w.m_commandActions[0]->isEnabled());
        w.m_commandActions[0]->trigger(); // AUTO RUN SCRIPT
        ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning; }, 4 * patientWaitMs));
        EXPECT_EQ(lines(w.FormScript->ListBoxRuntimeErrors), std::vector<std::string>{});
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        const std::vector<std::string> messages = lines(w.FormScript->ListBoxMessages);
        for (const std::string &text : shows.at(script))
            EXPECT_TRUE(anyContains(messages, text))
                << text << " not among " << testing::PrintToString(messages);
    }

    // The message sign at 013: the device heard the whole text, the window's model holds it, and the
    // status window shows it on the sign's picture.
    const std::vector<std::vector<uint8_t>> heard = f.devices.completedMultiMessages(messageSign);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(std::string(heard[0].begin(), heard[0].end()), message);
    const auto *live = dynamic_cast<const DynamicEMS *>(devices->getDynamicSign(messageSign));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->getMultiMessageText(), message);
    auto firstLine = [&] {
        std::string line;
        for (int i = 0; i < TDotMatrixText::maxCharsPerLine; ++i)
            line += static_cast<char>(w.FormStatus->EMSMimic->text().code(0, i));
        return line;
    };
    EXPECT_TRUE(f.pumpUntil([&] { return firstLine().find("HELLO") != std::string::npos; })) << firstLine();
    saveToGallery(*w.FormStatus, QStringLiteral("status-window-sample-message"));
    press(CM::actF7);
}

} // namespace

// In script mode the command buttons are the run controls: B steps one statement, A runs on, C
// pauses and resumes, D halts and goes back to the first line.
TEST_F(MainWindowScript, CommandButtonsStepRunPauseAndHaltTheScript)
{
    openScript(writeFile("Data/Script/keys.scr", "@A := 1\r\n@B := 2\r\nWAITMINS 1440\r\n"));
    press(CM::actF6, LinkChooser::TprSign);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.mode(), modeScript);

    command(1); // SINGLE STEP SCRIPT
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_stepPending; }));
    EXPECT_EQ(w.processor().getVariable(0), 1);
    EXPECT_EQ(w.processor().getVariable(1), 0) << "one step, one statement";

    command(0); // AUTO RUN SCRIPT
    ASSERT_TRUE(f.pumpUntil([&] { return w.processor().getVariable(1) == 2; }));
    EXPECT_TRUE(w.m_autoRunActive);
    EXPECT_TRUE(w.processor().isRunning());

    command(2); // PAUSE SCRIPT
    EXPECT_TRUE(w.m_scriptPaused);
    EXPECT_TRUE(w.processor().isPauseRequested());
    command(2); // UNPAUSE SCRIPT
    EXPECT_FALSE(w.processor().isPauseRequested());

    command(3); // HALT SCRIPT
    EXPECT_FALSE(w.processor().isRunning());
    EXPECT_FALSE(w.m_scriptRunning);
    EXPECT_FALSE(w.m_scriptPaused);
    EXPECT_NE(w.FormScript->MemoCurrentStatement->toPlainText().toStdString().find("@A := 1"),
              std::string::npos)
        << "back at the first line";
}

// HALT while a run sends and AUTO RUN at once, again and again: the halted run leaves nothing behind
// in the driver, so every frame of the next run reaches the line, and each of its lines goes on
// only once its own frame has gone (TX shows that frame). The script sends to DUT 012 for ever and
// to DUT 013 the frames numbered 1 to 5.
TEST_F(MainWindowScript, ARunStartedAtOnceAfterAHaltSendsEveryFrameOfItsOwn)
{
    constexpr uint8_t nextDevice = scriptDevice + 1;
    openScript(writeFile("Data/Script/halted.scr", "FASTSEQ 1\r\n"
                                                   "IF DUT = 11 THEN second\r\n"
                                                   "LABEL first\r\n"
                                                   "STATREQ DUT, 0, 85\r\n"
                                                   "GOTO first\r\n"
                                                   "LABEL second\r\n"
                                                   "@A := @A + 1\r\n"
                                                   "STATREQ DUT, 0, @A\r\n"
                                                   "IF TX[3] != @A THEN wrong\r\n"
                                                   "IF @A < 5 THEN second\r\n"
                                                   "GOTO done\r\n"
                                                   "LABEL wrong\r\n"
                                                   "@B := @A\r\n"
                                                   "LABEL done\r\n"));
    // A slow line: a frame takes about 90 ms to leave, long enough for the next run to start
    // while the halted run's last frame is still going out.
    Configuration::getInstance()->setBaudRate(600);
    press(CM::actF6, LinkChooser::TprSign);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.mode(), modeScript);
    // The data bytes of the frames to the next run's device since the given count of frames.
    auto numbersSince = [&](std::size_t before) {
        std::vector<int> numbers;
        const std::vector<OutstationSimulator::Frame> frames = f.devices.received();
        for (std::size_t i = before; i < frames.size(); ++i)
            if (frames[i].bytes.size() == 5 && frames[i].bytes[0] == nextDevice)
                numbers.push_back(frames[i].bytes[3]);
        return numbers;
    };

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        w.iIntegerOutputOctAddressChangeUser(scriptDevice);
        const std::size_t before = f.devices.receivedCount();
        command(0); // AUTO RUN SCRIPT
        ASSERT_TRUE(f.devices.waitForReceived(before + 3));
        command(3); // HALT SCRIPT, while it sends
        w.iIntegerOutputOctAddressChangeUser(nextDevice);
        command(0); // and at once AUTO RUN SCRIPT again
        ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning; }));
        EXPECT_EQ(w.processor().getVariable(1), 0)
            << "frame " << w.processor().getVariable(1) << " went on with the sent notice of another frame";
        f.pumpUntil([&] { return numbersSince(before).size() >= 5; });
        ASSERT_EQ(numbersSince(before), (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

// A script's log lines wait while the LOG folder cannot be written (a file stands where it should
// be, which stops root as well) and reach their file once it can be written again, with no further
// line; what still waits when the program is closed is counted in the closing box.
TEST_F(MainWindowScript, ScriptLogLinesWaitForTheirFileAndTheEndCountsWhatCouldNotBeWritten)
{
    openScript(writeFile("Data/Script/logged.scr", "LOG \"first\"\r\nLOG \"second\"\r\n"));
    press(CM::actF6, LinkChooser::TprSign);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.mode(), modeScript);
    const fs::path logFolder = LogFolder::path();
    const auto blockLogFolder = [&] {
        fs::remove_all(logFolder);
        std::ofstream(logFolder) << "a file where the LOG folder should be";
    };
    const auto run = [&] {
        command(0); // AUTO RUN SCRIPT
        ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning; }));
        EXPECT_FALSE(w.processor().hasRuntimeErrors());
    };
    w.processor().setLogRetryInterval(20);

    blockLogFolder();
    run();
    EXPECT_EQ(w.processor().getLogWaitingCount(), 2u);
    EXPECT_TRUE(f.pumpUntil(
        [&] { return w.statusBar()->currentMessage().startsWith("The log file cannot be written: "); }));

    fs::remove(logFolder);
    ASSERT_TRUE(f.pumpUntil([&] { return w.processor().getLogWaitingCount() == 0; }));
    std::vector<std::string> logs;
    for (const auto &item : fs::directory_iterator(logFolder))
        if (item.path().filename().string().rfind("TSR_", 0) == 0)
            logs.push_back(readFile(item.path()));
    EXPECT_EQ(logs, std::vector<std::string>{"first\r\nsecond\r\n"});

    blockLogFolder();
    run();
    EXPECT_EQ(w.processor().getLogWaitingCount(), 2u);
    const std::size_t waiting = w.processor().getLogWaitingCount() + w.logger().getWaitingCount();
    f.boxes.shown.clear();
    f.boxes.answers = {true};
    EXPECT_TRUE(w.FormCloseQuery());
    ASSERT_EQ(f.boxes.shown.size(), 2u) << (f.boxes.shown.empty() ? "" : f.boxes.shown[0].text);
    EXPECT_EQ(f.boxes.shown[1].text.rfind(
                  std::to_string(waiting) + " log entries could not be written and are lost.\r\n\r\n", 0),
              0u)
        << f.boxes.shown[1].text;
    EXPECT_EQ(w.processor().getLogWaitingCount(), 0u);
    fs::remove(logFolder);
}

// A script of one line of a megabyte, opened from the File menu: it is refused with (215) and the
// error its token gives, and the viewer lays out no more of the line, or of an error naming its
// token, than a window shows (laying out the whole line held the window for minutes).
TEST_F(MainWindowScript, AScriptOfOneHugeLineIsRefusedAndShownOnlyAsFarAsAWindowShowsALine)
{
    const std::string token(1'000'000, 'x');
    openScript(writeFile("Data/Script/huge.scr", "CLS " + token));
    TFormMain &w = *f.window;
    EXPECT_FALSE(w.m_scriptReady);
    EXPECT_EQ(w.processor().getLineText(0, 0).size(), token.size() + 4) << "the line itself is kept whole";
    ASSERT_TRUE(f.pumpUntil([&] { return w.FormScript->ListBoxSyntaxErrors->count() == 2; }));
    const std::string cut = std::string(scriptview::longestShownText - 4, 'x') + "...";
    ASSERT_EQ(w.FormScript->nodeCount(0), 1);
    EXPECT_EQ(w.FormScript->nodeText(0, 0).toStdString(), "   1: CLS " + cut);
    EXPECT_EQ(lines(w.FormScript->ListBoxSyntaxErrors),
              (std::vector<std::string>{
                  "[Syntax Exception] huge.scr: (215) statement too long (maximum 255 characters) at line 1",
                  "[Syntax Exception] huge.scr: (205) expected 'end of line' found '" +
                      std::string(scriptview::longestShownText - 36, 'x') + "... at line 1"}));
    EXPECT_TRUE(w.FormScript->isVisible());
    saveToGallery(*w.FormScript, QStringLiteral("script-viewer-huge-line"));
}

// Scripts of long runs of empty lines (CR only, LF only, CR LF, and mixed) opened from the File
// menu: the viewer has a node for every line, and the error of a line after the runs names that
// line as the engineer counts it, and is the line shown.
TEST_F(MainWindowScript, RunsOfEmptyLinesOpenWithEveryLineNumberedAndTheirErrorsAtTheirLines)
{
    TFormMain &w = *f.window;
    for (const EmptyLinesScript::Ends ends : EmptyLinesScript::allEnds) {
        SCOPED_TRACE(EmptyLinesScript::name(ends));
        EmptyLinesScript script(ends);
        script.code("REM head")
            .empty(100'000)
            .code("@A := 1")
            .empty(2 * 65'536 + 3)
            .code("WAITSECS")
            .empty(2);
        const int failing = script.lineOf("WAITSECS");
        openScript(writeFile("Data/Script/runs.scr", script.text()));
        EXPECT_FALSE(w.m_scriptReady);
        ASSERT_TRUE(f.pumpUntil([&] { return w.FormScript->ListBoxSyntaxErrors->count() == 1; }));
        EXPECT_EQ(
            lines(w.FormScript->ListBoxSyntaxErrors),
            std::vector<std::string>{"[Syntax Exception] runs.scr: (214) unexpected end of line at line " +
                                     std::to_string(failing + 1)});
        EXPECT_EQ(w.processor().getLineCount(0), script.lineCount());
        ASSERT_EQ(w.FormScript->nodeCount(0), script.lineCount());
        EXPECT_EQ(w.FormScript->nodeText(0, script.lineOf("@A := 1")).toStdString(),
                  std::to_string(script.lineOf("@A := 1") + 1) + ": @A := 1");
        EXPECT_EQ(w.FormScript->nodeText(0, failing).toStdString(),
                  std::to_string(failing + 1) + ": WAITSECS");
        EXPECT_EQ(w.FormScript->currentNode(0), failing);
    }
}

// A script is read in on the window's own thread: the window keeps handling its events while it
// reads, but nothing acts on the half-read script. OPEN SCRIPT and at once RUN in the viewer: the
// run starts once the whole script is in; a close asked for meanwhile is refused.
TEST_F(MainWindowScript, TheWindowAnswersWhileAScriptIsReadInAndActsOnItOnlyOnceItIsIn)
{
    openScript(writeFile("Data/Script/short.scr", "@A := 1\r\n"));
    press(CM::actF6, LinkChooser::TprSign);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.mode(), modeScript);
    w.show();
    w.ActionF11->trigger();
    ASSERT_TRUE(w.FormScript->isVisible());
    ASSERT_TRUE(w.FormScript->SpeedButtonRun->isEnabled());

    // Four times the characters after which the window is let handle its events.
    std::string text;
    int lineCount = 0;
    for (; text.size() < 4 * Processor::LoadWorkPerPump; ++lineCount)
        text += "REM line " + std::to_string(lineCount) + " of a long script\r\n";
    text += "@A := 7";
    ++lineCount;
    const std::string path = writeFile("Data/Script/long.scr", text);
    w.m_fileDialog = [path](const TFormMain::FileDialogRequest &) { return path; };

    // A look at the window whenever it handles its events (a zero timer); those that find the new
    // script's page holding only part of its lines come while it is read in.
    int partlyReadLooks = 0;
    bool ranPartlyRead = false;
    bool closedPartlyRead = true;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const int nodes = w.FormScript->nodeCount(0);
        if (nodes == 0 || nodes >= lineCount || !w.FormScript->nodeText(0, 0).startsWith("   1: REM line 0"))
            return;
        ranPartlyRead = ranPartlyRead || w.m_scriptRunning;
        if (++partlyReadLooks == 1)
            closedPartlyRead = w.close();
    });
    look.start();
    // Both are posted to the window.
    QTest::mouseClick(w.FormScript->SpeedButtonOpen, Qt::LeftButton);
    QTest::mouseClick(w.FormScript->SpeedButtonRun, Qt::LeftButton);
    ASSERT_TRUE(f.pumpUntil([&] {
        return ranPartlyRead ||
               (!w.m_scriptRunning && (w.processor().getVariable(0) == 7 || w.mode() != modeScript));
    }));
    look.stop();
    EXPECT_EQ(w.processor().getVariable(0), 7);
    EXPECT_GT(partlyReadLooks, 0) << "the window handled no event while it read the script";
    EXPECT_FALSE(ranPartlyRead) << "RUN waits for the whole script";
    EXPECT_FALSE(closedPartlyRead);
    EXPECT_EQ(w.mode(), modeScript);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.FormScript->nodeCount(0), lineCount);
    EXPECT_FALSE(w.processor().hasRuntimeErrors());
    EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.shown[0].text;
    press(CM::actF7);
}

// A script's LOGFILE whose own name holds "(1).LOG": once a line takes the file past the limit,
// the next line's file is the name cut where "(1).LOG" first appears, with "(2).LOG" after it.
TEST_F(MainWindowScript, ScriptLogRotationCutsTheNameAtItsFirstBracketedNumber)
{
    openScript(writeFile("Data/Script/rotated.scr", "LOGFILE \"A(1).LOG\"\r\nLOG \"crossing\"\r\n"
                                                    "LOG \"next\"\r\n"));
    press(CM::actF6, LinkChooser::TprSign);
    TFormMain &w = *f.window;
    ASSERT_EQ(w.mode(), modeScript);
    w.processor().setLocalClock([] { return fixedLocalTime(2014, 3, 5, 9, 7, 2, 0); });
    const fs::path logFolder = LogFolder::path();
    const fs::path named = logFolder / "A(1).LOG_2014_03_05_09_07_02(1).LOG";
    fs::create_directories(logFolder);
    // Four bytes short of the limit: "crossing" and its line end take it past.
    std::ofstream(named, std::ios::binary) << std::string(LogFolder::rotationSize - 4, 'x');

    command(0); // AUTO RUN SCRIPT
    ASSERT_TRUE(f.pumpUntil([&] { return !w.m_scriptRunning; }));
    EXPECT_FALSE(w.processor().hasRuntimeErrors());
    const std::string old = readFile(named);
    EXPECT_EQ(old.substr(old.size() - 10), "crossing\r\n");
    EXPECT_EQ(readFile(logFolder / "A(2).LOG"), "next\r\n");
    EXPECT_FALSE(fs::exists(logFolder / "A(1).LOG_2014_03_05_09_07_02(2).LOG"));
    fs::remove_all(logFolder);
}

// The event viewer follows the event store through the window's notifications: F10 shows the
// current mode's events, and Reset Event Viewer empties both the store and the viewer.
TEST_F(MainWindowScript, EventViewerShowsRecordedEventsAndIsResetWithThem)
{
    TFormMain &w = *f.window;
    auto event =
        std::make_shared<EventLog>(modeOff, "Lamp check", DateTimestamp(1, 2, 3, 0), EVENT_OK, "", -1);
    const uint64_t id = EventListManager::getInstance()->addEvent(modeOff, event);
    ASSERT_NE(id, EventListManager::invalidEventId);
    TEventGrid &grid = *w.FormEvent->GridOfMode(modeOff);
    ASSERT_TRUE(f.pumpUntil([&] { return w.FormEvent->GetNextFreeRow(modeOff) == 2; }));
    std::vector<std::string> row;
    for (int column = 0; column < grid.model().columnCount(); ++column)
        row.push_back(grid.model().index(0, column).data().toString().toStdString());
    EXPECT_TRUE(anyContains(row, "Lamp check"));

    QAction *f10 = nullptr;
    for (QAction *a : w.actions())
        if (a->shortcut() == QKeySequence(Qt::Key_F10))
            f10 = a;
    ASSERT_NE(f10, nullptr);
    f10->trigger();
    EXPECT_TRUE(w.FormEvent->isVisible());
    EXPECT_EQ(w.FormEvent->GetMode(), modeOff);

    f.boxes.answers = {true};
    w.ActionResetEventViewerExecute();
    EXPECT_EQ(EventListManager::getInstance()->getEventCount(modeOff), 0u);
    EXPECT_EQ(w.FormEvent->GetNextFreeRow(modeOff), 1);
    f10->trigger();
    EXPECT_FALSE(w.FormEvent->isVisible());
}

// An ordinary user may not raise priorities: the shipped settings ask for them on every serial
// mode entered (the window's and the driver's threads) and on every script run (the interpreter's
// thread, at another value). Standard error hears it once in the run.
TEST_F(MainWindowScript, PrioritiesThatCannotBeRaisedAreToldOncePerRun)
{
    openScript(writeFile("Data/Script/short.scr", "@A := 7\r\n"));
    platform::forgetWarnings();
    WithoutCapabilities ordinaryUser(1u << CAP_SYS_NICE);
    // The window's thread runs no higher than normal priority, as in a new run: an earlier test may
    // have raised it, and a suite started under nice runs it lower already (a priority it keeps,
    // since an ordinary user cannot come back up to normal).
    const id_t self = static_cast<id_t>(::gettid());
    errno = 0;
    const int startNice = ::getpriority(PRIO_PROCESS, self);
    ASSERT_EQ(errno, 0);
    if (startNice < 0) {
        ASSERT_EQ(::setpriority(PRIO_PROCESS, self, 0), 0);
    }
    TFormMain &w = *f.window;
    testing::internal::CaptureStderr();
    for (int entry = 0; entry < 2; ++entry) {
        press(CM::actF2, LinkChooser::TprSign);
        EXPECT_EQ(w.mode(), modeTpr);
        press(CM::actF7);
    }
    press(CM::actF6, LinkChooser::TprSign);
    EXPECT_EQ(w.mode(), modeScript);
    w.m_commandActions[0]->trigger(); // AUTO RUN SCRIPT
    const bool ended = f.pumpUntil([&] { return !w.m_scriptRunning; });
    press(CM::actF7);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_EQ(w.processor().getVariable(0), 7);

    std::size_t times = 0;
    for (std::size_t at = told.find("quarnel: priorities cannot be raised"); at != std::string::npos;
         at = told.find("quarnel: priorities cannot be raised", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << told;
    EXPECT_NE(
        told.find("Allow it with a \"nice\" limit in /etc/security/limits.conf, or lower the priorities "
                  "in Configure > Performance."),
        std::string::npos)
        << told;
}
