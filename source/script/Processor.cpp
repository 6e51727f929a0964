/*
 * Loads script files into numbered slots, checks them, and runs them as a state machine.
 * openScript reads the main script into slot 0, pre-passes every line with text (recording labels
 * and loading CALLSCRIPT sub-scripts into later slots through loadScript), then checks each line's
 * syntax; reset then clears the run state and snapshots the configuration that restoreSettings
 * writes back when the run ends. run calls step for the current state, which executes a line
 * through the Parser, times a wait, or sends an exchange. The driver's callbacks then move the
 * waiting states on through the sentMoves and replyMoves tables. m_lock guards the shared state
 * and is taken again by methods that already hold it, for example findLabel within gotoLabel.
 * Calls that wait on other threads are made with it released.
 */
#include "script/Processor.h"
#include "script/IpStationText.h"

#include "comms/link/IpClientDriver.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "core/base/Crc.h"
#include "core/base/Utilities.h"
#include "core/base/Version.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "core/settings/Validation.h"
#include "core/threads/Lock.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"
#include "script/RuntimeException.h"
#include "script/ScriptError.h"
#include "script/ScriptFolder.h"
#include "script/ScriptManager.h"
#include "script/TextExpander.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

// Pause between cycles that return Sleep, so that a state that only polls (a wait, an awaited
// reply) does not spin.
constexpr uint32_t cycleSleepMs = 1;
// Marks "no IP declaration line seen" in openScript and "no failed exchange" in sendExchange.
constexpr int notFound = -1;
// At most this many message bytes are copied into one IP multi-message send buffer.
constexpr std::size_t ipMultiMessageLimit = 1020;

// True for the states that only a driver callback leaves. step keeps polling them, while any other
// state step has no case for ends the run.
bool waitsForCallback(ProcessorState state)
{
    switch (state) {
    case ProcessorState::AwaitSentNoReply:
    case ProcessorState::AwaitSentThenReply:
    case ProcessorState::AwaitReply:
    case ProcessorState::AwaitIpSent:
    case ProcessorState::AwaitIpReply:
    case ProcessorState::SetAspectAwaitSent:
    case ProcessorState::SetAspectAwaitReply:
    case ProcessorState::IpSetAspectAwaitSent:
    case ProcessorState::IpSetAspectAwaitReply:
    case ProcessorState::StatusRequestAwaitSent:
    case ProcessorState::StatusRequestAwaitReply:
    case ProcessorState::TestAwaitSent:
    case ProcessorState::TestAwaitReply:
    case ProcessorState::TestResultRequestAwaitSent:
    case ProcessorState::TestResultRequestAwaitReply:
    case ProcessorState::MessagePartAwaitSent:
    case ProcessorState::MessagePartAwaitReply:
    case ProcessorState::MessageEndAwaitSent:
    case ProcessorState::MessageEndAwaitReply:
    case ProcessorState::IpMessageAwaitSent:
    case ProcessorState::IpMessageAwaitReply:
        return true;
    default:
        return false;
    }
}

// The packet-sent moves: a state that waited for its frame to leave.
struct Move {
    // A state and the state it moves to. Within each table below a from-state appears only once,
    // so the first match found is the only one.
    ProcessorState from;
    ProcessorState to;
};
// onReplyFailed applies this table too, so a request that failed before it left is treated as sent
// and then answered.
constexpr Move sentMoves[] = {
    {ProcessorState::AwaitSentNoReply, ProcessorState::LineDone},
    {ProcessorState::AwaitSentThenReply, ProcessorState::AwaitReply},
    {ProcessorState::AwaitIpSent, ProcessorState::AwaitIpReply},
    {ProcessorState::SetAspectAwaitSent, ProcessorState::SetAspectAwaitReply},
    {ProcessorState::IpSetAspectAwaitSent, ProcessorState::IpSetAspectAwaitReply},
    {ProcessorState::StatusRequestAwaitSent, ProcessorState::StatusRequestAwaitReply},
    {ProcessorState::TestAwaitSent, ProcessorState::TestAwaitReply},
    {ProcessorState::TestResultRequestAwaitSent, ProcessorState::TestResultRequestAwaitReply},
    {ProcessorState::MessagePartAwaitSent, ProcessorState::MessagePartAwaitReply},
    {ProcessorState::MessageEndAwaitSent, ProcessorState::MessageEndAwaitReply},
    {ProcessorState::IpMessageAwaitSent, ProcessorState::IpMessageAwaitReply},
};
// The reply moves that need no delay.
constexpr Move replyMoves[] = {
    {ProcessorState::AwaitReply, ProcessorState::LineDone},
    {ProcessorState::AwaitIpReply, ProcessorState::LineDone},
    {ProcessorState::IpSetAspectAwaitReply, ProcessorState::LineDone},
    {ProcessorState::IpMessageAwaitReply, ProcessorState::LineDone},
    {ProcessorState::StatusRequestAwaitReply, ProcessorState::LineDone},
    {ProcessorState::TestResultRequestAwaitReply, ProcessorState::LineDone},
    {ProcessorState::MessagePartAwaitReply, ProcessorState::MessageStep},
    {ProcessorState::MessageEndAwaitReply, ProcessorState::MessageEnded},
};

// A linear search for the current state. On a match it writes the target into state and returns
// true; otherwise state is left as it was.
bool applyMove(const Move *moves, std::size_t count, ProcessorState &state)
{
    for (std::size_t i = 0; i < count; ++i)
        if (moves[i].from == state) {
            state = moves[i].to;
            return true;
        }
    return false;
}

} // namespace

