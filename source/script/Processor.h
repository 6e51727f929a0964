#pragma once
#include "core/threads/Active.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Lock.h"
#include "core/threads/Timer.h"
#include "script/Parser.h"
#include "script/ProcessorState.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

class DataPacket;
class IpClientDriver;
class IpProcessor;
class IpSecondaryStation;
class IpSlaveLookup;
class ScriptFields;
class ScriptManager;
class SettingsEvent;

// Orders script names ignoring case, as the file names they stand for are matched.
struct NoCaseLess {
    bool operator()(const std::string &a, const std::string &b) const;
};

// The script interpreter: the loaded scripts (the main script and its sub-scripts), the Parser,
// the variables, the error and DISPLAY lists, and the run state that its own thread drives.
//
// Threads: loading runs on the GUI thread while no run goes on; a run's lines, statements and
// sends run on the interpreter thread; the driver's callbacks arrive on the driver's thread
// through the ScriptManager. m_lock guards the state, position, tables and flags. Lock order:
// ScriptManager, then Processor. Nothing waits while holding m_lock (no settings event, no send
// to the window, no station stop), and every wait wakes on a stop request.
class Processor : public Active {
public:
    static constexpr int MaximumScripts = Parser::MaximumScripts;
    static constexpr std::size_t MaximumLineLength = 255;
    static constexpr int VariableCount = 27;
    static constexpr int OffMode = 11;
    // How long the end of a run waits for the driver to apply the restored settings.
    static constexpr uint32_t SettingsWaitMs = 5000;
    static constexpr uint32_t StationStopMs = 5000;

    struct Line {
        bool executable = false;
        int32_t number = 0;
        std::string text;
    };
    struct Exception {
        int32_t line = 0;
        std::string text;
    };

    Processor(IpProcessor *ipProcessor, IpClientDriver *ipClientDriver, IpSlaveLookup *ipSlaves,
              SettingsEvent *settingsEvent);
    ~Processor() override;

    // Loading and the store.
    bool openScript(const std::string &path);
    bool loadScript(const std::string &nameText);
    bool findScriptFile(const std::string &folder, const std::string &name, std::string &path);
    void setScriptFolder(const std::string &folder);
    void clearScripts();
    void registerScript(const std::string &name);
    bool findScript(const std::string &name, int &slot);
    bool isScriptLoaded(const std::string &nameText);
    int getScriptCount();
    std::string getScriptName(int slot);
    int getLineCount(int slot);
    void addLabel(const std::string &name);
    bool labelExists(const std::string &name);
    bool findLabel(const std::string &name, int &line);
    bool findLabelInScript(int slot, const std::string &name, int &line);
    std::string getLineText(int slot, int line);
    std::string peekLineText(int slot, int line);
    bool isExecutableLine(int slot, int line);
    void setBreakpoint(int slot, int line, bool on);
    bool isBreakpoint(int slot, int line);
    void clearBreakpoints();
    bool getSyntaxError(int index, int &line, std::string &text);
    bool getRuntimeError(int index, int &line, std::string &text);
    bool hasSyntaxErrors();
    bool hasRuntimeErrors();
    int getCurrentScript();
    int getCurrentLine();
    void setMode(int mode);
    int getMode();
    bool isIpScript();
    void setIpScript(bool ipScript);

    // Variables: @A..@Z are 0..25, DUT 26.
    void clearVariables();
    int32_t getVariable(int index);
    void assignVariable(int index, int32_t value);
    void setDut(int32_t value);

    // Terminal.
    bool executeTerminalLine(const std::string &text);
    bool getAutoRunFlag();
    void setAutoRunFlag(bool on);
    bool getExecuteProgramFlag();
    void setExecuteProgramFlag(bool on);
    bool isHaltRequested();

    // Runs.
    void reset();
    void startScript(bool step);
    void setPauseRequest(bool pause);
    bool isPauseRequested();
    void halt();
    ProcessorState getState();
    void setState(ProcessorState state);
    void setStateNoLock(ProcessorState state);
    int32_t getElapsedTime();
    bool findNextLine(int start, int &slot, int &line);
    bool moveToNextLine();
    void setScriptManager(ScriptManager *manager);

