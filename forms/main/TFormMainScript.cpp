#include "forms/main/TFormMain.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "devices/StaticSign.h"
#include "forms/common/MessageBox.h"
#include "forms/script/TFormConfirm.h"
#include "forms/script/TFormInput.h"
#include "forms/script/TFormProgress.h"
#include "forms/script/TFormPrompt.h"
#include "forms/script/TFormScript.h"
#include "forms/script/TFormTerminal.h"
#include "forms/status/TFormStatistics.h"
#include "forms/status/TFormStatus.h"
#include "forms/tools/TFormResults.h"
#include "modes/ModeMachine.h"
#include "platform/ProgramFolder.h"
#include "script/Processor.h"
#include "script/ScriptFolder.h"
#include "script/ScriptViewRules.h"
#include "statistics/DynamicStatistics.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>

// Script files and script runs: the script file of the script modes, the interpreter's thread for
// each run, the package scripts of the diagnostic and test modes, and the interpreter's requests.

namespace {

using CM = ControlMatrix;

constexpr int scriptTimeMs = 500;
constexpr const char *scriptFolderName = "Data/Script";
constexpr const char *packageFolderName = "Data";
constexpr const char *scriptFileFilter = "Script Files (*.scr)|*.scr|Acceptance Test Files (*.act)|*.act|"
                                         "Diagnostic Files (*.dst)|*.dst|Script Files (*.tsr)|*.tsr";
constexpr const char *unsavedClose = "All the unsaved changes to the current script will be lost"
                                     ".\n\n Are you sure you want to continue?";

// The families a run's device on display is tried as, in this order.
constexpr int runFamilies[] = {sfEMI, sfEMS, sfVMS, sfMS3, sfMS4, sfEMI94xx};

bool isScriptMode(int mode)
{
    return mode == modeScript || mode == modeIpScript;
}

std::string withTwo(const char *format, const std::string &first, const std::string &second)
{
    std::string text = format;
    text.replace(text.find("%s"), 2, first);
    text.replace(text.find("%s"), 2, second);
    return text;
}

std::string fileNameOf(const std::string &path)
{
    return scriptview::fileNameOfPath(path);
}

} // namespace

void TFormMain::SetUpScripts()
{
    FormScript = new TFormScript(*m_services.boxes, this);
    FormScript->setWindowFlag(Qt::Window);
    FormScript->AddAlwaysOnTopItem();
    FormTerminal = new TFormTerminal(this);
    FormTerminal->setWindowFlag(Qt::Window);
    FormTerminal->AddAlwaysOnTopItem();
    FormInput = new TFormInput(*m_services.boxes, this);
    FormConfirm = new TFormConfirm(this);
    FormPrompt = new TFormPrompt(this);
    FormProgress = new TFormProgress(this);
    m_scriptFileName = scriptview::noFile;

    TimerScriptTime.setInterval(scriptTimeMs);
    connect(&TimerScriptTime, &QTimer::timeout, this, &TFormMain::TimerScriptTimeTimer);

    m_actions[CM::actOpenScript]->setStatusTip(QStringLiteral("Open Script file"));
    m_actions[CM::actCloseScript]->setStatusTip(QStringLiteral("Close Script file"));
    connect(m_actions[CM::actOpenScript], &QAction::triggered, this, &TFormMain::OpenScript1Click);
    connect(m_actions[CM::actCloseScript], &QAction::triggered, this, &TFormMain::CloseScript1Click);
}

// The interpreter is made with the comms objects, after the windows.
void TFormMain::HandProcessorToScriptWindows()
{
    FormScript->SetProcessor(m_processor.get());
    FormTerminal->SetProcessor(m_processor.get());
}

// ---------------------------------------------------------------------------------------------
// The script file

void TFormMain::OpenScript1Click()
{
    const auto chooseFile = [this] {
        FileDialogRequest request;
        request.title = "Open Script File";
        request.folder = startFolder(scriptFolderName);
        request.fileName = "*.scr";
        request.filter = scriptFileFilter;
        request.defaultExtension = "scr";
        const std::string file = m_fileDialog ? m_fileDialog(request) : std::string();
        if (file.empty())
            return false;
        m_scriptFileName = file;
        return true;
    };
    if (FormScript->m_saved) {
        // A script the viewer has just saved is the one opened; an UPDATE opens its editor's file
        // again; otherwise the engineer chooses.
        if (FormScript->m_savedPath != scriptview::noFile)
            m_scriptFileName = FormScript->m_savedPath;
        else if (FormScript->m_reloadRequested)
            m_scriptFileName = FormScript->m_scriptPath;
        else if (!chooseFile())
            return;
    } else {
        if (!m_services.boxes->confirm(unsavedScriptQuestion))
            return;
        if (FormScript->m_reloadRequested)
            m_scriptFileName = FormScript->m_scriptPath;
        else if (!chooseFile())
            return;
    }
    ActionFileOpenScriptExecute();
}