// Compares names ignoring ASCII letter case, so "Main.scr" and "MAIN.SCR" are neither less than
// the other.
bool NoCaseLess::operator()(const std::string &a, const std::string &b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// The collaborators are kept as plain pointers. Each use below of the slave lookup, the client
// driver and the settings event checks it for null first.
Processor::Processor(IpProcessor *ipProcessor, IpClientDriver *ipClientDriver, IpSlaveLookup *ipSlaves,
                     SettingsEvent *settingsEvent)
    : m_ipProcessor(ipProcessor), m_ipClientDriver(ipClientDriver), m_ipSlaves(ipSlaves),
      m_settingsEvent(settingsEvent)
{
}

Processor::~Processor()
{
    stopAndWait();
}

// ---------------------------------------------------------------------------------------------
// The store

bool Processor::openScript(const std::string &path)
{
    // Everything from the previous script is dropped, because slots, labels and errors are all
    // rebuilt below. The work count restarts so that the first message pump comes after a full
    // quota.
    clearScripts();
    m_loadWork = 0;
    const ScriptFolder::PathParts parts = ScriptFolder::split(path);
    {
        Lock lock(m_lock);
        m_scriptFolder = parts.folder;
        m_scriptFileName = parts.name;
    }
    // A file that cannot be read leaves no partly loaded slots behind.
    if (!readScript(path, 0)) {
        clearScripts();
        return false;
    }
    // Errors recorded while reading, such as over-long lines, already count as failure. Checking
    // still runs so that every error gets listed.
    bool failed = hasSyntaxErrors();
    int ipDeclarationLine = notFound;
    prepassAndCheck(0, failed, &ipDeclarationLine);
    const int mode = getMode();
    if (mode == Parser::IpScriptMode && !isIpScript()) {
        addSyntaxError(0, ScriptError::TesterIpMissingForIpMode, 0);
        failed = true;
    } else if (mode == Parser::SerialScriptMode && isIpScript()) {
        addSyntaxError(std::max(ipDeclarationLine, 0), ScriptError::TesterIpNotAllowedInSerialMode, 0);
        failed = true;
    }
    // reset runs only for a script that passed, taking the settings snapshot for this run.
    if (failed || m_subScriptFailed)
        return false;
    reset();
    return true;
}

// Reads the whole file into memory and then splits it into lines twice: once to size the store,
// once to store the lines. registerScript maps the name to m_currentScript, which every caller has
// set to slot beforehand.
bool Processor::readScript(const std::string &path, int slot)
{
    if (!openScriptFile(path))
        return false;
    registerScript(ScriptFolder::split(path).name);
    {
        // The lines are counted first, so that the store takes its room at once; the window goes
        // on handling its events meanwhile, as while the lines are stored.
        ScriptLines::Room room;
        // Each line counts its characters plus one for its end towards the pump quota, in this
        // pass as in the next.
        for (bool more = true; more;) {
            std::string_view text;
            readScriptLine(text, more);
            room.add(text);
            noteLoadWork(text.size() + 1);
        }
        // Rewinds to the start so that the second pass reads the same lines again.
        m_scriptFileAt = 0;
        Lock lock(m_lock);
        storeOf(slot).reserve(room);
    }
    // The viewer is told of the lines read so far, all up to a line in one notification (sent: it
    // shows them before the next one comes), before the window handles its events, before a line's
    // error is posted, and at the end; not once a line. No lock is held.
    int announced = -1;
    // Sends only when last is past what was already announced, so the repeated calls below never
    // repeat a notification. With n lines read, the last index is n - 1.
    const auto announce = [&](int last) {
        if (last <= announced)
            return;
        Signaller::getInstance()->signalScriptLineLoaded(slot, last);
        announced = last;
    };
    // Even an empty file gives one empty line from readScriptLine, so n ends at 1 or more.
    bool more = true;
    int n = 0;
    while (more) {
        // A run of lines is stored under one hold of the lock, up to a line the window is to hear
        // of: one too long, or one after which the window is due to handle its events.
        bool tooLong = false;
        bool pumpDue = false;
        {
            Lock lock(m_lock);
            ScriptLines &lines = storeOf(slot);
            while (more && !tooLong && !pumpDue) {
                std::string_view text;
                readScriptLine(text, more);
                lines.append(text);
                // The length test uses the text alone. An over-long line is still stored, and its
                // error is added once the lock is released.
                tooLong = text.size() > MaximumLineLength;
                pumpDue = loadWorkDue(text.size() + 1);
                ++n;
            }
        }
        if (tooLong) {
            announce(n - 1);
            addSyntaxError(n - 1, ScriptError::StatementTooLong, slot);
        }
        if (pumpDue) {
            announce(n - 1);
            Signaller::pumpMessages();
        }
    }
    // Covers the lines after the last announcement, including the final one.
    announce(n - 1);
    closeScriptFile();
    return true;
}

// The check of any line comes only after every line of the slot has been pre-passed, so labels and
// sub-scripts from later lines are already in place.
void Processor::prepassAndCheck(int slot, bool &failed, int *ipDeclarationLine)
{
    // The passes read the lines that hold text, in place: an empty line or one of blanks holds no
    // statement, label or error (the Parser meets its end at once and does nothing), so it is
    // neither pre-passed nor checked and stays not executable. A slot's lines stay as they are
    // while it is checked (a sub-script that the pre-pass loads goes to a slot of its own, and a
    // line is only marked), and an over-long line is not copied for every pass.
    std::shared_ptr<ScriptLines> store;
    {
        Lock lock(m_lock);
        // The copied shared_ptr keeps the store alive through both passes, even if the slot's
        // pointer is reset in the meantime.
        store = m_scripts[slot];
    }
    if (!store)
        return;
    const ScriptLines &lines = *store;
    const int lineCount = getLineCount(slot);
    for (const ScriptLines::TextLine line : lines.textLines()) {
        {
            Lock lock(m_lock);
            // addLabel takes this as the line a LABEL names, and loadScript takes it as the line
            // to report a failed sub-script on.
            m_currentLine = line.number;
        }
        // Comparing before and after finds the line on which TESTER IP first turned the flag on.
        const bool wasIp = isIpScript();
        try {
            const bool executable = m_parser.prepass(line.text, *this);
            Lock lock(m_lock);
            store->setExecutable(line.number, executable);
        } catch (const SyntaxException &e) {
            addSyntaxError(line.number, e.getText(), slot);
            failed = true;
        }
        if (ipDeclarationLine && !wasIp && isIpScript() && *ipDeclarationLine == notFound)
            *ipDeclarationLine = line.number;
        noteLoadWork(line.text.size() + 1);
    }
    if (lineCount > 0) {
        // Where the pass over every line ends.
        Lock lock(m_lock);
        m_currentLine = lineCount - 1;
    }
    // checkSyntax keeps its failure instead of throwing, so the error text is read from the
    // parser.
    for (const ScriptLines::TextLine line : lines.textLines()) {
        if (!m_parser.checkSyntax(line.text, *this)) {
            addSyntaxError(line.number, m_parser.getSyntaxException().getText(), slot);
            failed = true;
        }
        noteLoadWork(line.text.size() + 1);
    }
    // Checking builds statements but never runs them, so the last one is dropped.
    m_parser.deleteStatement();
}

void Processor::noteLoadWork(std::size_t characters)
{
    if (loadWorkDue(characters))
        Signaller::pumpMessages();
}

// Example: were LoadWorkPerPump 1000, lines of 99 characters (100 counted) make it due at the
// tenth line. The count then starts again from zero, and the excess over the quota is not carried
// over.
bool Processor::loadWorkDue(std::size_t characters)
{
    m_loadWork += characters;
    if (m_loadWork < LoadWorkPerPump)
        return false;
    m_loadWork = 0;
    return true;
}

// Creates the slot's store on first use; the caller holds m_lock.
ScriptLines &Processor::storeOf(int slot)
{
    std::shared_ptr<ScriptLines> &store = m_scripts[slot];
    if (!store)
        store = std::make_shared<ScriptLines>();
    return *store;
}

// A slot out of range or never filled reads as one shared, default-built store rather than
// failing.
const ScriptLines &Processor::linesOf(int slot) const
{
    static const ScriptLines none;
    return slot >= 0 && slot < MaximumScripts && m_scripts[slot] ? *m_scripts[slot] : none;
}

// Loads a CALLSCRIPT sub-script into the next slot, whose number is the count of names registered
// so far. The caller's slot and line are saved first, so that a load failure is reported on the
// CALLSCRIPT line and the pre-pass resumes where it was.
bool Processor::loadScript(const std::string &nameText)
{
    int callingScript, callingLine;
    {
        Lock lock(m_lock);
        callingScript = m_currentScript;
        callingLine = m_currentLine;
    }
    // The name is expanded against the current variables before it is split. Only a sub-folder
    // that ScriptFolder accepts is searched, relative to the main script's folder.
    const ScriptFolder::PathParts parts = ScriptFolder::split(expandText(nameText));
    std::string path;
    const bool found =
        ScriptFolder::isSafeSubFolder(parts.folder) &&
        findScriptFile(m_scriptFolder + ScriptFolder::toNative(parts.folder), parts.name, path);
    const int slot = getScriptCount();
    {
        Lock lock(m_lock);
        m_currentScript = slot;
        m_currentLine = 0;
    }
    bool failed = false;
    // A file that is missing, unreadable or empty gives one error, on the calling line of the
    // calling script.
    if (!found || !readScript(path, slot) || getLineCount(slot) == 0) {
        addSyntaxError(callingLine, ScriptError::ScriptEmptyOrFailedToOpen, callingScript);
        failed = true;
    } else {
        // No IP declaration line is tracked inside a sub-script.
        prepassAndCheck(slot, failed, nullptr);
    }
    Lock lock(m_lock);
    // Each load overwrites the flag with its own outcome.
    m_subScriptFailed = failed;
    m_currentScript = callingScript;
    m_currentLine = callingLine;
    return !failed;
}

bool Processor::findScriptFile(const std::string &folder, const std::string &name, std::string &path)
{
    return ScriptFolder::find(folder, name, path);
}

void Processor::setScriptFolder(const std::string &folder)
{
    Lock lock(m_lock);
    m_scriptFolder = folder;
}

bool Processor::openScriptFile(const std::string &path)
{
    closeScriptFile();
    std::string text;
    std::string error;
    const platform::DataFile::Status status = platform::DataFile::read(path, text, error);
    {
        Lock lock(m_lock);
        // The reader's text is kept only for a refused file and cleared otherwise, so getOpenError
        // tells why the last refused open failed.
        m_openError = status == platform::DataFile::Status::Refused ? error : std::string();
    }
    if (status != platform::DataFile::Status::Opened)
        return false;
    m_scriptFile = std::move(text);
    m_scriptFileAt = 0;
    return true;
}

void Processor::closeScriptFile()
{
    m_scriptFile = std::string();
    m_scriptFileAt = 0;
}

std::string Processor::getOpenError()
{
    Lock lock(m_lock);
    return m_openError;
}

// Always returns true; more turns false at the end of the data. For "A\r\nB\n" the calls give "A"
// (skipping CR and LF together), "B", and then an empty last line with more false. Data with no
// line end comes back whole as one line.
bool Processor::readScriptLine(std::string_view &text, bool &more)
{
    // CR, LF and CR LF each end one line; the characters before the end are taken in one piece.
    const std::size_t size = m_scriptFile.size();
    std::size_t end = m_scriptFileAt;
    while (end < size && m_scriptFile[end] != '\r' && m_scriptFile[end] != '\n')
        ++end;
    text = std::string_view(m_scriptFile).substr(m_scriptFileAt, end - m_scriptFileAt);
    if (end == size) {
        m_scriptFileAt = size;
        more = false;
        return true;
    }
    m_scriptFileAt = end + 1;
    if (m_scriptFile[end] == '\r' && m_scriptFileAt < size && m_scriptFile[m_scriptFileAt] == '\n')
        ++m_scriptFileAt;
    return true;
}

void Processor::clearScripts()
{
    {
        Lock lock(m_lock);
        for (int i = 0; i < MaximumScripts; ++i) {
            // Replaced, not emptied: the viewer may still show the lines it was given.
            m_scripts[i].reset();
            m_labels[i].clear();
            m_breakpoints[i].clear();
        }
        m_syntaxErrors.clear();
        m_runtimeErrors.clear();
        m_scriptNames.clear();
        m_displayMessages.clear();
        m_callStack.clear();
        m_callScriptStack.clear();
        m_returnLineStack.clear();
        m_subScriptFailed = false;
        m_currentLine = 0;
        m_currentScript = 0;
        clearCounters();
        clearArrays();
        clearFields();
        // Outside terminal mode the IP flag is cleared with everything else. In terminal mode a
        // TESTER IP typed earlier stays in force between lines.
        if (m_mode != Parser::TerminalMode)
            m_parser.setIpScript(false);
    }
    // The reset signal is sent after the lock is released.
    Signaller::getInstance()->signalScriptReset();
}

void Processor::registerScript(const std::string &name)
{
    Lock lock(m_lock);
    // Loading a name again replaces its old slot mapping.
    m_scriptNames[name] = m_currentScript;
}

bool Processor::findScript(const std::string &name, int &slot)
{
    Lock lock(m_lock);
    const auto found = m_scriptNames.find(name);
    if (found == m_scriptNames.end())
        return false;
    slot = found->second;
    return true;
}

bool Processor::isScriptLoaded(const std::string &nameText)
{
    int slot;
    return findScript(ScriptFolder::split(expandText(nameText)).name, slot);
}

int Processor::getScriptCount()
{
    Lock lock(m_lock);
    return static_cast<int>(m_scriptNames.size());
}

// A linear search of the name map; a slot no name maps to reads as "UNKNOWN".
std::string Processor::getScriptName(int slot)
{
    Lock lock(m_lock);
    for (const auto &[name, index] : m_scriptNames)
        if (index == slot)
            return name;
    return "UNKNOWN";
}

int Processor::getLineCount(int slot)
{
    Lock lock(m_lock);
    return linesOf(slot).count();
}

Processor::Line Processor::getLine(int slot, int line)
{
    Lock lock(m_lock);
    return linesOf(slot).line(line);
}

std::shared_ptr<const ScriptLines> Processor::getScriptLines(int slot)
{
    Lock lock(m_lock);
    if (slot < 0 || slot >= MaximumScripts)
        return nullptr;
    return m_scripts[slot];
}

// The label belongs to the script being pre-passed and names its current line. The pre-pass
// refuses a duplicate before it gets here.
void Processor::addLabel(const std::string &name)
{
    Lock lock(m_lock);
    m_labels[m_currentScript][name] = m_currentLine;
}

bool Processor::labelExists(const std::string &name)
{
    int line;
    return findLabel(name, line);
}

bool Processor::findLabel(const std::string &name, int &line)
{
    Lock lock(m_lock);
    return findLabelInScript(m_currentScript, name, line);
}

bool Processor::findLabelInScript(int slot, const std::string &name, int &line)
{
    // Taken again while findLabel already holds it.
    Lock lock(m_lock);
    if (slot < 0 || slot >= MaximumScripts)
        return false;
    const auto found = m_labels[slot].find(name);
    if (found == m_labels[slot].end())
        return false;
    line = found->second;
    return true;
}

std::string Processor::getLineText(int slot, int line)
{
    Lock lock(m_lock);
    return peekLineText(slot, line);
}

// The caller must hold m_lock; getLineText is the locked form.
std::string Processor::peekLineText(int slot, int line)
{
    return std::string(linesOf(slot).text(line));
}

bool Processor::isExecutableLine(int slot, int line)
{
    Lock lock(m_lock);
    return linesOf(slot).executable(line);
}

// A breakpoint can be set off again, and isBreakpoint treats an entry set false the same as no
// entry.
void Processor::setBreakpoint(int slot, int line, bool on)
{
    Lock lock(m_lock);
    if (slot >= 0 && slot < MaximumScripts)
        m_breakpoints[slot][line] = on;
}

bool Processor::isBreakpoint(int slot, int line)
{
    Lock lock(m_lock);
    if (slot < 0 || slot >= MaximumScripts)
        return false;
    const auto found = m_breakpoints[slot].find(line);
    return found != m_breakpoints[slot].end() && found->second;
}

void Processor::clearBreakpoints()
{
    Lock lock(m_lock);
    for (auto &map : m_breakpoints)
        map.clear();
}

namespace {

// An index outside the list returns false and leaves line and text as they were.
bool entryAt(const std::vector<Processor::Exception> &list, int index, int &line, std::string &text)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    line = list[index].line;
    text = list[index].text;
    return true;
}

} // namespace

