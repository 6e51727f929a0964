/*
 * Turns every frame a driver reports into one shared LogEntry and routes it along a single path,
 * store(): the bounded history, the log file, the RS485 record file while recording, and the
 * displayer when the entry passes the filters. Producers and the GUI-thread file and filter
 * operations share m_lock; where the displayer lock is also needed, it is taken inside m_lock.
 * File writes go through RotatingLogFile, and noteOutcome turns each write or flush result into
 * WM_LOG_WRITE_FAILED and WM_LOG_FILE_CHANGED posts and arms the retry while entries wait. Filter
 * changes reach the display through refreshDisplay, which refilters a copy of the history outside
 * m_lock.
 */
#include "core/log/Logger.h"

#include "core/log/LogDisplayer.h"
#include "core/log/LogEntryText.h"
#include "core/log/LogFolder.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "core/threads/Lock.h"
#include "platform/Trace.h"

#include <cstdio>

namespace {

// The keys of the two message-code filters that Show All and Hide All set.
constexpr int controlFieldKeys[] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,
                                    0x27, 0x2A, 0x2B, 0x2C, 0x30, 0x31, 0xFF};
constexpr int ciKeys[] = {0x10, 0x1B, 0x1D, 0x20, 0x21, 0x23, 0x25, 0x27, 0x29, 0x36,
                          0x39, 0x3F, 0x40, 0x43, 0x44, 0x46, 0x47, 0x48, 0x4A, 0xFF};

// Only with this broadcast method does a station equal to the configured multicast address count
// as a broadcast in passesAddressFilter.
constexpr int ipBroadcastMethodUdp = 1;

// Codes 0 to 9 and modeTerminal have their own prefix; any other code, negative ones included,
// gives "OFF_". Example: mode 1 makes names beginning "IP_", mode 10 names beginning "OFF_".
const char *modePrefix(int mode)
{
    switch (mode) {
    case 0:
        return "TPR_";
    case 1:
        return "IP_";
    case 2:
        return "LCC_";
    case 3:
        return "DIAG_";
    case 4:
        return "TEST_";
    case 5:
        return "MON_5BYTE_";
    case 6:
        return "MON_IP_";
    case 7:
        return "MON_HDLC_";
    case 8:
        return "SCR_";
    case 9:
        return "IP_SCR_";
    case Logger::modeTerminal:
        return "TER_";
    default:
        return "OFF_";
    }
}

// The flag that shows a device family; -1 for a value that is none.
int familyFlag(int family)
{
    switch (family) {
    case sfEMI:
        return LF_EMI;
    case sfEMS:
        return LF_EMS;
    case sfMS3:
        return LF_MS3;
    case sfMS4:
        return LF_MS4;
    case sfAMS:
        return LF_AMS;
    case sfVMS:
        return LF_VMS;
    case sfEMI94xx:
        return LF_EMI94XX;
    case sfTransponder:
        return LF_TPR;
    case sfNone:
        return LF_UNKNOWN_DEVICE;
    default:
        return -1;
    }
}

// The -1 returned here and by familyFlag is out of range for Filters::flag, which reads it as
// hidden, so an entry with an unknown link type or family never passes the display filter.
int linkFlag(int link)
{
    switch (link) {
    case ltRS485:
        return LF_RS485;
    case ltRS232:
        return LF_RS232;
    case ltIP:
        return LF_IP;
    case ltRS232HDLC:
        return LF_RS232_HDLC;
    default:
        return -1;
    }
}

} // namespace

// Out-of-range indexes, the -1 from familyFlag and linkFlag included, read as hidden instead of
// indexing past the array.
bool Logger::Filters::flag(int index) const
{
    return index >= 0 && index < logFilterFlagCount && flags[static_cast<size_t>(index)];
}

// A code with no key reads as hidden, just like one stored false; setting a filter for a new code
// adds its key.
bool Logger::Filters::controlField(int code) const
{
    const auto it = controlFields.find(code);
    return it != controlFields.end() && it->second;
}

bool Logger::Filters::ci(int code) const
{
    const auto it = cis.find(code);
    return it != cis.end() && it->second;
}

