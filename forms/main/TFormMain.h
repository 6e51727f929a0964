#pragma once
#include "modes/ControlMatrix.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FileChooser;
class IPPacketLogger;
class IntegerField;
class QElapsedTimer;
class IpClientDriver;
class IpProcessor;
class IpSecondaryStation;
class IpSlaveLookup;
class Lamp;
class LinkChooser;
class Logger;
class MessageBox;
class ModeMachine;
class NotificationSink;
class Processor;
class SDLCLogger;
class TAspectLookup;
class TBS4730LookUp;
class TMS4FontLookUp;
class TPictogramLookup;
class SccDevice;
class SlaveLookup;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SettingsEvent;
class Spinner;
class StaticSign;
class TFormStatistics;
class TFormEvent;
class TFormStatus;
class TFormWarning;
class TFormAspects;
class TFormEMI94xxAspects;
class TFormManualAdvance;
class TFormMessage;
class TFormSelect;
class TFormSetDevice;
class TFormSetMS3;
class TFormSetMS3Int;
class TFormSetMS4;
class TFormSetMS4Int;
class TFormVMSFace;
class TFormVMSProgress;
class TSplashDialog;
class TrafficReceiver;
class TransponderChooser;
namespace platform {
class SerialLine;
}

// The main window. It owns the comms objects of every mode and the mode machine, and asks the
// plain C++ pieces (mode table, control matrix, mode machine) for every decision; its handlers are
// split over source files by concern: construction and start-up (TFormMain.cpp), notifications
// (TFormMainNotify.cpp), modes (TFormMainModes.cpp), controls (TFormMainControls.cpp), device
// selection (TFormMainDevice.cpp) and shutdown (TFormMainShutdown.cpp).
class TFormMain : public QMainWindow {
public:
    // What the window is given rather than makes, so that tests can answer for the operator.
    struct Services {
        MessageBox *boxes = nullptr;
        LinkChooser *links = nullptr;
        // The address dialog of LCC mode; without one every transponder of the LCC is polled.
        TransponderChooser *transponders = nullptr;
        // The package and script chooser of the script-driven modes; without one none is found.
        FileChooser *files = nullptr;
        // The channel from the workers; its handler calls Dispatch.
        std::shared_ptr<NotificationSink> sink;
        // Starts a new notification epoch and returns it.
        std::function<uint64_t()> nextEpoch;
        // The pauses of the splash sequence (none in tests).
        std::function<void(int)> sleepMs;
        // The splash goes up as soon as the window begins to be made, ahead of its other windows,
        // rather than when FormCreate starts (the program; a test makes its windows without it).
        bool splashFirst = false;
        // The device below the serial modes' port (the operating system's serial ports when empty).
        std::function<std::unique_ptr<platform::SerialLine>()> serialLine;
        // The window's controls and its other windows are made during the splash's last pause,
        // while the user waits on "Ready" anyway, rather than by the constructor; anything that
        // needs them sooner (a notification) has them made at once (the program).
        bool windowsInReadyPause = false;
        // Makes, while "Ready" stands, the program's own windows that only the user's actions
        // reach (the link question, the choosers), filling in the services they give.
        std::function<void(Services &)> makeInReadyPause;
    };

    static constexpr uint32_t stopTimeoutMs = 5000;
    static constexpr int lampHoldMs = 40;
    static constexpr int splashReadyMs = 1500;