bool Processor::getSyntaxError(int index, int &line, std::string &text)
{
    Lock lock(m_lock);
    return entryAt(m_syntaxErrors, index, line, text);
}

bool Processor::getRuntimeError(int index, int &line, std::string &text)
{
    Lock lock(m_lock);
    return entryAt(m_runtimeErrors, index, line, text);
}

bool Processor::hasSyntaxErrors()
{
    Lock lock(m_lock);
    return !m_syntaxErrors.empty();
}

bool Processor::hasRuntimeErrors()
{
    Lock lock(m_lock);
    return !m_runtimeErrors.empty();
}

int Processor::getCurrentScript()
{
    return readLocked(m_currentScript);
}

int Processor::getCurrentLine()
{
    return readLocked(m_currentLine);
}

void Processor::setMode(int mode)
{
    Lock lock(m_lock);
    m_mode = mode;
    m_parser.setMode(mode);
}

int Processor::getMode()
{
    return readLocked(m_mode);
}

bool Processor::isIpScript()
{
    Lock lock(m_lock);
    return m_parser.isIpScript();
}

void Processor::setIpScript(bool ipScript)
{
    Lock lock(m_lock);
    m_parser.setIpScript(ipScript);
}

void Processor::addSyntaxError(int line, const std::string &text, int slot)
{
    int index;
    {
        Lock lock(m_lock);
        m_syntaxErrors.push_back({line, text});
        index = static_cast<int>(m_syntaxErrors.size()) - 1;
    }
    // The index is the error's position in the list, sent once the lock is released.
    Signaller::getInstance()->signalScriptSyntaxError(index, slot);
}