// The retry callback returns true while something still waits after a try, that is, when
// retryWaiting returns false.
Logger::Logger(LogDisplayer *displayer, std::shared_ptr<NotificationSink> sink,
               std::shared_ptr<const FrameDescriber> describer)
    : m_displayer(displayer), m_sink(std::move(sink)), m_describer(std::move(describer)),
      m_retry([this] { return !retryWaiting(); })
{
    // Every listed code and every flag starts shown, so a fresh logger displays all traffic; codes
    // outside the lists start hidden.
    for (int key : controlFieldKeys)
        m_filters.controlFields[key] = true;
    for (int key : ciKeys)
        m_filters.cis[key] = true;
    m_filters.flags.fill(true);
}

Logger::~Logger()
{
    // Stopping the retry before the members go keeps its thread from calling retryWaiting on a
    // logger being destroyed.
    m_retry.stop();
}

void Logger::post(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    if (m_sink)
        m_sink->post(message, wParam, lParam);
}

// ---- Producers -------------------------------------------------------------------------------

void Logger::logTransmitted(LinkType link, const DeviceDescription &device, const DataPacket &packet,
                            const DateTimestamp &timestamp)
{
    // The counter is read and advanced under the lock, so entry numbers start at 0 and follow the
    // order of the history.
    Lock lock(m_lock);
    store(LogEntry(m_entryCounter++, LogEntry::transmitted, link, device, packet, timestamp, LineErrors{},
                   false, m_describer));
}

void Logger::logReceived(LinkType link, const DeviceDescription &device, const DataPacket &packet,
                         const DateTimestamp &timestamp, LineErrors errors, bool aspectNotAsSet)
{
    Lock lock(m_lock);
    store(LogEntry(m_entryCounter++, LogEntry::received, link, device, packet, timestamp, errors,
                   aspectNotAsSet, m_describer));
}

// IP entries carry no RS485 indicator address.
void Logger::logIpTransmitted(const DeviceDescription &device, const DataPacket &packet,
                              const DateTimestamp &timestamp)
{
    // The copy leaves the caller's description unchanged; only the logged one loses its indicator
    // address.
    DeviceDescription ipDevice = device;
    ipDevice.indicatorAddress = 0;
    logTransmitted(ltIP, ipDevice, packet, timestamp);
}

void Logger::logIpReceived(const DeviceDescription &device, const DataPacket &packet,
                           const DateTimestamp &timestamp, LineErrors errors, bool aspectNotAsSet)
{
    DeviceDescription ipDevice = device;
    ipDevice.indicatorAddress = 0;
    logReceived(ltIP, ipDevice, packet, timestamp, errors, aspectNotAsSet);
}

void Logger::logHdlcTransmitted(const ByteSequence &rawBytes, const DateTimestamp &timestamp)
{
    Lock lock(m_lock);
    store(LogEntry(m_entryCounter++, LogEntry::transmitted, rawBytes, timestamp, true, m_describer));
}

void Logger::logHdlcReceived(const ByteSequence &rawBytes, const DateTimestamp &timestamp)
{
    Lock lock(m_lock);
    store(LogEntry(m_entryCounter++, LogEntry::received, rawBytes, timestamp, true, m_describer));
}

void Logger::logHdlcInvalid(const ByteSequence &rawBytes, const DateTimestamp &timestamp)
{
    Lock lock(m_lock);
    // The false, where the other HDLC producers pass true, is the only difference from
    // logHdlcReceived.
    store(LogEntry(m_entryCounter++, LogEntry::received, rawBytes, timestamp, false, m_describer));
}

// Called with the logger lock held. The history and the display share the one entry.
void Logger::store(const LogEntry &made)
{
    // One shared copy serves the history, both files and the displayer, and the displayer may keep
    // it after the history has dropped it.
    const EntryPtr entry = std::make_shared<const LogEntry>(made);
    m_history.push_back(entry);
    // The 2001st entry pushes out the oldest, so the history never holds more than maxHistory
    // entries.
    if (m_history.size() > maxHistory)
        m_history.pop_front();

    const FrameReading &checks = entry->getReading();
    // IP and HDLC traffic never reaches the record file, and RS485 traffic reaches it only while
    // recording.
    if (entry->getLinkType() == ltRS485 && m_recording)
        writeRecordFile(*entry, checks);
    // Unlike the display, the log file takes every entry, with or without a displayer attached.
    writeLogFile(*entry, checks);

    // The displayer lock is taken inside the logger lock; any code that holds both has to keep
    // this order to avoid a deadlock.
    Lock displayerLock(m_displayerLock);
    if (m_displayer != nullptr && passes(*entry, checks, m_filters))
        m_displayer->addEntry(entry);
}