void TFormMain::ActionFileOpenScriptExecute()
{
    m_scriptChosen = true;
    m_processor->clearScripts();
    FormScript->ClearScripts();
    m_scriptOpen = true;
    m_quietReload = false;
    LoadScript(m_scriptFileName);
    // A file refused before it was read (not a regular file, far too large) is named with why.
    if (!m_scriptReady && !scriptOpenFailure().empty())
        showBox("Script could not be loaded: " + m_scriptFileName + scriptOpenFailure(),
                static_cast<int>(MessageBox::Icon::Error));
    FormScript->SetScriptPath(m_scriptFileName);
    FormScript->m_reloadRequested = false;
    QTabWidget *tabs = FormScript->PageControlScripts;
    if (tabs->currentIndex() >= 0 && tabs->tabText(tabs->currentIndex()) != scriptview::newScriptCaption)
        FormScript->SetScriptName(tabs->tabText(tabs->currentIndex()).toLatin1().toStdString());
    FormScript->SetEditorActive(false);
    FormScript->m_newScript = false;
    FormScript->SpeedButtonClose->setEnabled(true);
    FormScript->SpeedButtonEdit->setEnabled(true);
    UpdateScriptStatus();
    UpdateControls();
}

std::string TFormMain::scriptOpenFailure() const
{
    const std::string why = m_processor ? m_processor->getOpenError() : std::string();
    return why.empty() ? why : "\r\n\r\n" + why;
}

bool TFormMain::readScriptIn(const std::string &fileName)
{
    // A window being taken down handles nothing more.
    if (m_closing)
        return m_processor->openScript(fileName);
    m_readingScript = true;
    std::function<void()> outer = Signaller::setMessagePump(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    const bool opened = m_processor->openScript(fileName);
    Signaller::setMessagePump(std::move(outer));
    m_readingScript = false;
    queueHeldRelease();
    return opened;
}

void TFormMain::LoadScript(const std::string &fileName)
{
    bool ready = readScriptIn(fileName);
    if (ready) {
        int script = 0;
        int line = 0;
        ready = m_processor->findNextLine(0, script, line);
        if (ready)
            ShowScriptPosition(script, line);
    }
    m_scriptReady = ready;
    if (ready)
        m_ipScript = m_processor->isIpScript();
    FormScript->m_scriptLoaded = m_scriptReady;
}

void TFormMain::UnloadScript()
{
    m_processor->clearScripts();
    m_scriptReady = false;
    m_scriptFileName = scriptview::noFile;
}

void TFormMain::CloseScript1Click()
{
    if (!FormScript->m_saved && !m_services.boxes->confirm(unsavedClose))
        return;
    if (FormScript->PageControlScripts->count() > 0)
        FormScript->PageControlScripts->setCurrentIndex(0);
    ActionFileCloseScriptExecute();
}

void TFormMain::ActionFileCloseScriptExecute()
{
    UnloadScript();
    m_scriptOpen = false;
    m_ipScript = false;
    m_scriptChosen = false;
    FormScript->ClearScripts();
    UpdateScriptStatus();
    UpdateControls();
}

void TFormMain::ActionViewScriptViewerExecute()
{
    if (!m_scriptReady)
        return;
    FormScript->show();
    FormScript->raise();
    UpdateControls();
}

// ---------------------------------------------------------------------------------------------
// Runs

void TFormMain::StartScriptThread()
{
    // Only the re-reading after a mode was left is quiet: what a run reports is shown.
    m_quietReload = false;
    m_processor->reset();
    m_processor->setDut(iIntegerOutputOctAddress->value());
    if (isScriptMode(mode()))
        FormScript->ResetView();
    if (FormStatistics)
        FormStatistics->ResetStatistics();

    // The device on display, as the status window shows it during the run.
    const StaticSign *shown = nullptr;
    const DynamicSign *live = nullptr;
    m_deviceKind = sfNone;
    if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0))
        if (std::shared_ptr<Transponder> tpr = lcc->getTransponder(0)) {
            const std::string name = ComboBoxIP->currentText().toLatin1().toStdString();
            const auto address = static_cast<uint8_t>(iIntegerOutputOctAddress->value());
            const StaticSign *sign =
                mode() == modeIpScript ? tpr->getStaticSignByName(name) : tpr->getStaticSign(address);
            const DynamicSign *device =
                mode() == modeIpScript ? tpr->getDynamicSignByName(name) : tpr->getDynamicSign(address);
            for (int family : runFamilies)
                if (sign && device && sign->getSignFamily() == family) {
                    shown = sign;
                    live = device;
                    m_deviceKind = family;
                    break;
                }
        }
    if (FormStatus) {
        FormStatus->UpdateStaticData(shown);
        if (live)
            FormStatus->UpdateDynamicData(live);
    }
    DynamicStatistics::getInstance()->clear();

    TimerScriptTime.start();
    m_processor->start(Configuration::getInstance()->getScriptThreadPriority());
    m_scriptRunning = true;
}