// ---------------------------------------------------------------------------------------------
// Variables and the terminal

void Processor::clearVariables()
{
    Lock lock(m_lock);
    m_variables.fill(0);
}

int32_t Processor::getVariable(int index)
{
    Lock lock(m_lock);
    if (index < 0 || index >= VariableCount)
        throw RuntimeException(ScriptError::BadVariable);
    return m_variables[index];
}

void Processor::assignVariable(int index, int32_t value)
{
    Lock lock(m_lock);
    // The last variable cannot be assigned: VariableCount - 1 is refused here, although
    // getVariable reads it. Only setDut writes it, and only outside an IP script. A successful
    // assignment also ends the line.
    if (index < 0 || index >= VariableCount - 1)
        throw RuntimeException(ScriptError::BadVariable);
    m_variables[index] = value;
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::setDut(int32_t value)
{
    Lock lock(m_lock);
    if (!m_parser.isIpScript())
        m_variables[VariableCount - 1] = value;
}

// Runs one typed line through the same pre-pass and check as a script line, then appends it to the
// current slot and moves on a line. The return value tells the caller whether the line has
// something to execute. Errors are reported on the line the append would have taken.
bool Processor::executeTerminalLine(const std::string &text)
{
    // With auto-run on, each typed line starts afresh in slot 0 under the name "Term".
    if (getAutoRunFlag()) {
        clearScripts();
        registerScript("Term");
    }
    bool executable;
    try {
        executable = m_parser.prepass(text, *this);
    } catch (const SyntaxException &e) {
        addSyntaxError(getCurrentLine(), e.getText(), getCurrentScript());
        return false;
    }
    if (!m_parser.checkSyntax(text, *this)) {
        addSyntaxError(getCurrentLine(), m_parser.getSyntaxException().getText(), getCurrentScript());
        return false;
    }
    // The statement built by the check is not used; the line is parsed again when it is executed.
    m_parser.deleteStatement();
    Lock lock(m_lock);
    ScriptLines &lines = storeOf(m_currentScript);
    lines.append(text);
    lines.setExecutable(m_currentLine, executable);
    ++m_currentLine;
    return executable;
}

bool Processor::getAutoRunFlag()
{
    return readLocked(m_autoRun);
}

void Processor::setAutoRunFlag(bool on)
{
    writeLocked(m_autoRun, on);
}

bool Processor::getExecuteProgramFlag()
{
    return readLocked(m_executeProgram);
}

void Processor::setExecuteProgramFlag(bool on)
{
    writeLocked(m_executeProgram, on);
}

bool Processor::isHaltRequested()
{
    return readLocked(m_haltRequested);
}

// ---------------------------------------------------------------------------------------------
// Runs

void Processor::reset()
{
    Lock lock(m_lock);
    m_variables.fill(0);
    m_currentScript = 0;
    m_currentLine = 0;
    m_waitDuration = 0;
    m_pauseRequested = false;
    m_noStep = false;
    m_fastSequence = false;
    m_address = 0;
    m_ipAddress.clear();
    m_amber = m_red = m_lanterns = false;
    m_bright = 0;
    m_driveCode = 0;
    // Position 1 makes the first serial message part send bytes 0 and 1; see multiMessageStep.
    m_messagePosition = 1;
    m_messageData.clear();
    // The configuration as it stands before the run, which restoreSettings writes back when the
    // run ends.
    saveSettings();
    m_runtimeErrors.clear();
    m_displayMessages.clear();
    m_elapsedTimer.reset();
    m_callStack.clear();
    m_callScriptStack.clear();
    m_returnLineStack.clear();
    m_state = ProcessorState::Idle;
    clearCounters();
    clearArrays();
    clearFields();
    m_logFileChosen = false;
    m_scriptLog.setNumber(1);
    m_scriptLog.setExtension("LOG");
}

void Processor::saveSettings()
{
    const Configuration &c = *Configuration::getInstance();
    m_saved.serialRetries = c.getSerialRetries();
    m_saved.ipRetries = c.getIPRetries();
    m_saved.flasherSync = c.getFlasherSyncBroadcast();
    m_saved.flasherSyncInterval = c.getFlasherSyncBroadcastInterval();
    m_saved.flasherSyncDimBright = c.getFlasherSyncBroadcastDimBright();
    m_saved.luminance = c.getLuminanceBroadcast();
    m_saved.luminanceInterval = c.getLuminanceBroadcastInterval();
    m_saved.luminanceLevel = c.getLuminanceBroadcastLevel();
    m_saved.luminanceDimBright = c.getLuminanceBroadcastDimBright();
    m_saved.ipBroadcastMethod = c.getIPBroadcastMethod();
    m_saved.multicastAddress = c.getMulticastAddress();
    m_saved.parity = c.getParity();
    m_saved.interCharacterTimeout = c.getInterCharacterTimeout();
    m_saved.interPacketDelay = c.getInterPacketDelay();
    m_saved.turnaroundDelay = c.getTurnaroundDelay();
    m_saved.baudRate = c.getBaudRate();
    m_saved.stopBits = c.getStopBits();
    m_saved.dataBits = c.getDataBits();
    // Only the reply time-out for the script's own kind is saved. restoreSettings writes it back
    // to the kind given by the IP flag then in force.
    m_saved.replyTimeout = m_parser.isIpScript() ? c.getIPReplyTimeout() : c.getSerialReplyTimeout();
}

void Processor::restoreSettings()
{
    bool ipScript;
    SavedSettings saved;
    {
        // Copied under the lock, then written to the configuration and the driver without it.
        Lock lock(m_lock);
        ipScript = m_parser.isIpScript();
        saved = m_saved;
    }
    Configuration &c = *Configuration::getInstance();
    c.setFlasherSyncBroadcast(saved.flasherSync);
    c.setFlasherSyncBroadcastInterval(saved.flasherSyncInterval);
    c.setFlasherSyncBroadcastDimBright(saved.flasherSyncDimBright);
    c.setLuminanceBroadcast(saved.luminance);
    c.setLuminanceBroadcastInterval(saved.luminanceInterval);
    c.setLuminanceBroadcastLevel(saved.luminanceLevel);
    c.setLuminanceBroadcastDimBright(saved.luminanceDimBright);
    c.setMulticastAddress(saved.multicastAddress);
    c.setIPBroadcastMethod(saved.ipBroadcastMethod);
    c.setParity(static_cast<uint8_t>(saved.parity));
    c.setInterCharacterTimeout(saved.interCharacterTimeout);
    c.setInterPacketDelay(saved.interPacketDelay);
    c.setTurnaroundDelay(saved.turnaroundDelay);
    c.setStopBits(static_cast<uint8_t>(saved.stopBits));
    c.setDataBits(static_cast<uint8_t>(saved.dataBits));
    c.setBaudRate(saved.baudRate);
    if (ipScript)
        c.setIPReplyTimeout(saved.replyTimeout);
    else
        c.setSerialReplyTimeout(saved.replyTimeout);

    // An IP run closes every station connection and hands the manager back to the client driver. A
    // serial run puts its retries and settings back on the serial driver.
    if (m_scriptManager) {
        if (ipScript) {
            closeIpConnections();
            if (m_ipClientDriver) {
                m_scriptManager->setDriver(m_ipClientDriver);
                m_ipClientDriver->start(c.getCommsThreadPriority());
            }
            m_scriptManager->applyDriverSettings();
        } else {
            // The run's retry count goes to the driver once more; applying the settings then gives
            // it the configured count again.
            m_scriptManager->setRetries(saved.serialRetries);
            // The driver thread applies them; wait for it with no lock held, for a bounded time,
            // and give up at once when this run is being stopped.
            const uint64_t generation = m_scriptManager->applyDriverSettings();
            // A generation of zero gives nothing to wait for.
            if (m_settingsEvent && generation != 0)
                m_settingsEvent->wait(generation, SettingsWaitMs);
        }
    }
    // Cleared last, once the settings are back in place.
    Lock lock(m_lock);
    m_executeProgram = false;
    m_haltRequested = false;
}

void Processor::closeIpConnections()
{
    // Acts only in an IP script that has a station lookup.
    if (!isIpScript() || !m_ipSlaves)
        return;
    m_ipSlaves->disconnectAll();
    m_ipSlaves->stopAll();
}

void Processor::startScript(bool step)
{
    Lock lock(m_lock);
    m_continuousRun = !step;
    // Only an Idle processor starts. A step goes straight to ExecuteLine, where breakpoints are
    // ignored because the run is not continuous. A continuous run goes through StartRun, which
    // runs its first line with no breakpoint check, so resuming from a breakpoint does not stop on
    // the same line again.
    if (m_state == ProcessorState::Idle)
        m_state = step ? ProcessorState::ExecuteLine : ProcessorState::StartRun;
}

void Processor::setPauseRequest(bool pause)
{
    writeLocked(m_pauseRequested, pause);
}

bool Processor::isPauseRequested()
{
    return readLocked(m_pauseRequested);
}

void Processor::halt()
{
    Lock lock(m_lock);
    m_haltRequested = true;
    // Written directly, since setStateNoLock refuses to leave Halted. Of the direct writes of
    // m_state, only reset's takes it out of Halted.
    m_state = ProcessorState::Halted;
}

ProcessorState Processor::getState()
{
    return readLocked(m_state);
}

void Processor::setState(ProcessorState state)
{
    Lock lock(m_lock);
    setStateNoLock(state);
}

void Processor::setStateNoLock(ProcessorState state)
{
    // A halt stays in force: no later statement or step can set another state through here.
    if (m_state != ProcessorState::Halted)
        m_state = state;
}

int32_t Processor::getElapsedTime()
{
    Lock lock(m_lock);
    return static_cast<int32_t>(m_elapsedTimer.getElapsedMs());
}

bool Processor::findNextLine(int start, int &slot, int &line)
{
    Lock lock(m_lock);
    for (;;) {
        if (slot >= 0 && slot < MaximumScripts) {
            // Only a line with text (or one a terminal line marked) can be executable.
            for (const ScriptLines::TextLine next : linesOf(slot).textLines(start))
                if (next.executable) {
                    line = next.number;
                    return true;
                }
        }
        if (m_callScriptStack.empty())
            return false;
        slot = m_callScriptStack.back();
        m_callScriptStack.pop_back();
        start = m_returnLineStack.back();
        m_returnLineStack.pop_back();
    }
}

// True means no executable line is left, and the position is then left unchanged.
bool Processor::moveToNextLine()
{
    Lock lock(m_lock);
    int slot = m_currentScript;
    int line = m_currentLine;
    if (!findNextLine(m_currentLine, slot, line))
        return true;
    m_currentScript = slot;
    m_currentLine = line;
    return false;
}

void Processor::setScriptManager(ScriptManager *manager)
{
    Lock lock(m_lock);
    m_scriptManager = manager;
}

int Processor::run()
{
    // Read once per run; a TESTER line cannot change it while the run goes on.
    const bool ipScript = isIpScript();
    for (;;) {
        if (isStopRequested()) {
            endOfRun();
            Lock lock(m_lock);
            m_currentLine = 0;
            m_currentScript = 0;
            return 0;
        }
        const ProcessorState state = getState();
        // A state number above the last known one ends the run without the end-of-run steps.
        if (static_cast<int32_t>(state) > LastProcessorState)
            return 0;
        const Cycle cycle = step(state, ipScript);
        if (cycle == Cycle::End)
            return 0;
        if (cycle == Cycle::Sleep)
            platform::sleepMs(cycleSleepMs);
    }
}

// Stops the timer, withdraws the manager's requests, resets the log file index, and then puts the
// saved settings back.
void Processor::endOfRun()
{
    ScriptManager *manager;
    {
        Lock lock(m_lock);
        m_elapsedTimer.stop();
        manager = m_scriptManager;
    }
    // Before the run is over, its last request leaves the driver: sent already, or never. Without
    // the lock, which the driver's notices of a frame under way take.
    if (manager)
        manager->withdrawRequests();
    resetLogFileIndex();
    restoreSettings();
}

Processor::Cycle Processor::step(ProcessorState state, bool ipScript)
{
    switch (state) {
    case ProcessorState::Idle:
        if (moveToNextLine())
            setState(ProcessorState::Halted);
        return Cycle::Sleep;
    case ProcessorState::ExecuteLine: {
        {
            Lock lock(m_lock);
            // A breakpoint stops only a continuous run without NOSTEP, and it stops before the
            // line executes. The state goes to Idle and the timer stops until the run is started
            // again.
            if (m_continuousRun && !m_noStep && isBreakpoint(m_currentScript, m_currentLine)) {
                m_elapsedTimer.stop();
                setStateNoLock(ProcessorState::Idle);
                Signaller::getInstance()->signalScriptBreakpoint(m_currentScript, m_currentLine);
                return Cycle::NoSleep;
            }
            m_elapsedTimer.resume();
        }
        executeCurrentLine();
        return Cycle::NoSleep;
    }
    // Executes the first line at once, skipping the breakpoint test that ExecuteLine makes.
    case ProcessorState::StartRun:
        setState(ProcessorState::ExecuteLine);
        executeCurrentLine();
        return Cycle::NoSleep;
    case ProcessorState::Wait:
    case ProcessorState::StatusDelay:
    case ProcessorState::TestResultDelay: {
        Lock lock(m_lock);
        // Each delay leads to its next step when over: a WAIT ends its line, a status delay sends
        // the status request, and a test delay sends the test-result request.
        if (isWaitOver()) {
            const ProcessorState next = state == ProcessorState::Wait ? ProcessorState::LineDone
                                        : state == ProcessorState::StatusDelay
                                            ? ProcessorState::StatusRequestSend
                                            : ProcessorState::TestResultRequestSend;
            setStateNoLock(next);
        }
        return Cycle::Sleep;
    }
    case ProcessorState::SetAspectSend:
    case ProcessorState::IpSetAspectSend:
    case ProcessorState::StatusRequestSend:
    case ProcessorState::TestSend:
    case ProcessorState::TestResultRequestSend:
        sendExchange(state, ipScript);
        // A state that is no longer the one read (for example after a halt) sends nothing; see
        // sendExchange.
        return state == ProcessorState::IpSetAspectSend ? Cycle::Sleep : Cycle::NoSleep;
    case ProcessorState::MessageStep:
        multiMessageStep();
        return Cycle::NoSleep;
    case ProcessorState::MessageEnded:
        setState(ProcessorState::LineDone);
        return Cycle::NoSleep;
    case ProcessorState::AwaitManualAdvance:
        return Cycle::Sleep;
    case ProcessorState::LineDone:
        return lineDone();
    case ProcessorState::Halted:
        // The end-of-run steps come before the line is reset and the end is signalled.
        endOfRun();
        {
            Lock lock(m_lock);
            m_currentLine = 0;
        }
        Signaller::getInstance()->signalScriptEnded(0);
        return Cycle::End;
    case ProcessorState::Connect:
        return connectStep();
    case ProcessorState::Disconnect:
        return disconnectStep();
    case ProcessorState::AwaitUsr:
        awaitUsrStep();
        return Cycle::Sleep;
    default: {
        // m_fastSequence decides whether a callback state is polled without the pause.
        if (!waitsForCallback(state))
            return Cycle::End; // the unused numbers: nothing enters them
        Lock lock(m_lock);
        return m_fastSequence ? Cycle::NoSleep : Cycle::Sleep;
    }
    }
}

Processor::Cycle Processor::lineDone()
{
    Lock lock(m_lock);
    // Nothing left to run: the next cycle ends the run.
    if (moveToNextLine()) {
        setStateNoLock(ProcessorState::Halted);
        return Cycle::NoSleep;
    }
    // A pause leaves the state at LineDone, so the line is tried again on every cycle until the
    // pause is lifted.
    if (m_pauseRequested) {
        m_elapsedTimer.stop();
        return Cycle::Sleep;
    }
    // A continuous run or NOSTEP goes straight on to the next line. A single step goes back to
    // Idle and tells the window which line comes next.
    if (m_continuousRun || m_noStep) {
        setStateNoLock(ProcessorState::ExecuteLine);
        return m_fastSequence ? Cycle::NoSleep : Cycle::Sleep;
    }
    m_elapsedTimer.stop();
    setStateNoLock(ProcessorState::Idle);
    Signaller::getInstance()->signalScriptStepped(m_currentLine);
    return m_fastSequence ? Cycle::NoSleep : Cycle::Sleep;
}

// Runs the line at the current position and then advances the position by one. Statements that
// jump set m_currentLine to the line before their target for this reason. A line that is not
// executable is skipped, and a position past the last line halts the run.
void Processor::executeCurrentLine()
{
    int slot, line;
    std::string text;
    bool executable;
    {
        Lock lock(m_lock);
        slot = m_currentScript;
        line = m_currentLine;
        // Exchanges that fail in later states are reported against this line.
        m_exchangeLine = line;
        const ScriptLines &lines = linesOf(slot);
        const int lineCount = lines.count();
        executable = lines.executable(line);
        if (executable)
            text = lines.text(line);
        else if (line >= lineCount)
            setStateNoLock(ProcessorState::Halted);
    }
    // Executed without m_lock, since statements take it themselves.
    if (executable && !m_parser.parseAndExecute(text, *this)) {
        // A syntax error at run time is reported with its own text, not the last run-time one.
        failLine(line, m_parser.lastFailureWasSyntax() ? m_parser.getSyntaxException().getText()
                                                       : m_parser.getRuntimeException().getText());
    }
    Lock lock(m_lock);
    ++m_currentLine;
}

void Processor::failLine(int line, const std::string &text)
{
    int index, slot;
    {
        Lock lock(m_lock);
        // Written directly, so the halt holds even if the line's statement had set another state.
        m_state = ProcessorState::Halted;
        m_runtimeErrors.push_back({line, text});
        index = static_cast<int>(m_runtimeErrors.size()) - 1;
        slot = m_currentScript;
    }
    Signaller::getInstance()->signalScriptRuntimeError(index, slot);
}

// ---------------------------------------------------------------------------------------------
// Statement operations

void Processor::wait(int64_t milliseconds)
{
    Lock lock(m_lock);
    m_waitDuration = milliseconds;
    m_waitTimer.reset();
    m_waitTimer.start();
    setStateNoLock(ProcessorState::Wait);
}

// A duration of zero or less is over at the first look, and so is a negative WAIT.
bool Processor::isWaitOver()
{
    Lock lock(m_lock);
    if (m_waitDuration > 0 && m_waitTimer.getElapsedMs() < static_cast<uint64_t>(m_waitDuration))
        return false;
    m_waitTimer.stop();
    return true;
}

// The caller holds m_lock.
void Processor::startDelay(int64_t milliseconds, ProcessorState next)
{
    m_waitDuration = milliseconds;
    m_waitTimer.reset();
    m_waitTimer.start();
    setStateNoLock(next);
}

void Processor::completeStatement()
{
    setState(ProcessorState::LineDone);
}

void Processor::proceed()
{
    setState(ProcessorState::LineDone);
}

// With NOSTEP on, lineDone keeps going after each line even in single-step mode, and breakpoints
// are ignored.
void Processor::setNoStep(bool on)
{
    Lock lock(m_lock);
    m_noStep = on;
    Signaller::getInstance()->signalNoStep(on ? 1 : 0);
    setStateNoLock(ProcessorState::LineDone);
}

// Fast sequence removes the pause between lines and while waiting on callbacks.
void Processor::setFastSequence(bool on)
{
    Lock lock(m_lock);
    m_fastSequence = on;
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::autoStep()
{
    Lock lock(m_lock);
    // Without a manager, or with auto step on, the line just ends. Otherwise the window is asked
    // to advance, and the run stays in AwaitManualAdvance until resume.
    if (!m_scriptManager || m_scriptManager->isAutoStep()) {
        setStateNoLock(ProcessorState::LineDone);
        return;
    }
    Signaller::getInstance()->requestManualAdvance();
    setStateNoLock(ProcessorState::AwaitManualAdvance);
}

void Processor::resume()
{
    setState(ProcessorState::LineDone);
}

// The variables are copied under the lock, so the expansion works on a consistent set.
std::string Processor::expandText(const std::string &literal)
{
    std::array<int32_t, VariableCount> variables;
    {
        Lock lock(m_lock);
        variables = m_variables;
    }
    return TextExpander::expand(literal, variables.data());
}

// The message index sent with the signal is its position in the list.
void Processor::display(const std::string &literal)
{
    Lock lock(m_lock);
    m_displayMessages.push_back(expandText(literal));
    Signaller::getInstance()->signalScriptMessage(static_cast<int>(m_displayMessages.size()) - 1,
                                                  m_currentScript);
    setStateNoLock(ProcessorState::LineDone);
}

std::string Processor::getDisplayMessage(int index)
{
    Lock lock(m_lock);
    return index >= 0 && index < static_cast<int>(m_displayMessages.size()) ? m_displayMessages[index]
                                                                            : std::string();
}

int Processor::getDisplayMessageCount()
{
    Lock lock(m_lock);
    return static_cast<int>(m_displayMessages.size());
}

void Processor::gotoLabel(const std::string &label)
{
    Lock lock(m_lock);
    int line;
    if (!findLabel(label, line))
        throw RuntimeException(ScriptError::RuntimeLabelNotFound);
    m_currentLine = line;
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::call(const std::string &label)
{
    Lock lock(m_lock);
    int line;
    if (!findLabel(label, line))
        throw RuntimeException(ScriptError::RuntimeLabelNotFound);
    // The CALL line is saved, so RETURN puts the position back on it and execution goes on at the
    // line after.
    m_callStack.push_back(m_currentLine);
    m_currentLine = line;
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::returnFromCall()
{
    Lock lock(m_lock);
    if (m_callStack.empty())
        throw RuntimeException(ScriptError::CannotReturnWithoutCallStatement);
    m_currentLine = m_callStack.back();
    m_callStack.pop_back();
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::callScript(const std::string &fileLiteral, const std::string &label, bool labelGiven)
{
    Lock lock(m_lock);
    int slot;
    if (!findScript(ScriptFolder::split(expandText(fileLiteral)).name, slot))
        throw RuntimeException(ScriptError::ScriptNotFound);
    m_callScriptStack.push_back(m_currentScript);
    // The return line is the one after CALLSCRIPT, which findNextLine searches from once the
    // sub-script runs out.
    m_returnLineStack.push_back(++m_currentLine);
    if (!labelGiven) {
        // executeCurrentLine's increment turns -1 into 0, so the sub-script starts at its first
        // line.
        m_currentLine = -1;
        m_currentScript = slot;
    } else {
        int line;
        if (!findLabelInScript(slot, label, line))
            throw RuntimeException(ScriptError::RuntimeLabelNotFound);
        // As with gotoLabel, execution starts after the label's own line.
        m_currentLine = line;
        m_currentScript = slot;
    }
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::clearScreen()
{
    Lock lock(m_lock);
    Signaller::getInstance()->requestClearTerminal();
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::exitScript()
{
    Lock lock(m_lock);
    Signaller::getInstance()->requestCloseTerminal();
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::abort()
{
    setState(ProcessorState::LineDone);
}

void Processor::autoRun()
{
    setState(ProcessorState::LineDone);
}

void Processor::executeProgram()
{
    setState(ProcessorState::LineDone);
}

int32_t Processor::getVersion()
{
    Lock lock(m_lock);
    return getIssueNumber();
}

int32_t Processor::isWin9x()
{
    return isWindows9x() ? 1 : 0;
}

int32_t Processor::isWinNt()
{
    return isWindowsNt() ? 1 : 0;
}

bool Processor::getCommsError()
{
    Lock lock(m_lock);
    return m_scriptManager && m_scriptManager->getCommsError();
}

// Stores the target and aspect that the send states read later.
void Processor::setPendingExchange(uint8_t address, const std::string &ipAddress, bool red, bool amber,
                                   uint8_t bright, uint8_t driveCode)
{
    Lock lock(m_lock);
    m_address = address;
    m_ipAddress = ipAddress;
    m_red = red;
    m_amber = amber;
    m_bright = bright;
    m_driveCode = driveCode;
}

void Processor::sendMessage(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2, uint8_t check,
                            bool awaitReply)
{
    Lock lock(m_lock);
    if (prepareSerialExchange(awaitReply))
        m_scriptManager->sendFrame(address, code, data1, data2, check, awaitReply);
}

bool Processor::prepareSerialExchange(bool awaitReply)
{
    if (!m_scriptManager) {
        setStateNoLock(ProcessorState::LineDone);
        return false;
    }
    // Retries apply only when a reply is awaited.
    m_scriptManager->setRetries(awaitReply ? m_saved.serialRetries : 0);
    // The waiting state first: the driver's packet-sent callback must find it.
    setStateNoLock(awaitReply ? ProcessorState::AwaitSentThenReply : ProcessorState::AwaitSentNoReply);
    return true;
}

namespace {

IpSecondaryStation *stationFor(IpSlaveLookup *slaves, const std::string &address)
{
    return slaves ? slaves->find(address) : nullptr;
}

} // namespace

// Checks the station now, so that a bad address fails the statement itself. The connection is made
// later by connectStep.
void Processor::connect(const std::string &addressText)
{
    Lock lock(m_lock);
    requireIpStation(addressText);
    if (!stationFor(m_ipSlaves, addressText))
        throw RuntimeException(formatScriptError(ScriptError::IpAddressNotConfigured, addressText.c_str()));
    m_ipAddress = addressText;
    setStateNoLock(ProcessorState::Connect);
}

void Processor::disconnect(const std::string &addressText)
{
    Lock lock(m_lock);
    requireIpStation(addressText);
    IpSecondaryStation *station = stationFor(m_ipSlaves, addressText);
    if (!station)
        throw RuntimeException(formatScriptError(ScriptError::IpAddressNotConfigured, addressText.c_str()));
    // A station that is not connected cannot be disconnected; the run fails on the statement.
    if (!station->isMainConnected())
        throw RuntimeException(formatScriptError(ScriptError::NoIpConnectionAt, addressText.c_str()));
    m_ipAddress = addressText;
    setStateNoLock(ProcessorState::Disconnect);
}

// The sender text is expanded before the lock is taken.
void Processor::waitUsr(const std::string &literal, int32_t timeoutMs, int firstIndex, int secondIndex)
{
    const std::string sender = expandText(literal);
    Lock lock(m_lock);
    m_usrAddress = sender;
    // A negative time-out used to wait for ever; it is over at the first look instead, as a
    // negative WAIT is.
    m_usrTimeoutMs = std::max<int64_t>(timeoutMs, 0);
    m_usrFirst = firstIndex;
    m_usrSecond = secondIndex;
    m_usrTimer.reset();
    m_usrTimer.start();
    setStateNoLock(ProcessorState::AwaitUsr);
}

// ---------------------------------------------------------------------------------------------
// The run loop's own exchanges

void Processor::bindIpStation(const std::string &addressText, bool missingIsNoConnection)
{
    // Called under m_lock from sendExchange. An unknown or unconnected station throws, and
    // sendExchange turns that into a failed line. missingIsNoConnection chooses which error an
    // unknown address gives.
    requireIpStation(addressText);
    IpSecondaryStation *station = stationFor(m_ipSlaves, addressText);
    if (!station)
        throw RuntimeException(formatScriptError(missingIsNoConnection ? ScriptError::NoIpConnectionAt
                                                                       : ScriptError::IpAddressNotConfigured,
                                                 addressText.c_str()));
    if (!station->isMainConnected())
        throw RuntimeException(formatScriptError(ScriptError::NoIpConnectionAt, addressText.c_str()));
    m_ipStation = station;
    if (!m_scriptManager)
        return;
    // The station reports to the manager, which drives it for this exchange.
    station->setListener(m_scriptManager);
    m_scriptManager->setDriver(station);
    m_scriptManager->attachToDriver();
    station->start(Configuration::getInstance()->getCommsThreadPriority());
}

void Processor::sendExchange(ProcessorState state, bool ipScript)
{
    int failedLine = notFound;
    std::string failure;
    {
        Lock lock(m_lock);
        // If the state has moved on since step read it, nothing is sent; this happens after a
        // halt, for example.
        if (m_state != state || !m_scriptManager)
            return;
        // The waiting state is set before the send, so the packet-sent callback always finds it.
        const bool ip =
            ipScript && state != ProcessorState::SetAspectSend && state != ProcessorState::StatusRequestSend;
        try {
            if (ip)
                bindIpStation(m_ipAddress);
            m_scriptManager->setRetries(ip ? m_saved.ipRetries : m_saved.serialRetries);
            switch (state) {
            case ProcessorState::SetAspectSend:
                setStateNoLock(ProcessorState::SetAspectAwaitSent);
                m_scriptManager->sendSet(m_address, m_red, m_amber, m_bright, m_driveCode);
                break;
            case ProcessorState::IpSetAspectSend:
                setStateNoLock(ProcessorState::IpSetAspectAwaitSent);
                m_scriptManager->sendIpSet(m_ipAddress, m_red, m_amber, m_bright, m_driveCode);
                break;
            case ProcessorState::StatusRequestSend:
                setStateNoLock(ProcessorState::StatusRequestAwaitSent);
                m_scriptManager->sendStatusRequest(m_address);
                break;
            case ProcessorState::TestSend:
                setStateNoLock(ProcessorState::TestAwaitSent);
                if (ip)
                    m_scriptManager->sendIpTest(m_ipAddress, m_red, m_amber, m_driveCode);
                else
                    m_scriptManager->sendTest(m_address, m_red, m_amber, m_driveCode);
                break;
            default:
                setStateNoLock(ProcessorState::TestResultRequestAwaitSent);
                if (ip)
                    m_scriptManager->sendIpRequestTestResult(m_ipAddress);
                else
                    m_scriptManager->sendRequestTestResult(m_address);
                break;
            }
        } catch (const RuntimeException &e) {
            // The station can go between two frames of one exchange: the line fails as any
            // failed statement does.
            failedLine = m_exchangeLine;
            failure = e.getText();
        }
    }
    // The failure is reported after the lock is released.
    if (failedLine != notFound)
        failLine(failedLine, failure);
}

// Sends one frame of a multi-message. Example of a serial run: four bytes, starting at position 1.
// The first part sends bytes 0 and 1, and the position moves to 3. The second part sends bytes 2
// and 3, and the position moves to 5. Since 4 is not above 5, the end frame follows with the CRC
// of all four bytes. Each reply comes back here through MessageStep.
void Processor::multiMessageStep()
{
    Lock lock(m_lock);
    if (!m_scriptManager)
        return;
    const bool ipScript = m_parser.isIpScript();
    // A restart from the manager sends the message again from its first pair.
    if (m_scriptManager->isMultiMessageRestart()) {
        m_messagePosition = 1;
        m_scriptManager->clearMultiMessageRestart();
    }
    // A failed part ends the message and puts the normal retry count back.
    if (m_partFailed) {
        setStateNoLock(ProcessorState::MessageEnded);
        m_scriptManager->setRetries(ipScript ? m_saved.ipRetries : m_saved.serialRetries);
        return;
    }
    const int length = static_cast<int>(m_messageData.size());
    // An IP script sends the whole message in one frame.
    if (ipScript) {
        const int crc = calculateCrc12(m_messageData.data(), length);
        setStateNoLock(ProcessorState::IpMessageAwaitSent);
        const std::size_t count = std::min(m_messageData.size(), ipMultiMessageLimit);
        std::vector<uint8_t> buffer(ipMultiMessageLimit + 1, 0);
        std::copy_n(m_messageData.begin(), count, buffer.begin());
        m_scriptManager->setRetries(m_saved.ipRetries);
        m_scriptManager->sendIpMultiMessage(m_ipAddress, buffer.data(), static_cast<int>(count), m_lanterns,
                                            crc);
        return;
    }
    m_scriptManager->setRetries(m_saved.serialRetries);
    if (length > m_messagePosition) {
        const uint8_t first = static_cast<uint8_t>(m_messageData[m_messagePosition - 1]);
        const uint8_t second = static_cast<uint8_t>(m_messageData[m_messagePosition]);
        m_messagePosition += 2;
        setStateNoLock(ProcessorState::MessagePartAwaitSent);
        m_scriptManager->sendMultiMessagePart(m_address, first, second);
        return;
    }
    setStateNoLock(ProcessorState::MessageEndAwaitSent);
    m_scriptManager->sendMultiMessageEnd(m_address, m_lanterns, calculateCrc12(m_messageData.data(), length));
}

Processor::Cycle Processor::connectStep()
{
    IpSecondaryStation *station;
    {
        Lock lock(m_lock);
        // The station is found and bound under the lock; starting and connecting it happen without
        // the lock.
        station = stationFor(m_ipSlaves, m_ipAddress);
        if (!station) {
            // The station table does not change during a run: looking again would loop for ever.
            const std::string text =
                formatScriptError(ScriptError::IpAddressNotConfigured, m_ipAddress.c_str());
            const int line = m_exchangeLine;
            failLine(line, text);
            return Cycle::NoSleep;
        }
        m_ipStation = station;
        if (m_scriptManager) {
            station->setListener(m_scriptManager);
            m_scriptManager->setDriver(station);
            m_scriptManager->attachToDriver();
        }
    }
    // The line ends as soon as the connection has been asked for.
    station->start(Configuration::getInstance()->getCommsThreadPriority());
    station->connect();
    setState(ProcessorState::LineDone);
    return Cycle::NoSleep;
}

Processor::Cycle Processor::disconnectStep()
{
    IpSecondaryStation *station;
    std::string address;
    int line;
    {
        Lock lock(m_lock);
        station = stationFor(m_ipSlaves, m_ipAddress);
        address = m_ipAddress;
        line = m_exchangeLine;
    }
    // Checked again, since the connection may have gone between the statement and this step.
    if (!station || !station->isMainConnected()) {
        failLine(line, formatScriptError(station ? ScriptError::NoIpConnectionAt
                                                 : ScriptError::IpAddressNotConfigured,
                                         address.c_str()));
        return Cycle::NoSleep;
    }
    // Stopping the station waits for its thread: never under the Processor lock.
    station->stop(StationStopMs);
    station->disconnect();
    setState(ProcessorState::LineDone);
    return Cycle::NoSleep;
}

// Takes one status reply from the sender each time it is polled. Once a reply comes or the
// time-out passes, bytes 1 and 2 of the reply go into the two variables, with -1 for any byte
// missing. Example: a reply two bytes long sets the first variable to reply[1] and the second to
// -1.
void Processor::awaitUsrStep()
{
    IpSecondaryStation *station;
    {
        Lock lock(m_lock);
        station = stationFor(m_ipSlaves, m_usrAddress);
    }
    // An unknown sender ends the line without touching the variables.
    if (!station) {
        setState(ProcessorState::LineDone);
        return;
    }
    DataPacket reply;
    const bool taken = station->popStatusReply(reply);
    Lock lock(m_lock);
    const bool timedOut = m_usrTimer.getElapsedMs() >= static_cast<uint64_t>(m_usrTimeoutMs);
    if (!taken && !timedOut)
        return;
    // Only the variable indexes 0 to 25 are accepted; any other index fails the line.
    if (m_usrFirst < 0 || m_usrFirst > 25 || m_usrSecond < 0 || m_usrSecond > 25) {
        const int line = m_exchangeLine;
        failLine(line, ScriptError::BadVariable);
        return;
    }
    m_variables[m_usrFirst] = taken && reply.getLength() > 1 ? reply[1] : -1;
    m_variables[m_usrSecond] = taken && reply.getLength() > 2 ? reply[2] : -1;
    setStateNoLock(ProcessorState::LineDone);
}

// ---------------------------------------------------------------------------------------------
// Driver callbacks

void Processor::onPacketSent()
{
    // Called from the driver's thread; only a state found in the table changes.
    Lock lock(m_lock);
    ProcessorState state = m_state;
    if (applyMove(sentMoves, std::size(sentMoves), state))
        m_state = state;
}

void Processor::onReplyReceived()
{
    Lock lock(m_lock);
    ProcessorState state = m_state;
    // A SET or TEST reply does not end the line. It starts the configured delay, after which the
    // status or test-result request is sent.
    if (applyMove(replyMoves, std::size(replyMoves), state)) {
        m_state = state;
    } else if (state == ProcessorState::SetAspectAwaitReply) {
        startDelay(Configuration::getInstance()->getStatusReplyDelay(), ProcessorState::StatusDelay);
    } else if (state == ProcessorState::TestAwaitReply) {
        startDelay(Configuration::getInstance()->getRequestTestResultsDelay(),
                   ProcessorState::TestResultDelay);
    }
}

// IP replies that come as status replies end the line from any of these three waiting states.
void Processor::onStatusReply()
{
    Lock lock(m_lock);
    if (m_state == ProcessorState::AwaitIpReply || m_state == ProcessorState::IpSetAspectAwaitReply ||
        m_state == ProcessorState::IpMessageAwaitReply)
        m_state = ProcessorState::LineDone;
}

void Processor::onReplyFailed()
{
    Lock lock(m_lock);
    // A request that could not leave (an IP message too long for a frame, a connection that went
    // before it was sent) fails with no packet-sent call: it is over all the same.
    ProcessorState state = m_state;
    if (applyMove(sentMoves, std::size(sentMoves), state))
        m_state = state;
    // Example: a serial part fails while in MessagePartAwaitReply. m_partFailed turns true,
    // onReplyReceived moves to MessageStep, and multiMessageStep then ends the message. In an IP
    // script, the three waits are moved to AwaitReply, so the line ends all the same.
    if (m_parser.isIpScript()) {
        if (m_state == ProcessorState::AwaitIpReply || m_state == ProcessorState::MessageEndAwaitReply ||
            m_state == ProcessorState::IpMessageAwaitReply)
            m_state = ProcessorState::AwaitReply;
        m_partFailed = false;
    } else {
        m_partFailed = m_state == ProcessorState::MessagePartAwaitReply ||
                       m_state == ProcessorState::MessageEndAwaitReply;
    }
    // The failure then takes the same path as a reply.
    onReplyReceived();
}