// ---- Files -----------------------------------------------------------------------------------

std::string Logger::newLogFileName(int mode)
{
    Lock lock(m_lock);
    // Each new log file starts at part 1; begin() resets the file, so its next successful write
    // reports begun and noteOutcome posts writeWorks.
    m_logFile.begin(LogFolder::datedName(modePrefix(mode), 1));
    return m_logFile.name();
}

std::string Logger::setRecording(bool on)
{
    Lock lock(m_lock);
    // Turning recording off only stops new lines. The record file keeps its name and any entries
    // still waiting for it, which retryWaiting and finish go on writing.
    m_recording = on;
    if (!on)
        return "Not selected";
    m_recordFile.begin(LogFolder::datedName("5BYTE_", 1));
    return m_recordFile.name();
}

bool Logger::isRecording() const
{
    Lock lock(m_lock);
    return m_recording;
}

std::string Logger::getRecordFileName() const
{
    Lock lock(m_lock);
    return m_recordFile.hasName() ? m_recordFile.name() : std::string();
}

std::string Logger::getWriteErrorText() const
{
    Lock lock(m_lock);
    return m_writeError;
}

void Logger::writeLogFile(const LogEntry &entry, const FrameReading &checks)
{
    // No name yet: the main window names the first file before any traffic can flow.
    if (!m_logFile.hasName())
        return;
    // Each record is the header line, then the detail text, then a newline and two blank lines
    // that separate it from the next record.
    writeRotating(m_logFile, m_logFileFailed, logFileKind,
                  headerText(entry, checks) + "\n" + getDetailText(entry) + "\n\n\n", entry.getTimestamp());
}

void Logger::writeRecordFile(const LogEntry &entry, const FrameReading &checks)
{
    const DateTimestamp time = entry.getTimestamp();
    const std::string bytes = entry.getPacket().toHexText();
    // The 48 bytes beyond the hex text hold the time stamp, the separators, the direction and
    // error words and the newline; snprintf never writes past line.size().
    std::string line(bytes.size() + 48, '\0');
    const int length = std::snprintf(line.data(), line.size(), "%02d:%02d:%02d.%03d %s %s %s\n",
                                     time.getHour(), time.getMinute(), time.getSecond(),
                                     time.getMillisecond(), LogEntryText::directionText(entry), bytes.c_str(),
                                     LogEntryText::recordErrorWord(entry, checks));
    // A negative snprintf result leaves an empty line.
    line.resize(length > 0 ? static_cast<size_t>(length) : 0);
    writeRotating(m_recordFile, m_recordFileFailed, recordFileKind, line, time);
}

void Logger::writeRotating(RotatingLogFile &file, bool &failed, int kind, const std::string &text,
                           const DateTimestamp &time)
{
    noteOutcome(file, file.write(text, time), failed, kind);
}

void Logger::noteOutcome(const RotatingLogFile &file, const RotatingLogFile::Outcome &outcome, bool &failed,
                         int kind)
{
    // Only the first failure since the file last worked is logged and posted, and m_writeError
    // keeps its text; later errors of the same file stay silent until it recovers.
    if (!outcome.error.empty() && !failed) {
        failed = true;
        m_writeError = outcome.error;
        platform::warn("the log file cannot be written: " + outcome.error);
        post(WM_LOG_WRITE_FAILED, kind, writeFailed);
    }
    // While anything waits, the retry is armed and no recovery is posted. Example: a write fails,
    // so writeFailed is posted and the entry waits; a later flush empties the batches, so failed
    // clears and writeWorks is posted.
    if (file.hasWaiting()) {
        m_retry.arm();
    } else if (failed) {
        // Everything that waited has reached its file.
        failed = false;
        post(WM_LOG_WRITE_FAILED, kind, writeWorks);
    } else if (outcome.begun) {
        // The file is there from now on.
        post(WM_LOG_WRITE_FAILED, kind, writeWorks);
    }
    // A new part is announced the same way for both kinds of file.
    if (outcome.rotated)
        post(WM_LOG_FILE_CHANGED, 0, 0);
}

uint64_t Logger::getEntryCount() const
{
    Lock lock(m_lock);
    return m_entryCounter;
}