    // Statement operations.
    void wait(int64_t milliseconds);
    bool isWaitOver();
    void completeStatement();
    void proceed();
    void setNoStep(bool on);
    void setFastSequence(bool on);
    void autoStep();
    void resume();
    std::string expandText(const std::string &literal);
    void display(const std::string &literal);
    std::string getDisplayMessage(int index);
    int getDisplayMessageCount();
    void gotoLabel(const std::string &label);
    void call(const std::string &label);
    void returnFromCall();
    void callScript(const std::string &fileLiteral, const std::string &label, bool labelGiven);
    void clearScreen();
    void exitScript();
    void abort();
    void autoRun();
    void executeProgram();
    int32_t getVersion();
    int32_t isWin9x();
    int32_t isWinNt();
    bool getCommsError();
    // What the exchange statements give the run loop before they move to an exchange's first
    // state: the serial address or the station's text, the lanterns, brightness and drive code.
    void setPendingExchange(uint8_t address, const std::string &ipAddress, bool red, bool amber,
                            uint8_t bright, uint8_t driveCode);
    // A five-byte frame on the serial line; state 3 (a reply awaited) or 2.
    void sendMessage(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2, uint8_t check,
                     bool awaitReply);
    void connect(const std::string &addressText);
    void disconnect(const std::string &addressText);
    void waitUsr(const std::string &literal, int32_t timeoutMs, int firstIndex, int secondIndex);
    void closeIpConnections();

    // Raw messages over IP and byte sequences (three-byte, multi-byte and UDP forms).
    void sendMessageIp(const std::string &addressText, uint8_t code, uint8_t data1, uint8_t data2,
                       bool awaitReply, bool udp);
    void sendPacketIp(const std::string &addressText, uint8_t code, const std::vector<uint8_t> &bytes,
                      bool awaitReply);
    void sendByteSequence(const std::vector<uint8_t> &bytes, bool awaitReply);
    void sendByteSequenceIp(const std::string &addressText, const std::vector<uint8_t> &bytes,
                            bool awaitReply, bool udp);
    int getRxByte(int index);
    int getTxByte(int index);

    // A multi-message text as it goes out: an odd one ends in a blank and the page separator.
    static std::string padMessageText(std::string text);
    // Sign commands: the checks, then the state from which the run loop sends the frames.
    void setAspect(uint8_t address, const std::string &aspectLiteral, bool bright);
    void setAspectIp(const std::string &addressText, const std::string &aspectLiteral, bool bright);
    void testAspect(uint8_t address, const std::string &aspectLiteral);
    void testAspectIp(const std::string &addressText, const std::string &aspectLiteral);
    void setMessage(uint8_t address, const std::string &textLiteral, bool lanterns);
    void setMessageIp(const std::string &addressText, const std::string &textLiteral, bool lanterns);

    // Broadcast and link settings for the rest of the run (restoreSettings puts them back).
    void flasherBroadcast(int32_t interval, bool bright);
    void flasherBroadcastIp(int32_t interval, bool bright, const std::string &addressText);
    void luminanceBroadcast(int32_t interval, int32_t level, bool bright);
    void luminanceBroadcastIp(int32_t interval, int32_t level, bool bright, const std::string &addressText);
    void setBaudRate(int32_t rate);
    void setParity(int32_t parity);
    void setStopBits(int32_t stopBits);
    // The low byte of the value, 5 to 8; throws 128 otherwise.
    void setDataBits(int32_t value);
    void setInterCharTimeout(int32_t ms);
    void setInterPacketTimeout(int32_t ms);
    void setReplyTimeout(int32_t ms);
    void setRetries(int32_t count);

    // IP connections, status replies and the terminal's address.
    int32_t isConnected(const std::string &addressText);
    void clearUsr(const std::string &addressText, bool all);
    void changeAddress(int32_t address);