void TFormMain::StopScriptThread(bool ended)
{
    if (!ended) {
        m_processor->stop(stopTimeoutMs);
        m_processor->closeIpConnections();
    }
    TimerScriptTime.stop();
    m_scriptRunning = false;
    m_busy = false;
    m_noStep = false;
    if (FormProgress->isVisible())
        FormProgress->close();
    if (FormPrompt->isVisible())
        FormPrompt->close();
    UpdateControls();
}

void TFormMain::SetScriptPause(bool pause)
{
    m_scriptPaused = pause;
    m_processor->setPauseRequest(pause);
}

void TFormMain::ShowScriptPosition(int script, int line)
{
    FormScript->ShowLine(script, line);
    FormScript->ShowStatement(script, line);
    FormScript->UpdateVariables();
}

void TFormMain::showNextScriptLine(int script, int line)
{
    if (m_processor->findNextLine(line, script, line))
        ShowScriptPosition(script, line);
}

std::string TFormMain::GetScriptElapsedText()
{
    // The viewer's rule gives the text with its label; the time alone is what follows it.
    const std::string text = scriptview::elapsedText(m_processor->getElapsedTime() / 1000);
    return text.substr(text.find(": ") + 2);
}

void TFormMain::UpdateScriptStatus()
{
    std::string state = scriptview::runStateText(false, false, false, false);
    std::string elapsed = scriptview::elapsedText(0);
    if (isScriptMode(mode())) {
        state = scriptview::runStateText(m_scriptRunning, m_scriptPaused, m_stepPending, m_autoRunActive);
        elapsed = scriptview::elapsedText(m_processor->getElapsedTime() / 1000);
    }
    FormScript->SetStatus(fileNameOf(m_scriptFileName), state, elapsed);
}

void TFormMain::TimerScriptTimeTimer()
{
    if (isScriptMode(mode()))
        UpdateScriptStatus();
}

// ---------------------------------------------------------------------------------------------
// Package scripts

bool TFormMain::FindFileInFolder(const std::string &folder, const std::string &name, std::string &path)
{
    // Directory links are not followed: a link back up the tree would be searched without end.
    return ScriptFolder::find(folder, name, path);
}

bool TFormMain::RunPackageScript(const std::string &name)
{
    std::string path;
    if (!FindFileInFolder(platform::programPath(packageFolderName), name, path)) {
        showBox(withTwo("Script file not found.\r\n\r\nScript: %s\r\nError Code: %s", name, "(304)"),
                static_cast<int>(MessageBox::Icon::Error));
        return false;
    }
    m_quietReload = false;
    const bool opened = m_processor->openScript(path);
    int script = 0;
    int line = 0;
    const bool executable = m_processor->findNextLine(0, script, line);
    if (opened && executable) {
        if (!m_scriptRunning)
            StartScriptThread();
        m_autoRunActive = true;
        m_stepPending = false;
        m_processor->startScript(false);
        return true;
    }
    const bool syntaxErrors = m_processor->hasSyntaxErrors();
    if (!opened)
        showBox(withTwo("Script failed to load.\r\n\r\nScript: %s\r\nError Code: %s", name,
                        syntaxErrors ? "(302)" : "(301)") +
                    scriptOpenFailure(),
                static_cast<int>(MessageBox::Icon::Error));
    if (!executable)
        showBox(withTwo("Script failed to execute.\r\n\r\nScript: %s\r\nError Code: %s", name,
                        syntaxErrors ? "(302) syntax error" : "(303) empty program"),
                static_cast<int>(MessageBox::Icon::Error));
    return false;
}