std::size_t Logger::getWaitingCount() const
{
    Lock lock(m_lock);
    return m_logFile.waitingCount() + m_recordFile.waitingCount();
}

void Logger::setRetryInterval(int intervalMs)
{
    m_retry.setInterval(intervalMs);
}

// The retry thread calls this through the constructor's callback; m_lock keeps it in step with the
// producers writing the same files.
bool Logger::retryWaiting()
{
    Lock lock(m_lock);
    if (m_logFile.hasWaiting())
        noteOutcome(m_logFile, m_logFile.flush(), m_logFileFailed, logFileKind);
    if (m_recordFile.hasWaiting())
        noteOutcome(m_recordFile, m_recordFile.flush(), m_recordFileFailed, recordFileKind);
    return !m_logFile.hasWaiting() && !m_recordFile.hasWaiting();
}

RotatingLogFile::Unwritten Logger::finish()
{
    Lock lock(m_lock);
    RotatingLogFile::Unwritten unwritten;
    // Both files get their last try even when the first one fails, and the results are merged by
    // file name. The failed flags are cleared, so a later write failure is reported afresh.
    for (RotatingLogFile *file : {&m_logFile, &m_recordFile})
        unwritten.add(file->finish());
    m_logFileFailed = false;
    m_recordFileFailed = false;
    return unwritten;
}

// ---- Display ---------------------------------------------------------------------------------

void Logger::setDisplayer(LogDisplayer *displayer)
{
    Lock lock(m_displayerLock);
    m_displayer = displayer;
}

LogDisplayer *Logger::getDisplayer() const
{
    Lock lock(m_displayerLock);
    return m_displayer;
}

void Logger::clearHistory()
{
    // The entries are let go after the lock is given back.
    std::deque<EntryPtr> dropped;
    LogDisplayer::QueuedEntries queued;
    LogDisplayer *displayer = nullptr;
    {
        // clearQueues runs under m_lock, so no producer can add an entry between emptying the
        // history and emptying the display queues; clearView runs once the lock is released.
        Lock lock(m_lock);
        dropped.swap(m_history);
        displayer = getDisplayer();
        if (displayer)
            queued = displayer->clearQueues();
    }
    if (displayer)
        displayer->clearView();
}

void Logger::refreshDisplay()
{
    std::vector<EntryPtr> history;
    Filters filters;
    LogDisplayer::QueuedEntries queued;
    LogDisplayer *displayer = nullptr;
    bool autoScroll = false;
    history.reserve(maxHistory);
    {
        // Only what the refill needs is taken under the lock that every producer needs too; the
        // filtering and formatting of up to 2000 lines happen after it is given back. Entries
        // logged from here on are newer than this copy and are queued behind the refilled lines.
        Lock lock(m_lock);
        // getDisplayer takes the displayer lock inside m_lock, which keeps the lock order store()
        // relies on.
        displayer = getDisplayer();
        if (displayer == nullptr)
            return;
        history.assign(m_history.begin(), m_history.end());
        filters = m_filters;
        // Auto-scroll is off during the refill; its earlier value is handed back through
        // postAutoScroll afterwards.
        autoScroll = displayer->setAutoScroll(false);
        queued = displayer->clearQueues();
    }
    // What the display held goes now, with the lock given back.
    queued = LogDisplayer::QueuedEntries();
    std::vector<EntryPtr> shown;
    shown.reserve(history.size());
    // The filter snapshot is used, so a filter change made during the refill takes effect only at
    // the next refresh.
    for (const EntryPtr &entry : history)
        if (passes(*entry, entry->getReading(), filters))
            shown.push_back(entry);
    displayer->refill(std::move(shown));
    displayer->postAutoScroll(autoScroll);
}

std::vector<Logger::EntryPtr> Logger::getHistory() const
{
    Lock lock(m_lock);
    return std::vector<EntryPtr>(m_history.begin(), m_history.end());
}

// ---- Filters ---------------------------------------------------------------------------------

void Logger::setFlagFilter(int flag, bool shown)
{
    // refreshDisplay runs after storeFlagFilter has released m_lock, and it takes that lock again
    // itself.
    storeFlagFilter(flag, shown);
    refreshDisplay();
}

void Logger::storeFlagFilter(int flag, bool shown)
{
    Lock lock(m_lock);
    // A flag out of range is ignored, so setFlagFilter then only refreshes the display.
    if (flag >= 0 && flag < logFilterFlagCount)
        m_filters.flags[static_cast<size_t>(flag)] = shown;
}