    // Operator dialogs: the registers are filled, then the main window is asked to show the dialog.
    void prompt(const std::string &textLiteral, int32_t timeout);
    void notice(const std::string &textLiteral, int32_t timeout);
    void question(const std::string &textLiteral, int32_t defaultAnswer, int32_t timeout);
    int32_t getAnswer();
    int32_t confirm(const std::string &textLiteral, int32_t defaultAnswer, int32_t timeout);
    int32_t input(int radix, const std::string &textLiteral, int32_t minimum, int32_t maximum,
                  int32_t defaultValue, int32_t timeout);
    // INPUTFIELD: the field (of the fields' store) takes the text in the dialog's edit box.
    int32_t inputField(const std::string &fieldLiteral, const std::string &initialLiteral,
                       const std::string &promptLiteral, int32_t timeout);
    void setScriptFields(ScriptFields *fields);
    void progress(const std::string &captionLiteral, const std::string &statusLiteral, int32_t percent);
    // The main window's side (GUI thread): locked reads of the registers and the answer.
    struct DialogRegisters {
        std::string promptText;
        int32_t timeout = 0;
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t defaultValue = 0;
        int radix = 0;
        std::string inputFieldName;
        std::string inputFieldValue;
        std::string progressCaption;
        std::string progressStatus;
    };
    DialogRegisters getDialogRegisters();
    std::string getPromptText();
    int32_t getPromptTimeout();
    int32_t getInputMinimum();
    int32_t getInputMaximum();
    int32_t getInputDefault();
    int getInputRadix();
    std::string getInputFieldName();
    std::string getInputFieldValue();
    void setInputFieldValue(const std::string &text);
    std::string getProgressCaption();
    std::string getProgressStatus();
    void setUserResponse(int32_t answer);

    // Driver callbacks (driver thread, ScriptManager lock held).
    void onPacketSent();
    void onReplyReceived();
    void onStatusReply();
    void onReplyFailed();

    // The settings saved at reset go back to the settings and the driver at the end of a run.
    void restoreSettings();

protected:
    int run() override;

private:
    enum class Cycle { Sleep, NoSleep, End };

    // One member read or written under the lock.
    template <typename T> T readLocked(const T &member) const
    {
        Lock lock(m_lock);
        return member;
    }
    template <typename T> void writeLocked(T &member, const T &value)
    {
        Lock lock(m_lock);
        member = value;
    }

    Cycle step(ProcessorState state, bool ipScript);
    void executeCurrentLine();
    Cycle lineDone();
    void failLine(int line, const std::string &text);
    void addSyntaxError(int line, const std::string &text, int slot);
    bool readScript(const std::string &path, int slot);
    bool openScriptFile(const std::string &path);
    void closeScriptFile();
    bool readScriptLine(std::string &text, bool &more);
    void prepassAndCheck(int slot, bool &failed, int *ipDeclarationLine);
    void startDelay(int64_t milliseconds, ProcessorState next);
    // Finds the station of an IP exchange and makes it the manager's driver; throws 134/140/136.
    // A raw message names a missing station by the connection it lacks (136), a sign command by
    // the configuration (140).
    void bindIpStation(const std::string &addressText, bool missingIsNoConnection = false);
    void sendExchange(ProcessorState state, bool ipScript);
    void multiMessageStep();
    void awaitUsrStep();
    Cycle connectStep();
    Cycle disconnectStep();
    void saveSettings();
    // Asks the current driver to re-read its settings; in a serial script waits (lock released)
    // until the driver's thread has applied this request.
    void applySettingsAndWait();
    // The retries and the waiting state of an exchange, before its frame is handed over (lock
    // held); false when there is no manager to send through.
    bool prepareSerialExchange(bool awaitReply);
    bool prepareIpExchange(const std::string &addressText, bool awaitReply, uint8_t firstByte);
    // A UDP datagram that completes its statement.
    void sendDatagram(const std::string &addressText, const DataPacket &packet);
    // The IP broadcaster becomes the manager's driver and re-reads the broadcast settings.
    void restartBroadcaster();
    // Throws 103 past 24 hours.
    static void checkDialogTimeout(int32_t seconds);
    // The IP device's catalogue mnemonic for a message (empty: none) or an aspect (throws 138
    // without an indicator), after the address and station checks; binds the manager to the station.
    std::string ipDeviceMnemonic(const std::string &addressText, bool forMessage);
    // Shared steps of SETASPECT and TESTASPECT after the device's checks.
    void resolveAspect(const std::string &mnemonic, const std::string &aspectText, bool lanternsFromAspect);
    void prepareMessage(const std::string &textLiteral, bool lanterns);
    // The answer of a dialog that waited: the stored answer, or a refusal when none was stored.
    int32_t answerAfterRequest();
    static void requireIpAddress(const std::string &address);
    void endOfRun();