bool TFormMain::RunPackageFunction(const std::string &script)
{
    if (RunPackageScript(script))
        return true;
    EnableConfigurationMenu(true);
    EnableCommandButtons(true);
    EnableAddressControls(true);
    releaseCommand();
    return false;
}

// ---------------------------------------------------------------------------------------------
// The interpreter's notifications

void TFormMain::OnScriptFinished(intptr_t, intptr_t)
{
    if (m_scriptRunning) {
        StopScriptThread(true);
        if (isScriptMode(mode())) {
            m_actions[CM::actConnect]->setEnabled(false);
            if (!m_processor->hasRuntimeErrors())
                showNextScriptLine(0, 0);
            UpdateScriptStatus();
        }
    }
    UpdateControls();
}

void TFormMain::OnScriptStepped(intptr_t line, intptr_t)
{
    if (!isScriptMode(mode()))
        return;
    m_stepPending = false;
    showNextScriptLine(m_processor->getCurrentScript(), static_cast<int>(line));
    UpdateControls();
    UpdateScriptStatus();
}

void TFormMain::OnScriptBreakpoint(intptr_t, intptr_t line)
{
    if (!isScriptMode(mode()))
        return;
    m_stepPending = false;
    m_autoRunActive = false;
    showNextScriptLine(m_processor->getCurrentScript(), static_cast<int>(line));
    UpdateControls();
    UpdateScriptStatus();
}

void TFormMain::OnScriptSyntaxError(intptr_t error, intptr_t script)
{
    int line = 0;
    std::string text;
    if (!m_processor->getSyntaxError(static_cast<int>(error), line, text))
        return;
    // An error may name a token of an over-long line: it is shown as far as a window shows a line.
    text = scriptview::shownText(text);
    const std::string name = m_processor->getScriptName(static_cast<int>(script));
    const int m = mode();
    if ((isScriptMode(m) || m == modeOff) && !m_quietReload) {
        FormScript->AddSyntaxError(static_cast<int>(script), line,
                                   "[Syntax Exception] " + name + ": " + text + " at line " +
                                       std::to_string(line + 1));
        FormScript->show();
        UpdateScriptStatus();
    } else if (m == modeTerminal) {
        FormTerminal->AddDebugLine("[Syntax Exception] " + name + ": " + text);
    }
}

void TFormMain::OnScriptRuntimeError(intptr_t error, intptr_t script)
{
    int line = 0;
    std::string text;
    const bool known = m_processor->getRuntimeError(static_cast<int>(error), line, text);
    text = scriptview::shownText(text);
    const std::string name = m_processor->getScriptName(static_cast<int>(script));
    const int m = mode();
    if (m == modeDiagnostic || m == modeTest) {
        if (known)
            showBox("Script experienced a runtime error.\r\n\r\nScript file: " + name +
                        "\r\nLine Number: " + std::to_string(line) + "\r\nError Code: " + text,
                    static_cast<int>(MessageBox::Icon::Error));
        else
            showBox("Script experienced an unspecified runtime error.\r\n\r\nScript file: " + name +
                        "\r\nLine Number: " + std::to_string(line) + "\r\nError Code: (105)",
                    static_cast<int>(MessageBox::Icon::Error));
        return;
    }
    if (!known)
        return;
    if ((isScriptMode(m) || m == modeOff) && !m_quietReload) {
        FormScript->AddRuntimeError(static_cast<int>(script), line,
                                    "[Runtime Exception] " + name + ": " + text + " at line " +
                                        std::to_string(line + 1));
        FormScript->show();
        UpdateScriptStatus();
    } else if (m == modeTerminal) {
        FormTerminal->AddDebugLine("[Runtime Exception] " + name + ": " + text);
    }
}

void TFormMain::OnScriptDisplay(intptr_t message, intptr_t script)
{
    const std::string text = "[Message] " + m_processor->getScriptName(static_cast<int>(script)) + ": " +
                             m_processor->getDisplayMessage(static_cast<int>(message));
    if (isScriptMode(mode()))
        FormScript->AddMessage(text);
    else if (mode() == modeTerminal)
        FormTerminal->AddDebugLine(text);
}