bool Logger::getFlagFilter(int flag) const
{
    Lock lock(m_lock);
    return m_filters.flag(flag);
}

void Logger::setControlFieldFilter(int code, bool shown)
{
    storeControlFieldFilter(code, shown);
    refreshDisplay();
}

void Logger::storeControlFieldFilter(int code, bool shown)
{
    Lock lock(m_lock);
    // operator[] adds a key for a code never seen before, so any int code can be shown or hidden.
    m_filters.controlFields[code] = shown;
}

bool Logger::getControlFieldFilter(int code) const
{
    Lock lock(m_lock);
    return m_filters.controlField(code);
}

void Logger::setCiFilter(int code, bool shown)
{
    storeCiFilter(code, shown);
    refreshDisplay();
}

void Logger::storeCiFilter(int code, bool shown)
{
    Lock lock(m_lock);
    m_filters.cis[code] = shown;
}

bool Logger::getCiFilter(int code) const
{
    Lock lock(m_lock);
    return m_filters.ci(code);
}

// Only the listed codes change. A code outside controlFieldKeys or ciKeys that was set one by one
// keeps its value through Show All and Hide All.
void Logger::setAllFilters(bool shown)
{
    {
        Lock lock(m_lock);
        for (int key : controlFieldKeys)
            m_filters.controlFields[key] = shown;
        for (int key : ciKeys)
            m_filters.cis[key] = shown;
        m_filters.flags.fill(shown);
    }
    refreshDisplay();
}

void Logger::setAddressFilter(int address)
{
    {
        Lock lock(m_lock);
        // The display is refreshed even when nothing changed. The station is cleared so that only
        // the numeric address applies. With an address of 0, both the address and the station are
        // empty, so passesAddressFilter hides every entry while the filter is on.
        if (!m_filters.addressFilterOn || m_filters.address != address) {
            m_filters.addressFilterOn = true;
            m_filters.address = address;
            m_filters.station.clear();
        }
    }
    refreshDisplay();
}

void Logger::setIpAddressFilter(const std::string &station)
{
    {
        Lock lock(m_lock);
        if (!m_filters.addressFilterOn || m_filters.station != station) {
            m_filters.addressFilterOn = true;
            // The zero address makes passesAddressFilter compare stations instead of addresses.
            m_filters.address = 0;
            m_filters.station = station;
        }
    }
    refreshDisplay();
}

void Logger::clearAddressFilter()
{
    {
        Lock lock(m_lock);
        // The address and the station are kept; only the switch is turned off.
        m_filters.addressFilterOn = false;
    }
    refreshDisplay();
}

bool Logger::passesFilters(const LogEntry &entry) const
{
    Lock lock(m_lock);
    return passes(entry, entry.getReading(), m_filters);
}

// The checks run in this order: faults in a fixed priority, then address, CI and control field,
// direction, family and link, and lastly the frame kind. Example: an entry with both a parity
// error and a bad checksum shows exactly when LF_PARITY_ERROR is on, whatever the checksum,
// direction or address filters say.
bool Logger::passes(const LogEntry &entry, const FrameReading &checks, const Filters &filters)
{
    const bool framingError = entry.hasFramingError();
    const bool parityError = entry.hasParityError();

    // A faulty entry is shown by the flag of its first fault and by nothing else.
    if (checks.shortPacket)
        return filters.flag(LF_SHORT_PACKET);
    if (framingError)
        return filters.flag(LF_FRAMING_ERROR);
    if (parityError)
        return filters.flag(LF_PARITY_ERROR);
    if (checks.checksumError)
        return filters.flag(LF_BAD_CHECKSUM);
    if (checks.controlError)
        return filters.flag(LF_ILLEGAL_CONTROL_FIELD);
    if (checks.ciError)
        return filters.flag(LF_ILLEGAL_CI);
    if (checks.dataError)
        return filters.flag(LF_ILLEGAL_DATA);
    if (checks.invalid)
        return filters.flag(LF_INVALID_FRAME);

    const int link = entry.getLinkType();
    if (!passesAddressFilter(filters, link, checks.address, checks.toAll, checks.station))
        return false;
    // A CI or control field code that has no key in the filters hides the entry.
    if (!filters.ci(checks.ci) || !filters.controlField(checks.controlField))
        return false;
    const int direction = entry.getDirection();
    // Any direction other than received or transmitted is hidden, whatever the flags.
    if (direction != LogEntry::received && direction != LogEntry::transmitted)
        return false;
    if (!filters.flag(direction == LogEntry::received ? LF_RX : LF_TX))
        return false;
    if (!filters.flag(familyFlag(entry.getDeviceFamily())) || !filters.flag(linkFlag(link)))
        return false;
    // Command, response and broadcast are checked in that order, so a frame read as both command
    // and broadcast is governed by LF_COMMAND alone; a frame that is none of them passes.
    if (checks.command)
        return filters.flag(LF_COMMAND);
    if (checks.response)
        return filters.flag(LF_RESPONSE);
    if (checks.broadcast)
        return filters.flag(LF_BROADCAST);
    return true;
}