    explicit TFormMain(const Services &services, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Construction and start-up.
    void FormCreate();
    void FormShow();
    void CreateCommsObjects();
    void ButtonLoadCsvClick();
    // The sign pictures' lookups, filled from the program folder; each true on success.
    bool LoadAspectBitmaps();
    bool LoadBs4730Map();
    bool LoadLargePictograms();
    bool LoadSmallPictograms();
    bool LoadMs4Font();
    static bool ParseIpAddress(const std::string &text, uint32_t &address, uint16_t &port);

    // Worker notifications: every message of the table reaches its handler here, on the GUI thread.
    intptr_t Dispatch(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch);
    // The numbers that have a handler.
    static std::vector<uint32_t> handledMessages();

    // Modes.
    void LeaveMode();
    void EnterBasicMode();
    void EnterIpMode();
    void EnterMonitorMode();
    void EnterLccMode();
    void EnterHdlcMonitorMode();
    void EnterDiagnosticMode();
    void EnterTestMode();
    void EnterScriptMode();
    void EnterIpScriptMode();
    void EnterTerminalMode();
    void ActionF2Execute();
    void ActionF3Execute();
    void ActionF4Execute();
    void ActionF5Execute();
    void ActionF6Execute();
    void ActionF7Execute();
    void ActionShowTerminalExecute();
    void ActionTExecute();

    // Shutdown.
    bool FormCloseQuery();
    // The last try for log entries that wait for a LOG file that cannot be written: what can be
    // neither written nor told of in its file is told to the engineer in a box.
    void reportUnwrittenLogs();
    // The end as File > Exit makes it once its question is answered Yes, when nobody may be there
    // to answer (the program ends on a signal): from now on no question is asked and what a box
    // would say goes to standard error; the link is brought to rest and the waiting log entries
    // get their last try. A changed configuration is not saved without the engineer's word.
    void endUnattended();
    void FormDestroy();
    void Exit1Click();

    // Controls.
    void UpdateControls();
    void UpdateStatusBar();
    // The device box's type text of that configured device (empty: neither part of a two-part sign).
    std::string deviceTypeText(const StaticSign &sign, const class DynamicSign *live, bool ip) const;
    void ApplyDeviceAddress(bool addressChanged);
    void EnableLetterShortCuts(bool on);

    // Device selection.
    void OvcSpinnerOctAddressClick(int step);
    void OvcSpinnerHexAddressClick(int step);
    void iIntegerOutputOctAddressChangeUser(int value);
    void iIntegerOutputHexAddressChangeUser(int value);
    // Adds the IP device of that address text to the list (and its station); false when refused.
    bool AddIpStation(const std::string &text);
    void ComboBoxIPChange();
    void ConnectClick();
    // The OFF panel's IP / SERIAL choice: which side the device box and the other windows show.
    void RadioButtonIPConfigClick();
    void RadioButtonSerialConfigClick();
    void configSideChosen(bool ip);
    // The Configure buttons of the OFF and IP panels: the sign configuration dialog.
    void ActionDeviceConfigExecute();
    void ActionIPConfigExecute();
    // LCC modes: the list of the polled transponders the LCC has, and the choice of one of them.
    void FillTransponderList();
    void ComboBoxTPRAddressChange();

    // The viewer tool bar and the View menu's windows, the About window, and the menus' order
    // (TFormMainViewers.cpp).
    void SetUpViewers();
    // A viewer window's tool bar and View menu action, with its function key.
    QAction *viewerAction(const char *caption, const char *hint, Qt::Key key);
    void ArrangeMenus();
    void ActionF11Execute();
    void SystemInformation1Click();
    QAction *ActionF8 = nullptr;
    QAction *ActionF9 = nullptr;
    QAction *ActionF10 = nullptr;
    QAction *ActionF11 = nullptr;
    QAction *SystemInformation1 = nullptr; // Help "About..."
    class QToolBar *ViewerToolBar = nullptr;
    class TFormSystemInfo *SystemInformation = nullptr;

    // The statistics window (TFormMainStatistics.cpp).
    void CreateStatisticsWindow();
    void ActionF8Execute();
    void AnnounceStatisticsMode();
    void StatisticsDeviceSelected(bool ip);
    void StatisticsFollowControls();
    TFormStatistics *FormStatistics = nullptr;
    // The event viewer (TFormMainEvents.cpp): made with the window, told the mode, fed the event
    // notifications and shown by F10.
    void CreateEventWindow();
    void ActionF10Execute();
    void AnnounceEventMode();
    TFormEvent *FormEvent = nullptr;
    // The status window (TFormMainStatus.cpp): made with the window, kept on its mode and device,
    // told of device changes and refreshed by the status-table timer.
    void CreateStatusForm();
    void ActionF9Execute();
    void FollowStatusForm();
    // Runs the status-table timer only while there is something for it to do.
    void FollowStatusTimer();
    void TimerUpdateTableTimer();
    TFormStatus *FormStatus = nullptr;
    QTimer TimerUpdateTable;
    std::unique_ptr<QObject> m_statusWatch;

    // The command lock (TFormMainControls.cpp): what a command handler disables before it opens its
    // dialog or hands a request to the manager, and what ends a command that sent nothing.
    void EnableConfigurationMenu(bool enable);
    void EnableFileAndResetCommands(bool enable);
    void EnableCommandButtons(bool enable);
    void EnableAddressControls(bool enable);
    // The four enables above with false (the commands stay usable in LCC mode).
    void lockForCommand();
    // Clears the busy state and derives the controls again.
    void releaseCommand();

    // The set and selection dialogs, made with the window and reused by every command
    // (TFormMainDialogs.cpp).
    void CreateSetDialogs();
    TFormAspects *FormAspects = nullptr;
    TFormEMI94xxAspects *FormEMI94xxAspects = nullptr;
    TFormMessage *FormMessage = nullptr;
    TFormVMSFace *FormVMSFace = nullptr;
    TFormSetMS3 *FormSetMS3 = nullptr;
    TFormSetMS3Int *FormSetMS3Int = nullptr;
    TFormSetMS4 *FormSetMS4 = nullptr;
    TFormSetMS4Int *FormSetMS4Int = nullptr;
    TFormSelect *FormSelect = nullptr;
    TFormSetDevice *FormSetDevice = nullptr;
    TFormManualAdvance *FormManualAdvance = nullptr;

    // Commands A to M: the thirteen command actions call these by position.
    void ExecuteCommand(int index);

    // SET, STATUS REQUEST, TEST and REQUEST TEST RESULT, and the dialog pickers they share
    // (TFormMainSet.cpp).
    void ActionAExecute();
    void ActionBExecute();
    void ActionCExecute();
    void ActionDExecute();
    // The set dialog pickers: each loads its dialog with the configured and live description of the
    // device at that address (or name) of transponder tpr of LCC lcc; false, the dialog untouched,
    // when the site has no such pair of that kind.
    bool PrepareAspectsForm(int address, int tpr, int lcc);
    bool PrepareAspectsFormIp(const std::string &ipAndPort, int tpr, int lcc);
    bool PrepareMessageForm(int address, int tpr, int lcc);
    bool PrepareMessageFormIp(const std::string &ipAndPort, int tpr, int lcc);
    bool PrepareVmsFaceForm(int address, int tpr, int lcc);
    bool PrepareVmsFaceFormIp(const std::string &ipAndPort, int tpr, int lcc);
    bool PrepareEmi94xxAspectsForm(int address, int tpr, int lcc);
    bool PrepareEmi94xxAspectsFormIp(const std::string &ipAndPort, int tpr, int lcc);
    // The selection dialog with the four test parameters of a message sign, current preselected.
    void PrepareTestParameterSelection(uint8_t current);
    // LCC mode: the code SET DEVICES ("A") or TEST DEVICES ("C") sends to a device of that kind.
    bool ChooseSetOrTestParameter(uint8_t &code, const std::string &command, int kind, int address, int tpr,
                                  int lcc);
    // Two-part signs (TFormMainSetTwoPart.cpp). A part is reached by its address in TPR mode and by
    // its name in IP mode.
    struct SignPart {
        uint8_t address = 0;
        std::string name;
    };
    int SetMs3DialogCaption(int choice, bool intKind);
    int SetMs4DialogCaption(int choice, bool intKind);
    void SetMs3MimicPart(int displayState, bool intKind);
    bool SendMs3Message(const SignPart &own, const std::string &mnemonic, const std::string &textMnemonic,
                        bool intKind);
    void SendMs3Indicator(const SignPart &emi, bool intKind);
    bool SendMs3Both(const std::string &mnemonic, const std::string &emiMnemonic, const SignPart &own,
                     const SignPart &emi, bool intKind);
    bool SendMs4Message(const SignPart &own, const std::string &mnemonic, bool intKind);
    void SendMs4Indicator(const SignPart &emi, bool intKind);
    bool SendMs4Both(const std::string &mnemonic, const std::string &emiMnemonic, const SignPart &own,
                     const SignPart &emi, bool intKind);
    // The steps of the commands above.
    bool setDeviceOnDisplay();
    bool setMessageSign(bool ip, const SignPart &device);
    bool SetTwoPartSign(bool ms4);
    bool TestTwoPartSign(bool ms4);
    bool testDeviceOnDisplay();
    bool requestFromDevice(bool testResult);
    void setDevicesLcc();
    void deviceDataLcc();
    void runPackageStep(int tag);
    // LCC mode: the device of the transponder on display the engineer chose (false: cancelled).
    bool chooseLccDevice(int preselect, int &address, int &kind);
    // -- end of the SET and status commands

    // The broadcasts, device modification, all-aspect runs, clear, fast poll, adapter start and
    // auto step (TFormMainRuns.cpp); ABORT is ActionTExecute.
    void ActionEExecute();
    void ActionFExecute();
    void ActionGExecute();
    void ActionHExecute();
    void ActionIExecute();
    void ActionJExecute();
    void ActionKExecute();
    void ActionLExecute();
    void ActionMExecute();
    // AUTO STEP / SINGLE STEP: whether the manager's runs go on by themselves.
    void ActionPExecute();
    // The auto step button, its caption and the hints as single-step mode is in force or not.
    void ShowAutoStep(bool singleStep);
    // The tool bar buttons, the auto step action and the dialogs of these commands.
    void SetUpRuns();
    // SET ALL ASPECTS on a two-part sign: true when a run was started or nothing needed sending.
    bool SendMs3AllAspects(bool integrated, const std::string &signType, uint8_t textAddress,
                           uint8_t emiAddress, const std::string &textName, const std::string &emiName,
                           const std::string &emiMnemonic, int &displayState);
    bool SendMs4AllAspects(bool integrated, const std::string &signType, uint8_t textAddress,
                           uint8_t emiAddress, const std::string &textName, const std::string &emiName,
                           const std::string &emiMnemonic, int &displayState);
    class TFormBroadcasts *FormBroadcasts = nullptr;
    class TFormTestSequence *FormTestSequence = nullptr;
    class TFormFaultReport *FormFaultReport = nullptr;
    class QToolButton *SpeedButtonAutoStep = nullptr;
    class QToolButton *SpeedButtonAbort = nullptr;
    // A fast poll runs (the link's retries and reply time-out are the fast-poll values).
    bool m_pollActive = false;
    // The VMS progress box a manager asks for while a VMS changes its face.
    TFormVMSProgress *FormVMSProgress = nullptr;
    void OnVmsProgressShow(intptr_t intervalMs, intptr_t);
    void OnVmsProgressClose(intptr_t, intptr_t);
    // -- end of the run commands

    // The log list, its filters, recording and replay (TFormMainLog.cpp, TFormMainReplay.cpp).
    // (Types named with "class" here are declared by that use; the shared pointers free them where
    // they are complete.)
    void SetUpLogList(QWidget *central);
    // The menu bar's menu of that caption, added at the end when there is none.
    class QMenu *MenuNamed(const char *caption);
    // The log pane: summary lines above the detail of one entry, fed by the display.
    class QListView *ListBoxLogger = nullptr;
    class QPlainTextEdit *MemoLogger = nullptr;
    class QMenu *LoggerMenu = nullptr;
    std::shared_ptr<class LogView> m_logView;
    std::shared_ptr<class LogDisplayer> m_logDisplayer;
    // The filter actions by name ("ActionFilterSetCommand" ...), ticked while their entry is shown.
    std::map<std::string, QAction *> m_filterActions;
    QAction *ActionAutoScroll = nullptr;
    QAction *ActionDeleteLogs = nullptr;
    QAction *ActionRefreshLogs = nullptr;
    QAction *ActionShowFilterForm = nullptr;
    QAction *ActionFilterOnAddress = nullptr;
    QAction *ActionFilterShowAll = nullptr;
    QAction *ActionFilterHideAll = nullptr;
    void ActionFilterExecute(const std::string &name);
    void ActionFilterShowAllExecute();
    void ActionFilterHideAllExecute();
    void ActionShowFilterFormExecute();
    void ActionFilterOnAddressExecute();
    // Keeps an address filter that is on on the device on display.
    void ApplyAddressFilter();
    void ActionAutoScrollExecute();
    void ActionDeleteLogsExecute();
    void ActionRefreshLogsExecute();
    void ListBoxLoggerClick();
    // The ticks read back from the logger.
    void ReadFilterTicks();
    void OnLogEntriesWaiting(intptr_t, intptr_t);
    QTimer TimerLogDrain;
    void OnLogAutoScroll(intptr_t on, intptr_t);

    // Recording and replay (TFormMainReplay.cpp).
    void SetUpReplayControls();
    // After UpdateControls: the replay actions take the enables and letters of the controls.
    void UpdateReplayControls();
    void ActionReplayRecordExecute();
    void ActionReplayPlayExecute();
    void ActionReplayPauseExecute();
    void ActionReplayStepExecute();
    void ActionReplayStopExecute();
    void ActionReplaySpeedExecute();
    void SpeedClick(int tag);
    void ActionFileOpenLogExecute();
    void ActionFileCloseLogExecute();
    void BitBtnStepMouseDown();
    void BitBtnStepMouseUp();
    void TimerReplayStepTimer();
    void OnReplayFinished(intptr_t, intptr_t);
    void OnReplayCorrupt(intptr_t, intptr_t);
    // One press of a replay button: the state answers what the replayer is told.
    void ReplayPress(std::vector<int> (*press)(class ReplayControls &));
    void showReplayState();
    QAction *ActionReplayPlay = nullptr;
    QAction *ActionReplayPause = nullptr;
    QAction *ActionReplayStep = nullptr;
    QAction *ActionReplayStop = nullptr;
    QAction *ActionReplaySpeed = nullptr;
    QAction *ActionReplayRecord = nullptr;
    QAction *ActionFileOpenLog = nullptr;
    QAction *ActionFileCloseLog = nullptr;
    QAction *Rec1 = nullptr;
    class QToolButton *BitBtnPlay = nullptr;
    class QToolButton *BitBtnPause = nullptr;
    class QToolButton *BitBtnStep = nullptr;
    class QToolButton *BitBtnStop = nullptr;
    class QToolButton *BitBtnSpeed = nullptr;
    class QToolButton *BitBtnRec = nullptr;
    class QToolBar *ReplayToolBar = nullptr;
    class QMenu *ReplaySpeedMenu = nullptr;
    std::array<QAction *, 9> m_speedItems{};
    QTimer TimerReplayStep;
    double m_replaySpeed = 1.0;
    std::shared_ptr<class ReplayControls> m_replayControls;
    // The open dialog of Open Log: the file chosen from the start folder, empty when cancelled.
    // Tests answer it.
    std::function<std::string(const std::string &startFolder)> OpenLogDialog;
    // -- end of the log list

    // Address seek (TFormMainSeek.cpp) and the file menu and help files (TFormMainFiles.cpp).
    void SetUpSeekAndFileMenu();
    void ActionSeekExecute();
    void startSeekAddress(int address);
    void endSeekAddress();
    void abortSeekAddress();
    void seekAddressAborted();
    // The seek action's tag: 1 while a seek runs.
    bool seekRunning() const;
    // Leaving a mode: a running seek is told to stop and the button shows "&SEEK" again.
    void stopSeekOnLeave();
    void OnSeekFound(intptr_t address, intptr_t);
    void OnSeekFailed(intptr_t, intptr_t);
    void OnSeekAborted(intptr_t, intptr_t);
    // Shared, so that the window can be destroyed where the type is not known.
    std::shared_ptr<class AddressSeekManager> m_seekManager;
    // A stopped seek whose end has not come back yet; the next seek waits for it.
    bool m_seekEnding = false;
    // The seek's boxes ("SEEK SUCCESSFUL!" Yes/No/Cancel with No the default, "SEEK FAILED!" OK):
    // the answer as a QMessageBox::StandardButton.
    int askSeekBox(const char *caption, const std::string &text, bool question);
    // The exit question: the plain one, or "Save current configuration?" (Yes saves, No leaves
    // without saving, Cancel stays) when the configuration changed since it was last saved.
    bool ConfirmExit();

    void ActionFileOpenConfigurationExecute();
    void ActionFileCloseConfigurationExecute();
    void ActionFileSaveConfigurationExecute();
    void LoadTesterConfiguration(const std::string &fileName);
    void SaveTesterConfiguration(const std::string &fileName);
    void ActionFileOpenLCCDataExecute();
    void ActionFileCloseLCCDataExecute();
    bool LoadCobsDataFile(const std::string &fileName, const std::string &extension);
    void OnCobsLoadProgress(intptr_t percent, intptr_t);
    void OnCobsLoadAbort(intptr_t, intptr_t);
    void ExploreLogFolder1Click();
    void ReadMe1Click();
    void ActionUserManualExecute();
    void ActionPellvaneExecute();
    // Has the shell open the path; when no program was started for it, an error box of head, the
    // reason and tail.
    void openDocument(const std::string &path, const std::string &kind, const std::string &head,
                      const std::string &tail);
    // What the window keeps of the tester configuration or the site data, once the site model no
    // longer holds it.
    void dropTesterConfiguration();
    void dropSiteData();
    void removeAllIpStations();
    // The file dialogs of the menu. Filters read "Name (*.x)|*.x|..."; the answer is the chosen
    // path, empty when cancelled. Tests answer in place of the dialog.
    struct FileDialogRequest {
        std::string title;
        std::string folder;
        std::string fileName;
        std::string filter;
        std::string defaultExtension;
        bool save = false;
    };
    std::function<std::string(const FileDialogRequest &)> m_fileDialog;
    // The shell: opens a document or folder with the desktop's program for its type (of the kind
    // named, "PDF viewer") and, when no program was started for it, calls failed at once with the
    // reason; starts a program in a working folder (false on failure).
    using OpenFailed = std::function<void(const std::string &reason)>;
    std::function<void(const std::string &path, const std::string &kind, OpenFailed failed)> m_openDocument;
    std::function<bool(const std::string &program, const std::string &workingFolder)> m_startProgram;
    static constexpr const char *userManualFile = "Quarnel User Manual.pdf";
    class TFormProgress *FormCobsProgress = nullptr;
    QAction *ActionUserManual = nullptr;
    QAction *ActionPellvane = nullptr;
    QAction *ActionExplorer = nullptr;
    QAction *ActionReadMe = nullptr;
    // The last save dialog's pattern and filter (kept in the modes that do not set them).
    std::string m_saveConfigPattern = "*.cfg; *.ip";
    std::string m_saveConfigFilter = "Configuration Files (*.cfg)|*.cfg|IP Configuration Files (*.ip)|*.ip";
    bool m_cobsLoading = false;
    // -- end of the seek and file menu

    // Script files and script runs (TFormMainScript.cpp).
    static constexpr const char *unsavedScriptQuestion =
        "All the unsaved changes to the opened script will be lost.\n\n Are you sure you want to continue?";
    void StartScriptThread();
    // ended: the interpreter finished by itself (nothing to stop); otherwise its thread is stopped.
    void StopScriptThread(bool ended = false);
    void UpdateScriptStatus();
    void SetScriptPause(bool pause);
    void ShowScriptPosition(int script, int line);
    // Runs the package function's script; false (window released) when it cannot start.
    bool RunPackageFunction(const std::string &script);
    bool m_autoRunActive = false;
    bool m_stepPending = false;
    void SetUpScripts();
    void HandProcessorToScriptWindows();
    // Makes the window's controls, menus and other windows (once).
    void BuildWindow();
    void OpenScript1Click();
    void CloseScript1Click();
    void ActionFileOpenScriptExecute();
    void ActionFileCloseScriptExecute();
    void ActionViewScriptViewerExecute();
    void LoadScript(const std::string &fileName);
    // Reads a script into the interpreter here, on the GUI thread (Processor::openScript). Meanwhile
    // the window handles its own events (painting, timers, the desktop's questions) but no input,
    // and the workers' notifications wait until the script is in, so that nothing acts on a
    // half-read script; a close is refused. Returns what openScript returns.
    bool readScriptIn(const std::string &fileName);
    bool m_readingScript = false;
    // "\r\n\r\n" and why the last script file was refused before it was read; empty when it was not.
    std::string scriptOpenFailure() const;
    void UnloadScript();
    std::string GetScriptElapsedText();
    void TimerScriptTimeTimer();
    bool RunPackageScript(const std::string &name);
    static bool FindFileInFolder(const std::string &folder, const std::string &name, std::string &path);
    // From the next executable line at or after that line, through the call stack.
    void showNextScriptLine(int script, int line);
    void OnScriptFinished(intptr_t, intptr_t);
    void OnScriptStepped(intptr_t line, intptr_t);
    void OnScriptSyntaxError(intptr_t error, intptr_t script);
    void OnScriptRuntimeError(intptr_t error, intptr_t script);
    void OnScriptDisplay(intptr_t message, intptr_t script);
    void OnScriptBreakpoint(intptr_t script, intptr_t line);
    void OnScriptInput(intptr_t, intptr_t);
    void OnScriptPrompt(intptr_t, intptr_t);
    void OnScriptProgress(intptr_t percent, intptr_t);
    void OnScriptNotice(intptr_t, intptr_t);
    void OnScriptQuestion(intptr_t, intptr_t);
    void OnScriptConfirm(intptr_t, intptr_t);
    void OnScriptInputField(intptr_t, intptr_t);
    void OnScriptNoStep(intptr_t flag, intptr_t);
    void OnScriptShowLog(intptr_t, intptr_t);
    void OnScriptPrintLog(intptr_t, intptr_t);
    void OnScriptClear(intptr_t, intptr_t);
    void OnScriptExit(intptr_t, intptr_t);
    void OnScriptLineLoaded(intptr_t script, intptr_t line);
    void OnScriptOpenRequest(intptr_t, intptr_t);
    void OnScriptCloseRequest(intptr_t, intptr_t);
    void OnScriptNewRequest(intptr_t, intptr_t);
    void OnScriptRunRequest(intptr_t, intptr_t);
    void OnScriptPauseRequest(intptr_t, intptr_t);
    void OnScriptStepRequest(intptr_t, intptr_t);
    void OnScriptHaltRequest(intptr_t, intptr_t);
    void OnScriptResetRequest(intptr_t, intptr_t);
    void OnScriptViewerClosed(intptr_t, intptr_t);
    void OnScriptDeviceDefined(intptr_t address, intptr_t port);
    void SyncScriptIpDevice(const std::string &text);
    void OnScriptChangeAddress(intptr_t address, intptr_t);
    // The viewer's run buttons take the run state (from UpdateControls).
    void FollowScriptViewer(const ControlMatrix::State &state);
    class TFormScript *FormScript = nullptr;
    class TFormTerminal *FormTerminal = nullptr;
    class TFormInput *FormInput = nullptr;
    class TFormConfirm *FormConfirm = nullptr;
    class TFormPrompt *FormPrompt = nullptr;
    class TFormProgress *FormProgress = nullptr;
    QTimer TimerScriptTime;
    bool m_scriptReady = false;
    bool m_quietReload = false;
    bool m_scriptRunning = false;
    // -- end of the script runs

    // Settings, resets, lamps and the status refresh (TFormMainSettings.cpp).
    void SetUpSettings();
    void ActionF12Execute();
    // Shows one settings dialog modally and applies its result.
    void ShowSettingsDialog(class QDialog *dialog);
    void ActionSerialSettingsExecute();
    void ActionTimingSettingsExecute();
    void ActionBroadcastsExecute();
    void ActionSignExecute();
    void ActionAdvancedSettingsExecute();
    void ActionConfExecute();
    void ActionInformationExecute();
    void ActionShowLogViewerExecute();
    void ActionVExecute();
    void ClearAllClick();
    void ActionClearStatisticsExecute();
    void ActionClearStatusDataExecute();
    void ActionResetSignConfigExecute();
    void ActionResetEventViewerExecute();
    void SelectIpDevice(const std::string &text);
    void OnLogFileChanged(intptr_t, intptr_t);
    void OnVmsProgressDone(intptr_t, intptr_t);
    // The site and station state the resets share.
    void recreateDefaultSite();
    void clearPolledTransponders();
    bool ipSideShown() const;
    // A folder under the program's folder where a file dialog starts, or nothing when it is missing.
    static std::string startFolder(const char *relative);
    void applySignConfigResult(bool ipChosen);
    void applySerialSignConfig(const class Transponder *tpr);
    bool signConfigAccepted();
    void serialDevicesConfigured();
    void ipDevicesConfigured();
    // Whether any RS485 address of the transponder holds a configured device.
    static bool anySerialDeviceConfigured(const class Transponder *tpr);
    void RebuildIpStationList();
    // The Configure menu, its settings entries and the resets take what the state allows (from
    // UpdateControls).
    void FollowSettingsMenus();
    class TFormBasicConfig *FormBasicConfig = nullptr;
    class TFormTimingConfig *FormTimingConfig = nullptr;
    class TFormBdcastConfig *FormBdcastConfig = nullptr;
    class TFormSignConfig *FormSignConfig = nullptr;
    class TFormAdvancedConfig *FormAdvancedConfig = nullptr;
    class TFormViewConfig *FormViewConfig = nullptr;
    class TFormResults *FormResults = nullptr;
    std::map<std::string, QAction *> m_settingsActions; // by caption
    int m_settingsPage = 0;
    // -- end of the settings

    // State the other parts read (names as the window has always had them).
    int mode() const;
    bool hdlcLink() const;
    bool ipLink() const;
    bool m_busy = false;
    bool m_closing = false;
    bool m_cobsLoaded = false;
    bool m_serialConfigLoaded = false;
    bool m_ipConfigLoaded = false;
    bool m_configChanged = false;
    bool m_configSaved = false;
    bool m_replaying = false;
    bool m_replayLogOpen = false;
    bool m_scriptOpen = false;
    bool m_ipScript = false;
    bool m_terminalFocused = false;
    uint8_t m_deviceAddress = 1;
    int m_deviceKind = 8;
    std::string m_ipStation = "UNKNOWN";
    std::string m_configName = "Not configured";
    // What the status bar shows while no log file is named.
    static constexpr const char *noLogSelectedText = "No Log selected";
    std::string m_logFileName = noLogSelectedText;
    // What the status bar names once a replay log is closed.
    static constexpr const char *noLogText = "No Log seleted";
    int m_lccNumber = 0;
    std::vector<int32_t> m_tprAddresses;
    uint8_t m_tprAddress = 0; // the transponder on display in the LCC modes (0: none)
    bool m_scriptChosen = false;
    bool m_noStep = false;
    bool m_scriptPaused = false;
    std::string m_scriptFileName;

    // Widgets the tests and the gallery look at.
    TSplashDialog *SplashDialog = nullptr;
    TFormWarning *FormWarning = nullptr;
    std::array<QAction *, ControlMatrix::commandCount> m_commandActions{};
    std::array<QLabel *, ControlMatrix::commandCount> m_commandLabels{};
    std::array<QPushButton *, ControlMatrix::commandCount> m_commandButtons{};
    std::map<ControlMatrix::Action, QAction *> m_actions;
    QGroupBox *PanelSign = nullptr;
    QGroupBox *PanelTransponder = nullptr;
    QGroupBox *PanelOff = nullptr;
    QGroupBox *PanelIP = nullptr;
    IntegerField *iIntegerOutputOctAddress = nullptr;
    IntegerField *iIntegerOutputHexAddress = nullptr;
    Spinner *OvcSpinnerOctAddress = nullptr;
    Spinner *OvcSpinnerHexAddress = nullptr;
    QComboBox *ComboBoxTPRAddress = nullptr;
    QComboBox *ComboBoxIP = nullptr;
    QLabel *stConnectivity = nullptr;
    QCheckBox *NoConnection = nullptr;
    QRadioButton *RadioButtonIPConfig = nullptr;
    QRadioButton *RadioButtonSerialConfig = nullptr;
    QLabel *LabelAddr = nullptr;
    QLabel *stAddr = nullptr;
    QLabel *stDevType = nullptr;
    QLabel *stGeogAddr = nullptr;
    QLabel *stSerialNum = nullptr;
    std::array<QLabel *, 5> m_statusPanels{}; // by panel number; 0 is the status bar's message area
    Lamp *m_txLamp = nullptr;
    Lamp *m_rxLamp = nullptr;

    // The lookups the sign pictures share; they live as long as the window, and the windows and
    // pictures they are handed to never free them.
    std::unique_ptr<TAspectLookup> AspectLookUp;
    std::unique_ptr<TPictogramLookup> LPLookup;
    std::unique_ptr<TPictogramLookup> SPLookup;
    std::unique_ptr<TBS4730LookUp> BS4730LookUp;
    std::unique_ptr<TMS4FontLookUp> MS4FontLookUp360mm;

    IpSlaveLookup &ipStations() { return *m_ipStations; }
    ModeMachine &modes() { return *m_modes; }
    Logger &logger() { return *m_logger; }
    Processor &processor() { return *m_processor; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    using Handler = void (TFormMain::*)(intptr_t, intptr_t);
    struct Route {
        Handler handler;
        bool modeBound; // dropped when it comes from an earlier mode
    };
    static const std::map<uint32_t, Route> &routes();
    intptr_t route(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch);
    // Notifications that came while a script was read in, oldest first; they are handled one per
    // turn of the event loop once it is in, and newer ones queue behind them.
    struct HeldNotification {
        uint32_t message;
        intptr_t wParam;
        intptr_t lParam;
        uint64_t epoch;
    };
    std::deque<HeldNotification> m_heldNotifications;
    bool m_releaseQueued = false;
    void queueHeldRelease();
    void releaseHeldNotification();

    // The window's parts, built in the constructor.
    void buildActions();
    void buildCommandArea(QWidget *parent);
    void buildPanels(QWidget *parent);
    void buildStatusBar();
    QPushButton *actionButton(ControlMatrix::Action action, const QString &caption, QWidget *panel);
    void setSplashStatus(const char *text);
    // Shows the splash and waits (briefly) until the display has it, then paints it.
    void showSplashNow();
    void advanceMeter(int target, int step);
    // Sleeps what is left of a pause of ms that began when the timer was started.
    void pauseRest(const QElapsedTimer &pause, int ms);
    void showModeWarning(bool modal = false);
    void enterPackageMode(int mode);
    bool chooseScript();
    void enterScriptMode(int scriptMode);
    void newEpoch();
    void setBothAddressFields(int value);
    ControlMatrix::State controlState() const;
    bool ipStationConnected() const;
    void showBox(const std::string &text, int icon);
    bool enterMode(int mode);
    void removeIpStation(const std::string &name);
    void registerIpStation(std::unique_ptr<IpSecondaryStation> station, const std::string &name,
                           const std::string &secondName);
    bool loadPictograms(TPictogramLookup &lookup, const std::string &suffix);
    bool isMulticastAddress(const std::string &text, const char *refusal);
    // The chosen transponders as the status window takes them (addresses 1..255 only).
    std::vector<uint8_t> polledTransponders() const;
    // After an LCC mode was entered: the list filled and the status window's tree built.
    void showTransponders();

    // Notification handlers.
    void OnManagerDone(intptr_t, intptr_t);
    void OnManualAdvance(intptr_t, intptr_t);
    void OnTxLed(intptr_t, intptr_t);
    void OnRxLed(intptr_t, intptr_t);
    void OnIpConnected(intptr_t address, intptr_t port);
    void OnIpDisconnected(intptr_t address, intptr_t port);
    void OnTerminalActivated(intptr_t, intptr_t);
    void OnTerminalDeactivated(intptr_t, intptr_t);
    void OnTerminalClosed(intptr_t, intptr_t);
    void OnSerialPortState(intptr_t port, intptr_t state);
    void clearSerialPortNotice();
    QString standingNotice() const;
    void reshowNotice(const QString &shown);
    void OnLogWriteFailed(intptr_t kind, intptr_t);
    void onIpConnection(intptr_t address, intptr_t port, bool connected);
    void OnDeviceUpdate(intptr_t address, intptr_t code);
    void OnEventAdded(intptr_t id, intptr_t);
    void OnEventUpdated(intptr_t id, intptr_t);
    void OnEventRemoved(intptr_t id, intptr_t);
    void OnSubEventAdded(intptr_t id, intptr_t index);
    void OnSubEventUpdated(intptr_t id, intptr_t index);
    void OnSubEventRemoved(intptr_t id, intptr_t index);
    void OnIpDeviceUpdate(uint32_t message, intptr_t address, intptr_t port);
    template <uint32_t Message> void OnIpDevice(intptr_t address, intptr_t port)
    {
        OnIpDeviceUpdate(Message, address, port);
    }

    Services m_services;
    std::unique_ptr<MessageBox> m_ownBoxes; // when the window was given none
    uint64_t m_epoch = 0;
    bool m_shown = false;
    bool m_windowBuilt = false;
    bool m_destroyed = false;
    // What the serial port had to say, kept in the status bar (empty: nothing); whether a box was
    // shown for it in this mode.
    QString m_portNotice;
    bool m_portBoxShown = false;
    // What the log files had to say (empty: nothing), which of them cannot be written (a bit by
    // the kind of WM_LOG_WRITE_FAILED), and whether it was said after the port's notice.
    QString m_logNotice;
    unsigned m_logFilesFailing = 0;
    bool m_logNoticeLast = false;
    static constexpr int portOpenNoticeMs = 10000;
    ControlMatrix::Controls m_controls;

    std::unique_ptr<SettingsEvent> m_driverEvent;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<TrafficReceiver> m_receiver;
    std::unique_ptr<IPPacketLogger> m_ipPacketLogger;
    std::unique_ptr<IpProcessor> m_ipProcessor;
    std::unique_ptr<IpClientDriver> m_ipBroadcaster;
    std::unique_ptr<IpSlaveLookup> m_ipStations;
    std::unique_ptr<SDLCLogger> m_sdlcLogger;
    std::unique_ptr<SlaveLookup> m_sdlcStations;
    std::unique_ptr<SccDevice> m_sccDevice;
    // Lives for the whole run; its thread runs only during a script run.
    std::unique_ptr<Processor> m_processor;
    std::unique_ptr<ModeMachine> m_modes;
    // The lookup finds the stations; the window owns them.
    std::map<std::string, std::unique_ptr<IpSecondaryStation>> m_ownedStations;

    QTimer TimerTxLed;
    QTimer TimerRxLed;
};