// The sent requests hold the interpreter until the dialog is answered or times out.
void TFormMain::OnScriptInput(intptr_t, intptr_t)
{
    const Processor::DialogRegisters r = m_processor->getDialogRegisters();
    const int32_t answer =
        FormInput->AskNumber(r.radix, r.promptText, r.minimum, r.maximum, r.defaultValue, r.timeout);
    m_processor->setUserResponse(answer);
}

void TFormMain::OnScriptPrompt(intptr_t, intptr_t)
{
    const Processor::DialogRegisters r = m_processor->getDialogRegisters();
    FormPrompt->AskModal(r.promptText, r.timeout);
}

void TFormMain::OnScriptProgress(intptr_t percent, intptr_t)
{
    const Processor::DialogRegisters r = m_processor->getDialogRegisters();
    FormProgress->SetProgress(r.progressCaption, r.progressStatus, true, static_cast<int>(percent));
    if (!FormProgress->isVisible() && percent < 100)
        FormProgress->show();
}

void TFormMain::OnScriptNotice(intptr_t, intptr_t)
{
    const Processor::DialogRegisters r = m_processor->getDialogRegisters();
    FormPrompt->ShowNotice(r.promptText, r.timeout);
}

void TFormMain::OnScriptQuestion(intptr_t, intptr_t)
{
    const Processor::DialogRegisters r = m_processor->getDialogRegisters();
    m_processor->setUserResponse(FormConfirm->Ask(r.promptText, r.defaultValue, r.timeout));
}

void TFormMain::OnScriptConfirm(intptr_t, intptr_t)
{
    if (FormConfirm->isVisible()) {
        showBox(TFormConfirm::multipleDialogs, static_cast<int>(MessageBox::Icon::None));
        return;
    }
    OnScriptQuestion(0, 0);
}

void TFormMain::OnScriptInputField(intptr_t, intptr_t)
{
    const Processor::DialogRegisters r = m_processor->getDialogRegisters();
    int32_t answer = scriptview::answerCancelled;
    std::string text;
    if (FormInput->AskField(r.inputFieldName, r.inputFieldValue, r.promptText, r.timeout, answer, text))
        m_processor->setInputFieldValue(text);
    m_processor->setUserResponse(answer);
}

void TFormMain::OnScriptNoStep(intptr_t flag, intptr_t)
{
    if (!isScriptMode(mode()))
        return;
    m_noStep = flag != 0;
    UpdateControls();
}

void TFormMain::OnScriptShowLog(intptr_t, intptr_t)
{
    if (!FormResults)
        FormResults = new TFormResults(m_services.boxes, this);
    FormResults->LoadLogFile(m_processor->getRequestedLogFile());
    FormResults->show();
}

void TFormMain::OnScriptPrintLog(intptr_t, intptr_t)
{
    if (!FormResults)
        FormResults = new TFormResults(m_services.boxes, this);
    FormResults->PrintLogFile(m_processor->getRequestedLogFile());
}

void TFormMain::OnScriptClear(intptr_t, intptr_t)
{
    if (mode() == modeTerminal)
        FormTerminal->Clear();
}

void TFormMain::OnScriptExit(intptr_t, intptr_t)
{
    if (mode() == modeTerminal)
        FormTerminal->close();
}

void TFormMain::OnScriptLineLoaded(intptr_t script, intptr_t line)
{
    if (mode() == modeDiagnostic || mode() == modeTest || m_quietReload)
        return;
    FormScript->AddScriptLine(static_cast<int>(script), static_cast<int>(line));
}

void TFormMain::OnScriptOpenRequest(intptr_t, intptr_t)
{
    OpenScript1Click();
}

void TFormMain::OnScriptCloseRequest(intptr_t, intptr_t)
{
    CloseScript1Click();
}

void TFormMain::OnScriptNewRequest(intptr_t, intptr_t)
{
    QTabWidget *tabs = FormScript->PageControlScripts;
    FormScript->AddScriptTab(scriptview::newScriptCaption, tabs->currentIndex() + 1);
    tabs->setCurrentIndex(tabs->count() - 1);
    FormScript->SpeedButtonClose->setEnabled(true);
    FormScript->SpeedButtonSave->setEnabled(false);
    m_scriptChosen = true;
    m_scriptFileName = scriptview::noFile;
    FormScript->SetScriptPath(m_scriptFileName);
    FormScript->SetScriptName(m_scriptFileName);
    FormScript->m_newScript = true;
    UpdateScriptStatus();
    UpdateControls();
}