bool Logger::passesAddressFilter(const Filters &filters, int link, int address, bool toAll,
                                 const std::string &station)
{
    if (!filters.addressFilterOn)
        return true;
    // A nonzero address filters by address byte or destination; zero filters by IP station.
    if (filters.address != 0) {
        // HDLC entries by their destination, serial ones by their address byte; never IP.
        if (link == ltIP || (link != ltRS232HDLC && address == 0))
            return false;
        // Example: filter address 5 shows entries addressed to 5, and those sent to all when the
        // broadcast flag is on. An HDLC entry with address 0 can still pass through toAll.
        return address == filters.address || (toAll && filters.flag(LF_BROADCAST));
    }
    // An empty station on either side never matches.
    if (filters.station.empty() || station.empty())
        return false;
    if (station == filters.station)
        return true;
    if (!filters.flag(LF_BROADCAST))
        return false;
    // A station other than the filtered one passes only as a broadcast: the broadcast flag must be
    // on, the configured method must be UDP, and the station must equal the multicast address.
    const Configuration *settings = Configuration::getInstance();
    return settings->getIPBroadcastMethod() == ipBroadcastMethodUdp &&
           station == settings->getMulticastAddress();
}

// ---- Texts -----------------------------------------------------------------------------------

std::string Logger::getHeaderText(const LogEntry &entry) const
{
    Lock lock(m_lock);
    return headerText(entry, entry.getReading());
}

// RS485 and IP headers give the time, the station for IP, the direction, the hex bytes in brackets
// and a fault suffix; HDLC has its own line. Any other link type gets an empty header, so its
// log-file record is only blank lines.
std::string Logger::headerText(const LogEntry &entry, const FrameReading &checks) const
{
    const LinkType link = entry.getLinkType();
    if (link == ltRS485) {
        return entry.getTimestamp().getTimeText() + " " + LogEntryText::directionText(entry) + " [" +
               entry.getPacket().toHexText() + "]" + LogEntryText::faultSuffix(entry, checks);
    }
    if (link == ltIP) {
        return entry.getTimestamp().getTimeText() + " " + entry.getIpAddress() + " " +
               LogEntryText::directionText(entry) + " [" + entry.getPacket().toHexText() + "]" +
               LogEntryText::faultSuffix(entry, checks);
    }
    if (link == ltRS232HDLC)
        return LogEntryText::hdlcLine(entry);
    return std::string();
}

std::string Logger::getDetailText(const LogEntry &entry) const
{
    // This is called from outside and also from writeLogFile while m_lock is held, so there the
    // same thread takes m_lock a second time.
    Lock lock(m_lock);
    const LinkType link = entry.getLinkType();
    // RS485 details keep the aspect-not-as-set remark when the entry carries it.
    if (link == ltRS485)
        return entry.describe(entry.isAspectNotAsSet());
    if (link == ltIP) {
        std::string text = "\nHEX:" + entry.getPacket().toHexText();
        // The log file describes IP messages without the aspect-not-as-set remark.
        const std::string description = entry.describe(false);
        if (!description.empty())
            text += "\n\nDescription:" + description;
        return text;
    }
    if (link == ltRS232HDLC) {
        // An HDLC entry that is not valid gets "Invalid Message" in place of a description.
        return "\nHEX:" + LogEntryText::rawBytesHex(entry) + "\n\nDescription:" +
               (entry.isValid() ? entry.describe(false) : std::string("\nInvalid Message"));
    }
    return std::string();
}
