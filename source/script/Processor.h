#pragma once
#include "core/events/EventListManager.h"
#include "core/threads/Active.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"
#include "core/threads/Lock.h"
#include "core/threads/Timer.h"
#include "script/Parser.h"
#include "script/ProcessorState.h"
#include "script/ScriptLines.h"
#include "script/ScriptLogFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataPacket;
class IpClientDriver;
class IpProcessor;
class IpSecondaryStation;
class IpSlaveLookup;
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
    // Loading runs on the GUI thread. Every so many characters read or checked (a line counting
    // one more for its end) it lets the window handle its events (Signaller::pumpMessages), so
    // that the window goes on answering through a large script.
    static constexpr std::size_t LoadWorkPerPump = 64 * 1024;
    static constexpr int VariableCount = 27;
    static constexpr int OffMode = 11;
    // How long the end of a run waits for the driver to apply the restored settings.
    static constexpr uint32_t SettingsWaitMs = 5000;
    static constexpr uint32_t StationStopMs = 5000;

    // One line of a script; the store keeps a script's lines compactly (ScriptLines), every line
    // numbered by its 0-based index and reached by that number alone.
    using Line = ScriptLine;
    struct Exception {
        int32_t line = 0;
        std::string text;
    };

    Processor(IpProcessor *ipProcessor, IpClientDriver *ipClientDriver, IpSlaveLookup *ipSlaves,
              SettingsEvent *settingsEvent);
    ~Processor() override;

    // Loading and the store.
    bool openScript(const std::string &path);
    // Why the last script file could not be opened (not a regular file, far too large, no
    // rights), naming it; empty when it opened or simply does not exist.
    std::string getOpenError();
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
    // The whole line (its flag, number and text), as getLineText under the lock.
    Line getLine(int slot, int line);
    // The stored lines of a slot, for the script viewer to show without a copy of every line: the
    // store is replaced, never emptied, when the scripts are cleared, so what the viewer holds
    // stays as it was loaded. Null when the slot holds no script. Read it on the GUI thread only,
    // which alone adds lines.
    std::shared_ptr<const ScriptLines> getScriptLines(int slot);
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

    // Script counters, arrays and string fields. Every name and text argument is the literal as
    // written; it is expanded each time, and the expanded text (case counts) is the key.
    bool counterExists(const std::string &name);
    bool arrayExists(const std::string &name);
    bool fieldExists(const std::string &name);
    void defineCounter(const std::string &name);
    void incCounter(const std::string &name);
    void setCounter(const std::string &name, int32_t value);
    int32_t getCounter(const std::string &name);
    void defineArray(const std::string &name, int32_t size);
    void setArray(const std::string &name, int32_t index, int32_t value);
    int32_t getArray(const std::string &name, int32_t index);
    int32_t getArraySize(const std::string &name);
    void defineField(const std::string &name);
    void setField(const std::string &name, const std::string &text);
    std::string getField(const std::string &name);
    void logField(const std::string &name);
    void clearCounters();
    void clearArrays();
    void clearFields();
    // What the script viewer lists, copied under the lock by stored (expanded) name in order of
    // definition, so the GUI thread neither races a definition nor expands a name again.
    struct NamedData {
        std::vector<std::pair<std::string, int32_t>> counters;
        std::vector<std::pair<std::string, std::vector<int32_t>>> arrays;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    NamedData getNamedData();

    // Script-defined statistics (kept by DynamicStatistics).
    void defineStat(const std::string &name);
    void defineStatGroup(const std::string &name);
    void incStat(int32_t address, const std::string &name);
    void incStatIp(const std::string &station, const std::string &name);
    int32_t getStat(int32_t address, const std::string &name);
    int32_t getStatIp(const std::string &station, const std::string &name);

    // The script log: one line per call, appended and closed at once, a new numbered file past
    // the rotation size; a line that cannot be written waits until it can.
    void writeLogLine(const std::string &text);
    // Lines written together, then the statement is done.
    void writeLogLines(const std::vector<std::string> &lines);
    void openLogFile();
    void resetLogFileIndex();
    void setLogFile(const std::string &fileName);
    void setLogExtension(const std::string &extension);
    void log(const std::string &literal);
    void showLog(const std::string &fileLiteral);
    void printLog(const std::string &fileLiteral);
    int32_t getLogFileNumber();
    std::string getRequestedLogFile();
    std::string getCurrentLogFile();
    // Which file the last failed write of the script log was for and why; empty before any.
    std::string getLogWriteErrorText();
    // Script log lines still waiting for their file to be written again.
    std::size_t getLogWaitingCount();
    void setLogRetryInterval(int intervalMs);
    // The last try, at shutdown: what waits is written if it can be, else counted.
    RotatingLogFile::Unwritten finishLog();
    // The local date and time of log names, the header and events; tests fix it.
    void setLocalClock(std::function<SystemTime()> clock);
    SystemTime localNow();

    // Script events (the event store's entries of this mode).
    void addEvent(const std::string &description, int32_t state, const std::string &information,
                  int32_t progress);
    void addEventDetail(const std::string &description, int32_t state, const std::string &information,
                        int32_t progress);
    void setEventState(int32_t state);
    void setEventDetailState(int32_t state);
    void updateEvent(const std::string &description, int32_t state, const std::string &information,
                     int32_t progress);
    void updateEventDetail(const std::string &description, int32_t state, const std::string &information,
                           int32_t progress);

    // Script log reports. Serial forms take the address (its low 8 bits), IP forms the station
    // name and whether ALL was written.
    void logHeader();
    void logCommsStats(int32_t address);
    void logCommsStatsIp(const std::string &station, bool all);
    void logMessageStats(int32_t address);
    void logMessageStatsIp(const std::string &station, bool all);
    void logEmiStats(int32_t address);
    void logEmiStatsIp(const std::string &station, bool all);
    void logEmsStats(int32_t address);
    void logEmsStatsIp(const std::string &station, bool all);
    void logVmsStats(int32_t address);
    void logVmsStatsIp(const std::string &station, bool all);
    void logMs3Stats(int32_t address);
    void logMs3StatsIp(const std::string &station, bool all);
    void logMs4Stats(int32_t address);
    void logMs4StatsIp(const std::string &station, bool all);
    void logEmi94xxStats(int32_t address);
    void logEmi94xxStatsIp(const std::string &station, bool all);
    void logDynamicStats(int32_t address);
    void logDynamicStatsIp(const std::string &station, bool all);
    void logDeviceDetails(int32_t address);
    void logDeviceDetailsIp(const std::string &station);
    void logDeviceStats(int32_t address);
    void logDeviceStatsIp(const std::string &station);

    // The device table of the serial and IP scripts (transponder 0 of LCC 0). Type, geographic
    // address and serial number are literals; IP forms take the expanded station text.
    void setDevice(int32_t address, const std::string &type, const std::string &geographicAddress,
                   const std::string &serialNumber);
    void setDeviceIp(const std::string &station, const std::string &type,
                     const std::string &geographicAddress, const std::string &serialNumber);
    int32_t isSignType(int32_t address, const std::string &type);
    int32_t isSignTypeIp(const std::string &station, const std::string &type);
    int32_t isEmi(int32_t address);
    int32_t isEmiIp(const std::string &station);
    int32_t isEms(int32_t address);
    int32_t isEmsIp(const std::string &station);
    int32_t isVms(int32_t address);
    int32_t isVmsIp(const std::string &station);
    int32_t isMs3(int32_t address);
    int32_t isMs3Ip(const std::string &station);
    int32_t isMs4(int32_t address);
    int32_t isMs4Ip(const std::string &station);
    int32_t isEmi94xx(int32_t address);
    int32_t isEmi94xxIp(const std::string &station);
    int32_t getVmsProtocol(int32_t address);
    int32_t getVmsProtocolIp(const std::string &station);
    int32_t getCieType(int32_t address);
    int32_t getCieTypeIp(const std::string &station);
    void setVmsCieMode(int32_t address, int32_t mode);
    void setVmsCieModeIp(const std::string &station, int32_t mode);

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
    // INPUTFIELD: the string field takes the text in the dialog's edit box.
    int32_t inputField(const std::string &fieldLiteral, const std::string &initialLiteral,
                       const std::string &promptLiteral, int32_t timeout);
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
    // The next line in place in the file read (valid until the file is closed).
    bool readScriptLine(std::string_view &text, bool &more);
    void prepassAndCheck(int slot, bool &failed, int *ipDeclarationLine);
    // Counts the characters that loading has read or checked; every LoadWorkPerPump of them the
    // window handles what waits for it. Called with no lock held.
    void noteLoadWork(std::size_t characters);
    // The same count while a file is read: true when the window is due to handle its events (the
    // caller tells it of the lines read so far, then lets it, with no lock held). Only counts.
    bool loadWorkDue(std::size_t characters);
    // The store of a slot (made on first use) and, for reading, of any slot (an empty one when the
    // slot holds none). Under the lock.
    ScriptLines &storeOf(int slot);
    const ScriptLines &linesOf(int slot) const;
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
    void endOfRun();

    mutable CriticalSection m_lock;
    IpProcessor *m_ipProcessor;
    IpClientDriver *m_ipClientDriver;
    IpSlaveLookup *m_ipSlaves;
    IpSecondaryStation *m_ipStation = nullptr;
    ScriptManager *m_scriptManager = nullptr;
    SettingsEvent *m_settingsEvent;
    Parser m_parser;

    std::array<std::shared_ptr<ScriptLines>, MaximumScripts> m_scripts;
    std::array<std::map<std::string, int>, MaximumScripts> m_labels;
    std::map<std::string, int, NoCaseLess> m_scriptNames;
    std::array<std::map<int, bool>, MaximumScripts> m_breakpoints;
    // The script file being read, read whole once it has passed the checks of a data file, and
    // where its next line begins.
    std::string m_scriptFile;
    std::size_t m_scriptFileAt = 0;
    std::string m_openError;
    std::string m_scriptFileName;
    std::string m_scriptFolder;
    bool m_subScriptFailed = false;
    std::size_t m_loadWork = 0;

    int m_currentScript = 0;
    int m_currentLine = 0;
    // The line whose statement began the exchange under way (run-loop failures are its errors).
    int m_exchangeLine = 0;
    std::array<int32_t, VariableCount> m_variables{};
    // Counters, arrays and fields by expanded name; the order maps give the order of definition.
    std::map<std::string, int32_t> m_counters;
    std::map<int, std::string> m_counterOrder;
    int m_counterCount = 0;
    std::map<std::string, std::map<int, int32_t>> m_arrays;
    std::map<std::string, int32_t> m_arraySizes;
    std::map<int, std::string> m_arrayOrder;
    int m_arrayCount = 0;
    std::map<std::string, std::string> m_fields;
    std::map<int, std::string> m_fieldOrder;
    int m_fieldCount = 0;
    // The script log: its file (its name in the LOG folder, the number in brackets and the
    // extension that rotation writes) and whether this run has chosen it.
    ScriptLogFile m_scriptLog;
    bool m_logFileChosen = false;
    std::string m_requestedLogFile;
    std::function<SystemTime()> m_localClock;
    // The event this interpreter made last and, per mode, the index of its last sub-event.
    int32_t m_currentEvent = 0;
    std::array<int32_t, EventListManager::modeCount> m_currentSubEvent{};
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