// The viewer's run buttons act only in the script modes; its HALT is ABORT elsewhere.
void TFormMain::OnScriptRunRequest(intptr_t, intptr_t)
{
    if (isScriptMode(mode()))
        ActionAExecute();
}

void TFormMain::OnScriptPauseRequest(intptr_t, intptr_t)
{
    if (isScriptMode(mode()))
        ActionCExecute();
}

void TFormMain::OnScriptStepRequest(intptr_t, intptr_t)
{
    if (isScriptMode(mode()))
        ActionBExecute();
}

void TFormMain::OnScriptHaltRequest(intptr_t, intptr_t)
{
    if (isScriptMode(mode()))
        ActionDExecute();
    else
        ActionTExecute();
}

void TFormMain::OnScriptResetRequest(intptr_t, intptr_t)
{
    if (isScriptMode(mode()))
        ActionEExecute();
}

void TFormMain::OnScriptViewerClosed(intptr_t, intptr_t)
{
    UpdateControls();
}

void TFormMain::FollowScriptViewer(const ControlMatrix::State &state)
{
    if (!FormScript)
        return;
    scriptview::RunState run;
    run.running = state.scriptRunning;
    run.autoRun = state.autoRunActive;
    run.stepping = state.stepPending;
    run.paused = state.scriptPaused;
    run.loaded = state.scriptReady;
    run.noStep = state.noStep;
    FormScript->ApplyRunControls(
        scriptview::runControls(run, isScriptMode(state.mode) && state.scriptViewerVisible));
}

// SETDEVICE: the script's device becomes the configured device on display.
void TFormMain::OnScriptDeviceDefined(intptr_t address, intptr_t port)
{
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    bool changed = false;
    if (std::shared_ptr<LCC> lcc = site->getLCC(0)) {
        m_ipScript = m_processor->isIpScript();
        if (!lcc->getTransponder(0))
            lcc->addTransponder(0, Transponder::unknownName);
        std::shared_ptr<Transponder> tpr = lcc->getTransponder(0);
        if (m_ipScript) {
            const auto a = static_cast<uint32_t>(address);
            const std::string text = std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
                                     std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF) + ":" +
                                     std::to_string(port);
            SyncScriptIpDevice(text);
            changed = ComboBoxIP->count() > 0;
        } else {
            changed = anySerialDeviceConfigured(tpr.get());
            PanelIP->hide();
            PanelOff->hide();
            PanelSign->show();
            ApplyDeviceAddress(true);
        }
    }
    m_configChanged = changed;
    m_configName = "Configured by script";
    m_serialConfigLoaded = false;
    m_ipConfigLoaded = false;
    UpdateControls();
}

// The device list follows a device the script defined or removed. The device on display stays
// unless it is gone. A station already registered under the name stays as well: the interpreter
// may be sending through it while this runs.
void TFormMain::SyncScriptIpDevice(const std::string &text)
{
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    std::shared_ptr<Transponder> tpr = lcc ? lcc->getTransponder(0) : nullptr;
    {
        const QSignalBlocker quiet(ComboBoxIP);
        if (tpr && tpr->getStaticSignByName(text)) {
            AddIpStation(text);
        } else if (tpr) {
            const int listed = ComboBoxIP->findText(QString::fromLatin1(text.c_str()));
            if (listed >= 0)
                ComboBoxIP->removeItem(listed);
            removeIpStation(text);
        }
        if (ComboBoxIP->count() == 0) {
            m_ipStation = "UNKNOWN";
        } else {
            int shown = ComboBoxIP->findText(QString::fromLatin1(m_ipStation.c_str()));
            if (shown < 0)
                shown = ComboBoxIP->count() - 1;
            ComboBoxIP->setCurrentIndex(shown);
        }
    }
    ComboBoxIPChange();
}

void TFormMain::OnScriptChangeAddress(intptr_t address, intptr_t)
{
    if (mode() != modeTerminal)
        return;
    setBothAddressFields(static_cast<int>(address));
    ApplyDeviceAddress(true);
}