    mutable CriticalSection m_lock;
    IpProcessor *m_ipProcessor;
    IpClientDriver *m_ipClientDriver;
    IpSlaveLookup *m_ipSlaves;
    IpSecondaryStation *m_ipStation = nullptr;
    ScriptManager *m_scriptManager = nullptr;
    SettingsEvent *m_settingsEvent;
    Parser m_parser;

    std::array<std::vector<Line>, MaximumScripts> m_scripts;
    std::array<std::map<std::string, int>, MaximumScripts> m_labels;
    std::map<std::string, int, NoCaseLess> m_scriptNames;
    std::array<std::map<int, bool>, MaximumScripts> m_breakpoints;
    std::ifstream m_scriptFile;
    std::string m_scriptFileName;
    std::string m_scriptFolder;
    bool m_subScriptFailed = false;

    int m_currentScript = 0;
    int m_currentLine = 0;
    // The line whose statement began the exchange under way (run-loop failures are its errors).
    int m_exchangeLine = 0;
    std::array<int32_t, VariableCount> m_variables{};
    std::vector<Exception> m_syntaxErrors;
    std::vector<Exception> m_runtimeErrors;
    std::vector<std::string> m_displayMessages;
    std::vector<int> m_callStack;
    std::vector<int> m_callScriptStack;
    std::vector<int> m_returnLineStack;

    ProcessorState m_state = ProcessorState::Idle;
    bool m_continuousRun = false;
    bool m_pauseRequested = false;
    bool m_noStep = false;
    bool m_fastSequence = false;
    bool m_haltRequested = false;
    bool m_autoRun = true;
    bool m_executeProgram = false;
    int m_mode = OffMode;
    Timer m_waitTimer;
    int64_t m_waitDuration = 0;
    Timer m_elapsedTimer;

    // The exchange the run loop carries on.
    uint8_t m_address = 0;
    std::string m_ipAddress;
    bool m_amber = false;
    bool m_red = false;
    uint8_t m_bright = 0;
    uint8_t m_driveCode = 0;
    bool m_lanterns = false;
    bool m_partFailed = false;
    int m_messagePosition = 1;
    std::string m_messageData;
    // WAITUSR.
    std::string m_usrAddress;
    int64_t m_usrTimeoutMs = 0;
    int m_usrFirst = 0;
    int m_usrSecond = 0;
    Timer m_usrTimer;

    // Operator dialogs.
    DialogRegisters m_dialog;
    ScriptFields *m_fields = nullptr;
    int32_t m_answer = 0;
    bool m_answerGiven = false;
    // Set when the main window stores an answer: a dialog it refused stores none.
    bool m_responseStored = false;

    struct SavedSettings {
        int serialRetries = 0, ipRetries = 0, replyTimeout = 0;
        int baudRate = 0, parity = 0, stopBits = 0, dataBits = 0;
        int interCharacterTimeout = 0, interPacketDelay = 0, turnaroundDelay = 0;
        int flasherSync = 0, flasherSyncInterval = 0, flasherSyncDimBright = 0;
        int luminance = 0, luminanceInterval = 0, luminanceLevel = 0, luminanceDimBright = 0;
        int ipBroadcastMethod = 0;
        std::string multicastAddress;
    } m_saved;
};
