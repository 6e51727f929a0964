/*
 * Holds the program's INI settings in fields, reads them once at construction and writes them back
 * on request. load reads each key with a default, upper-cases words so that case does not matter,
 * and maps them to numbers. save maps the numbers back to words through the *Word helpers, writes
 * a whole new file beside the old one and renames it over the old one. One process-wide re-entrant
 * lock guards loading, saving and every accessor. Some serial setters (baud rate, parity, stop and
 * data bits, serial retries) also raise m_serialChanged; the others only store.
 */
#include "core/settings/Configuration.h"

#include "core/settings/Validation.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Lock.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// One lock for the making of the settings, load, save and every accessor. Re-entrant: the load
// takes it again while getInstance holds it.
CriticalSection &settingsLock()
{
    // A function-local static is made on first use, so the lock exists before any Configuration
    // does, and C++ makes that first use thread-safe.
    static CriticalSection section;
    return section;
}

// Section names shared by load, save and the preset save, so the three always address the same
// keys.
constexpr const char *serialSection = "Serial";
constexpr const char *timingSection = "Timing";
constexpr const char *sessionSection = "Session";
constexpr const char *broadcastsSection = "Broadcasts";
constexpr const char *performanceSection = "Performance";
constexpr const char *portsSection = "Ports";
// Kept when the session name or test location is missing or read as empty.
constexpr const char *notSpecified = "Not specified";

// Read lengths of the texts, as buffer sizes (characters kept + 1).
constexpr size_t wordBuffer = 15;
constexpr size_t nameBuffer = 16;
constexpr size_t testLocationBuffer = 26;
constexpr size_t multicastAddressBuffer = 22;
// Three characters are enough for "tcp" or "udp"; a longer value such as "tcpip" is read as "tcp".
constexpr size_t broadcastMethodBuffer = 4;

// The range of port numbers taken from the file, from port keys and by the port path methods.
constexpr int minPort = 1;
constexpr int maxPort = 255;

// Only the letters a to z, as the settings have always been compared.
std::string upper(std::string text)
{
    // Other bytes are left as they are, so the locale never changes how two settings compare.
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Numbers as load assigns them. An unknown number writes an empty word, which the next load
// matches to no mode, so m_commsMode keeps the value it had.
const char *commsModeWord(int mode)
{
    switch (mode) {
    case 0:
        return "Rs232";
    case 1:
        return "Rs485";
    case 3:
        return "Modem";
    default:
        return "";
    }
}

const char *parityWord(int parity)
{
    // Numbers as load assigns them; load also accepts the single letters O, E, M and S, and takes
    // anything else as none.
    switch (parity) {
    case 0:
        return "none";
    case 1:
        return "odd";
    case 2:
        return "even";
    case 3:
        return "mark";
    case 4:
        return "space";
    default:
        return "";
    }
}

const char *stopBitsWord(int stopBits)
{
    // 0, 1 and 2 stand for 1, 1.5 and 2 stop bits as load reads them; an unknown number writes an
    // empty word, which load reads back as 0.
    switch (stopBits) {
    case 0:
        return "1";
    case 1:
        return "1.5";
    case 2:
        return "2";
    default:
        return "";
    }
}

const char *broadcastWord(int mode)
{
    // Any number other than 1 or 2, 0 included, writes "on". Both broadcasts use this mapping,
    // though their load defaults differ: flasher sync "on", luminance "off".
    switch (mode) {
    case 1:
        return "off";
    case 2:
        return "ntp";
    default:
        return "on";
    }
}

const char *dimBrightWord(int dimBright)
{
    // Any nonzero value is written as "bright"; load gives 1 only for BRIGHT.
    return dimBright == 0 ? "dim" : "bright";
}

const char *broadcastMethodWord(int method)
{
    // Any nonzero value is written as "udp", the word load maps to 1.
    return method == 0 ? "tcp" : "udp";
}

bool isValidMulticastAddress(const std::string &text)
{
    // The parsed address and port are thrown away; only whether parseIpAddressAndPort accepts the
    // text counts.
    uint32_t address = 0;
    uint16_t port = 0;
    return parseIpAddressAndPort(text, address, port);
}

// "COM<n>" with n in 1..255 gives n; anything else 0.
int portNumberOfKey(const std::string &key)
{
    // The letters are compared upper-cased, so "com7" gives 7; "COM" alone is shorter than 4 and
    // gives 0.
    if (key.size() < 4 || upper(key.substr(0, 3)) != "COM")
        return 0;
    int number = 0;
    const std::string digits = key.substr(3);
    // Signs and blanks never reach the parser: "COM+5" and "COM 5" give 0.
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // "COM0" and "COM256" are out of range and give 0.
    return parseDecimalInRange(digits, number, minPort, maxPort) ? number : 0;
}

} // namespace

Configuration::Configuration() : m_filePath(platform::programPath(fileName))
{
    // load takes the lock itself; what the file reports on opening is kept for getLoadError.
    load();
}

std::string Configuration::getLoadError() const
{
    Lock lock(settingsLock());
    return m_loadError;
}

// Every field goes through the one lock, so a reader never sees a string half assigned by another
// thread.
template <typename T> T Configuration::get(const T &field) const
{
    Lock lock(settingsLock());
    return field;
}

template <typename T> void Configuration::set(T &field, const T &value)
{
    Lock lock(settingsLock());
    field = value;
}

// The value and the flag change in one locked step, so a thread that sees the flag also sees the
// new value.
template <typename T> void Configuration::setSerial(T &field, const T &value)
{
    Lock lock(settingsLock());
    field = value;
    m_serialChanged = true;
}

void Configuration::load()
{
    Lock lock(settingsLock());
    const platform::IniFile file(m_filePath);
    // Reading goes on after an error; each key then falls back to its default.
    m_loadError = file.error();
    auto word = [&](const char *section, const char *key, const char *defaultValue,
                    size_t buffer = wordBuffer) {
        // The default is upper-cased as well, so "Rs485" compares as "RS485".
        return upper(file.readString(section, key, defaultValue, buffer));
    };
    auto integer = [&](const char *section, const char *key, int defaultValue) {
        return file.readInteger(section, key, defaultValue);
    };

    // A word outside the three leaves m_commsMode as it was before this load.
    const std::string commsMode = word(serialSection, "CommsMode", "Rs485");
    if (commsMode == "RS232")
        m_commsMode = 0;
    else if (commsMode == "RS485")
        m_commsMode = 1;
    else if (commsMode == "MODEM")
        m_commsMode = 3;

    m_port = integer(serialSection, "Port", 1);
    // A port outside 1..255, such as 0 or 300, falls back to 1.
    if (m_port < minPort || m_port > maxPort)
        m_port = 1;
    // The baud rate is taken as read, unchecked.
    m_baudRate = integer(serialSection, "BaudRate", 2400);

    const std::string parity = word(serialSection, "Parity", "EVEN");
    // "N", "NONE" and any unknown word all give 0.
    if (parity == "O" || parity == "ODD")
        m_parity = 1;
    else if (parity == "E" || parity == "EVEN")
        m_parity = 2;
    else if (parity == "M" || parity == "MARK")
        m_parity = 3;
    else if (parity == "S" || parity == "SPACE")
        m_parity = 4;
    else
        m_parity = 0;

    const std::string stopBits = word(serialSection, "StopBits", "1");
    // "1" and any unknown word give 0, the code for one stop bit.
    if (stopBits == "1.5")
        m_stopBits = 1;
    else if (stopBits == "2")
        m_stopBits = 2;
    else
        m_stopBits = 0;

    m_serialRetries = integer(timingSection, "SerialRetries", 2);
    // Only a negative count falls back to 2; the timings below are taken as read, unchecked.
    if (m_serialRetries < 0)
        m_serialRetries = 2;
    m_serialReplyTimeout = integer(timingSection, "SerialReplyTimeout", 100);
    m_interCharacterTimeout = integer(timingSection, "InterCharacterTimeout", 6);
    m_interPacketDelay = integer(timingSection, "InterPacketDelay", 7);
    m_turnaroundDelay = integer(timingSection, "TurnaroundDelay", 7);
    m_statusReplyDelay = integer(timingSection, "StatusReplyDelay", 300);
    m_vmsStatusReplyDelay = integer(timingSection, "VMSStatusReplyDelay", 5000);
    m_setAllAspectsInterDelay = integer(timingSection, "SetAllAspectsInterDelay", 5000);
    m_requestTestResultsDelay = integer(timingSection, "RequestTestResultsDelay", 200);
    m_emsTestSequenceDelay = integer(timingSection, "EMSTestSequenceDelay", 5000);
    m_emiTestSequenceDelay = integer(timingSection, "EMITestSequenceDelay", 10);
    m_modemLinkTimeout = integer(timingSection, "ModemLinkTimeout", 50);
    m_fastPollInterDelay = integer(timingSection, "FastPollInterDelay", 10);
    m_fastPollReplyTimeout = integer(timingSection, "FastPollReplyTimeout", 100);
    m_ipFastPollInterDelay = integer(timingSection, "IPFastPollInterDelay", 100);
    m_ipFastPollReplyTimeout = integer(timingSection, "IPFastPollReplyTimeout", 20000);
    m_keepAliveTimeout = integer(timingSection, "KeepAliveTimeout", 300);
    m_ipRetries = integer(timingSection, "IPRetries", 0);
    m_ipReplyTimeout = integer(timingSection, "IPReplyTimeout", 10000);
    m_hdlcTxTimeout = integer(timingSection, "HDLCTxTimeout", 750);
    m_hdlcRxTimeout = integer(timingSection, "HDLCRxTimeout", 450);

    // Not upper-cased, since the name is shown as typed; at most 15 characters are kept.
    m_name = file.readString(sessionSection, "Name", notSpecified, nameBuffer);
    if (m_name.empty())
        m_name = notSpecified;
    // Kept to 25 characters; an empty value becomes "Not specified", like the name.
    m_testLocation = file.readString(sessionSection, "TestLocation", notSpecified, testLocationBuffer);
    if (m_testLocation.empty())
        m_testLocation = notSpecified;

    const std::string flasherSync = word(broadcastsSection, "FlasherSyncBroadcast", "on");
    // OFF gives 1, NTP 2, and any other word 0 (on).
    m_flasherSyncBroadcast = flasherSync == "OFF" ? 1 : flasherSync == "NTP" ? 2 : 0;
    m_flasherSyncBroadcastInterval = integer(broadcastsSection, "FlasherSyncBroadcastInterval", 60);
    // Only BRIGHT gives 1; any other word is dim.
    m_flasherSyncBroadcastDimBright =
        word(broadcastsSection, "FlasherSyncBroadcastDimBright", "dim") == "BRIGHT" ? 1 : 0;
    const std::string luminance = word(broadcastsSection, "LuminanceBroadcast", "off");
    // ON gives 0, NTP 2, and any other word 1 (off), so an unknown word turns luminance off but
    // flasher sync on.
    m_luminanceBroadcast = luminance == "ON" ? 0 : luminance == "NTP" ? 2 : 1;
    m_luminanceBroadcastInterval = integer(broadcastsSection, "LuminanceBroadcastInterval", 60);
    m_luminanceBroadcastLevel = integer(broadcastsSection, "LuminanceBroadcastLevel", 1);
    m_luminanceBroadcastDimBright =
        word(broadcastsSection, "LuminanceBroadcastDimBright", "dim") == "BRIGHT" ? 1 : 0;
    const std::string multicast =
        word(broadcastsSection, "MulticastAddress", defaultMulticastAddress, multicastAddressBuffer);
    // The text is upper-cased before the check, which leaves digits, dots and colons alike; a text
    // the parser refuses is replaced by the default.
    m_multicastAddress = isValidMulticastAddress(multicast) ? multicast : defaultMulticastAddress;
    m_ipBroadcastMethod =
        word(broadcastsSection, "IPBroadcastMethod", "udp", broadcastMethodBuffer) == "TCP" ? 0 : 1;

    m_timerResolution = integer(performanceSection, "TimerResolution", 1);
    // The performance values are taken as read, unchecked.
    m_appPriorityClass = integer(performanceSection, "AppPriorityClass", 256);
    m_appThreadPriority = integer(performanceSection, "AppThreadPriority", 2);
    m_commsThreadPriority = integer(performanceSection, "CommsThreadPriority", 2);
    m_scriptThreadPriority = integer(performanceSection, "ScriptThreadPriority", 1);

    // Cleared first, so a reload drops ports no longer listed in the file.
    m_portPaths.clear();
    for (const std::string &key : file.keyNames(portsSection)) {
        const int port = portNumberOfKey(key);
        const std::string path = file.readString(portsSection, key, "");
        // emplace does not overwrite: when "COM5" and "com5" are both present, the first of them
        // that keyNames lists wins. Keys not of the form COM<n>, and empty paths, are skipped.
        if (port != 0 && !path.empty())
            m_portPaths.emplace(port, path);
    }
}

bool Configuration::save()
{
    Lock lock(settingsLock());

    // The new file holds exactly the settings below, in this order. It is written beside the old
    // one and then renamed over it, so that a crash leaves either file whole.
    const std::string newPath = m_filePath + ".new";
    std::error_code ignored;
    std::filesystem::remove(newPath, ignored);
    platform::IniFile file(newPath);
    auto write = [&](const char *section, const char *key, const std::string &value) {
        file.writeString(section, key, value);
    };
    auto number = [&](const char *section, const char *key, int value) {
        file.writeString(section, key, std::to_string(value));
    };

    // Words are written in load's spelling; since load upper-cases them on reading, case makes no
    // difference.
    write(serialSection, "CommsMode", commsModeWord(m_commsMode));
    number(serialSection, "Port", m_port);
    number(serialSection, "BaudRate", m_baudRate);
    write(serialSection, "Parity", parityWord(m_parity));
    write(serialSection, "StopBits", stopBitsWord(m_stopBits));

    number(timingSection, "SerialRetries", m_serialRetries);
    number(timingSection, "SerialReplyTimeout", m_serialReplyTimeout);
    number(timingSection, "InterCharacterTimeout", m_interCharacterTimeout);
    number(timingSection, "InterPacketDelay", m_interPacketDelay);
    number(timingSection, "TurnaroundDelay", m_turnaroundDelay);
    number(timingSection, "StatusReplyDelay", m_statusReplyDelay);
    number(timingSection, "VMSStatusReplyDelay", m_vmsStatusReplyDelay);
    number(timingSection, "SetAllAspectsInterDelay", m_setAllAspectsInterDelay);
    number(timingSection, "RequestTestResultsDelay", m_requestTestResultsDelay);
    number(timingSection, "EMSTestSequenceDelay", m_emsTestSequenceDelay);
    number(timingSection, "EMITestSequenceDelay", m_emiTestSequenceDelay);
    number(timingSection, "ModemLinkTimeout", m_modemLinkTimeout);
    number(timingSection, "FastPollInterDelay", m_fastPollInterDelay);
    number(timingSection, "FastPollReplyTimeout", m_fastPollReplyTimeout);
    number(timingSection, "IPFastPollInterDelay", m_ipFastPollInterDelay);
    number(timingSection, "IPFastPollReplyTimeout", m_ipFastPollReplyTimeout);
    number(timingSection, "HDLCTxTimeout", m_hdlcTxTimeout);
    number(timingSection, "HDLCRxTimeout", m_hdlcRxTimeout);
    // The order in the file differs from load's; keys are looked up by name, so it only changes
    // the file's layout.
    number(timingSection, "IPRetries", m_ipRetries);
    number(timingSection, "IPReplyTimeout", m_ipReplyTimeout);
    number(timingSection, "KeepAliveTimeout", m_keepAliveTimeout);

    write(sessionSection, "Name", m_name);
    write(sessionSection, "TestLocation", m_testLocation);

    write(broadcastsSection, "FlasherSyncBroadcast", broadcastWord(m_flasherSyncBroadcast));
    number(broadcastsSection, "FlasherSyncBroadcastInterval", m_flasherSyncBroadcastInterval);
    write(broadcastsSection, "FlasherSyncBroadcastDimBright", dimBrightWord(m_flasherSyncBroadcastDimBright));
    write(broadcastsSection, "LuminanceBroadcast", broadcastWord(m_luminanceBroadcast));
    number(broadcastsSection, "LuminanceBroadcastInterval", m_luminanceBroadcastInterval);
    number(broadcastsSection, "LuminanceBroadcastLevel", m_luminanceBroadcastLevel);
    write(broadcastsSection, "LuminanceBroadcastDimBright", dimBrightWord(m_luminanceBroadcastDimBright));
    write(broadcastsSection, "MulticastAddress", m_multicastAddress);
    write(broadcastsSection, "IPBroadcastMethod", broadcastMethodWord(m_ipBroadcastMethod));

    number(performanceSection, "TimerResolution", m_timerResolution);
    number(performanceSection, "AppPriorityClass", m_appPriorityClass);
    number(performanceSection, "AppThreadPriority", m_appThreadPriority);
    number(performanceSection, "CommsThreadPriority", m_commsThreadPriority);
    number(performanceSection, "ScriptThreadPriority", m_scriptThreadPriority);

    // The port map: the serial dialog gives a number its path; entries made by hand stay too.
    for (const auto &[port, path] : m_portPaths)
        write(portsSection, ("COM" + std::to_string(port)).c_str(), path);

    // The IniFile's error code is kept in case the rename step is never reached.
    bool written = file.save();
    int error = file.getSaveError();
    if (written) {
        // Keep the permissions the user gave the old file.
        const auto permissions = std::filesystem::status(m_filePath, ignored).permissions();
        if (!ignored && permissions != std::filesystem::perms::unknown)
            std::filesystem::permissions(newPath, permissions, ignored);
        // errno is read at once, before any other call can change it.
        written = std::rename(newPath.c_str(), m_filePath.c_str()) == 0;
        if (!written)
            error = errno;
    }
    if (!written) {
        // Either failure removes the ".new" file, and strerror turns the IniFile's code or the
        // rename's errno into the text getSaveErrorText reports.
        std::filesystem::remove(newPath, ignored);
        m_saveErrorText = std::strerror(error);
        platform::warn("the settings cannot be saved to " + m_filePath + ": " + m_saveErrorText);
        return false;
    }
    m_saveErrorText.clear();
    return true;
}

bool Configuration::saveLuminanceBroadcastPreset(int dimBright, int level)
{
    Lock lock(settingsLock());
    // The fields change even when the write fails, so memory and file may differ until a save
    // succeeds.
    m_luminanceBroadcastDimBright = dimBright;
    m_luminanceBroadcastLevel = level;
    // Unlike save, only these two keys are written, straight into the existing file, with no side
    // file and no rename.
    platform::IniFile file(m_filePath);
    file.writeString(broadcastsSection, "LuminanceBroadcastDimBright", dimBrightWord(dimBright));
    file.writeString(broadcastsSection, "LuminanceBroadcastLevel", std::to_string(level));
    if (!file.save()) {
        m_saveErrorText = std::strerror(file.getSaveError());
        platform::warn("the settings cannot be saved to " + m_filePath + ": " + m_saveErrorText);
        return false;
    }
    m_saveErrorText.clear();
    return true;
}

std::string Configuration::getSaveErrorText() const
{
    Lock lock(settingsLock());
    return m_saveErrorText;
}

std::string Configuration::getFilePath() const
{
    Lock lock(settingsLock());
    return m_filePath;
}

void Configuration::setPortPath(int port, const std::string &path)
{
    // The range is checked before the lock; a port outside 1..255 is ignored without a word.
    if (port < minPort || port > maxPort)
        return;
    Lock lock(settingsLock());
    // The usual path needs no entry of its own.
    if (path.empty() || path == defaultPortPath(port))
        m_portPaths.erase(port);
    else
        m_portPaths[port] = path;
}

bool Configuration::hasPortPath(int port) const
{
    Lock lock(settingsLock());
    // A port that uses only the default path gives false.
    return m_portPaths.count(port) != 0;
}

std::string Configuration::getPortPath(int port) const
{
    // Out of range gives an empty path, not a default.
    if (port < minPort || port > maxPort)
        return "";
    Lock lock(settingsLock());
    const auto it = m_portPaths.find(port);
    if (it != m_portPaths.end())
        return it->second;
    return defaultPortPath(port);
}

std::string Configuration::defaultPortPath(int port)
{
    // Numbers start one lower than the port: port 1 is "/dev/ttyS0", port 4 "/dev/ttyS3".
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool Configuration::isSerialChanged() const
{
    // get takes the lock; the flag is cleared by the caller through setSerialChanged.
    return get(m_serialChanged);
}
void Configuration::setSerialChanged(bool changed)
{
    set(m_serialChanged, changed);
}

int Configuration::getCommsMode() const
{
    return get(m_commsMode);
}
// Stores without raising m_serialChanged, unlike the baud rate, parity and stop bit setters.
void Configuration::setCommsMode(int mode)
{
    set(m_commsMode, mode);
}
int Configuration::getPort() const
{
    return get(m_port);
}
// Stored unchecked; load is what keeps the port within 1..255.
void Configuration::setPort(int port)
{
    set(m_port, port);
}
int Configuration::getBaudRate() const
{
    return get(m_baudRate);
}
void Configuration::setBaudRate(int baudRate)
{
    // Also raises m_serialChanged.
    setSerial(m_baudRate, baudRate);
}
uint8_t Configuration::getParity() const
{
    return get(m_parity);
}
void Configuration::setParity(uint8_t parity)
{
    setSerial(m_parity, parity);
}
uint8_t Configuration::getStopBits() const
{
    return get(m_stopBits);
}
void Configuration::setStopBits(uint8_t stopBits)
{
    setSerial(m_stopBits, stopBits);
}
uint8_t Configuration::getDataBits() const
{
    return get(m_dataBits);
}
void Configuration::setDataBits(uint8_t dataBits)
{
    setSerial(m_dataBits, dataBits);
}

int Configuration::getSerialRetries() const
{
    return get(m_serialRetries);
}
// Unlike load, a negative count is stored as given.
void Configuration::setSerialRetries(int retries)
{
    setSerial(m_serialRetries, retries);
}
int Configuration::getSerialReplyTimeout() const
{
    return get(m_serialReplyTimeout);
}
// This and the timing setters below store unchecked and leave m_serialChanged alone.
void Configuration::setSerialReplyTimeout(int ms)
{
    set(m_serialReplyTimeout, ms);
}
int Configuration::getInterCharacterTimeout() const
{
    return get(m_interCharacterTimeout);
}
void Configuration::setInterCharacterTimeout(int ms)
{
    set(m_interCharacterTimeout, ms);
}
int Configuration::getInterPacketDelay() const
{
    return get(m_interPacketDelay);
}
void Configuration::setInterPacketDelay(int ms)
{
    set(m_interPacketDelay, ms);
}
int Configuration::getTurnaroundDelay() const
{
    return get(m_turnaroundDelay);
}
void Configuration::setTurnaroundDelay(int ms)
{
    set(m_turnaroundDelay, ms);
}
int Configuration::getStatusReplyDelay() const
{
    return get(m_statusReplyDelay);
}
void Configuration::setStatusReplyDelay(int ms)
{
    set(m_statusReplyDelay, ms);
}
int Configuration::getVMSStatusReplyDelay() const
{
    return get(m_vmsStatusReplyDelay);
}
void Configuration::setVMSStatusReplyDelay(int ms)
{
    set(m_vmsStatusReplyDelay, ms);
}
int Configuration::getSetAllAspectsInterDelay() const
{
    return get(m_setAllAspectsInterDelay);
}
void Configuration::setSetAllAspectsInterDelay(int ms)
{
    set(m_setAllAspectsInterDelay, ms);
}
int Configuration::getRequestTestResultsDelay() const
{
    return get(m_requestTestResultsDelay);
}
void Configuration::setRequestTestResultsDelay(int ms)
{
    set(m_requestTestResultsDelay, ms);
}
int Configuration::getEMSTestSequenceDelay() const
{
    return get(m_emsTestSequenceDelay);
}
void Configuration::setEMSTestSequenceDelay(int ms)
{
    set(m_emsTestSequenceDelay, ms);
}
int Configuration::getEMITestSequenceDelay() const
{
    return get(m_emiTestSequenceDelay);
}
void Configuration::setEMITestSequenceDelay(int ms)
{
    set(m_emiTestSequenceDelay, ms);
}
int Configuration::getModemLinkTimeout() const
{
    return get(m_modemLinkTimeout);
}
void Configuration::setModemLinkTimeout(int ms)
{
    set(m_modemLinkTimeout, ms);
}
int Configuration::getFastPollInterDelay() const
{
    return get(m_fastPollInterDelay);
}
void Configuration::setFastPollInterDelay(int ms)
{
    set(m_fastPollInterDelay, ms);
}
int Configuration::getFastPollReplyTimeout() const
{
    return get(m_fastPollReplyTimeout);
}
void Configuration::setFastPollReplyTimeout(int ms)
{
    set(m_fastPollReplyTimeout, ms);
}
int Configuration::getIPFastPollInterDelay() const
{
    return get(m_ipFastPollInterDelay);
}
void Configuration::setIPFastPollInterDelay(int ms)
{
    set(m_ipFastPollInterDelay, ms);
}
int Configuration::getIPFastPollReplyTimeout() const
{
    return get(m_ipFastPollReplyTimeout);
}
void Configuration::setIPFastPollReplyTimeout(int ms)
{
    set(m_ipFastPollReplyTimeout, ms);
}
int Configuration::getKeepAliveTimeout() const
{
    return get(m_keepAliveTimeout);
}
void Configuration::setKeepAliveTimeout(int seconds)
{
    set(m_keepAliveTimeout, seconds);
}
int Configuration::getIPRetries() const
{
    return get(m_ipRetries);
}
void Configuration::setIPRetries(int retries)
{
    set(m_ipRetries, retries);
}
int Configuration::getIPReplyTimeout() const
{
    return get(m_ipReplyTimeout);
}
void Configuration::setIPReplyTimeout(int ms)
{
    set(m_ipReplyTimeout, ms);
}
int Configuration::getHDLCTxTimeout() const
{
    return get(m_hdlcTxTimeout);
}
void Configuration::setHDLCTxTimeout(int ms)
{
    set(m_hdlcTxTimeout, ms);
}
int Configuration::getHDLCRxTimeout() const
{
    return get(m_hdlcRxTimeout);
}
void Configuration::setHDLCRxTimeout(int ms)
{
    set(m_hdlcRxTimeout, ms);
}

std::string Configuration::getName() const
{
    return get(m_name);
}
// Stored as given; an empty name stays empty until the next load turns it into "Not specified".
void Configuration::setName(const std::string &name)
{
    set(m_name, name);
}
std::string Configuration::getTestLocation() const
{
    return get(m_testLocation);
}
void Configuration::setTestLocation(const std::string &location)
{
    set(m_testLocation, location);
}

int Configuration::getFlasherSyncBroadcast() const
{
    return get(m_flasherSyncBroadcast);
}
// Expects load's numbers: 0 on, 1 off, 2 ntp.
void Configuration::setFlasherSyncBroadcast(int mode)
{
    set(m_flasherSyncBroadcast, mode);
}
int Configuration::getFlasherSyncBroadcastInterval() const
{
    return get(m_flasherSyncBroadcastInterval);
}
void Configuration::setFlasherSyncBroadcastInterval(int seconds)
{
    set(m_flasherSyncBroadcastInterval, seconds);
}
int Configuration::getFlasherSyncBroadcastDimBright() const
{
    return get(m_flasherSyncBroadcastDimBright);
}
void Configuration::setFlasherSyncBroadcastDimBright(int dimBright)
{
    set(m_flasherSyncBroadcastDimBright, dimBright);
}
int Configuration::getLuminanceBroadcast() const
{
    return get(m_luminanceBroadcast);
}
// Same numbering as the flasher sync: 0 on, 1 off, 2 ntp.
void Configuration::setLuminanceBroadcast(int mode)
{
    set(m_luminanceBroadcast, mode);
}
int Configuration::getLuminanceBroadcastInterval() const
{
    return get(m_luminanceBroadcastInterval);
}
void Configuration::setLuminanceBroadcastInterval(int seconds)
{
    set(m_luminanceBroadcastInterval, seconds);
}
int Configuration::getLuminanceBroadcastLevel() const
{
    return get(m_luminanceBroadcastLevel);
}
void Configuration::setLuminanceBroadcastLevel(int level)
{
    set(m_luminanceBroadcastLevel, level);
}
int Configuration::getLuminanceBroadcastDimBright() const
{
    return get(m_luminanceBroadcastDimBright);
}
void Configuration::setLuminanceBroadcastDimBright(int dimBright)
{
    set(m_luminanceBroadcastDimBright, dimBright);
}
std::string Configuration::getMulticastAddress() const
{
    return get(m_multicastAddress);
}

// An address the parser refuses is replaced by the default without telling the caller; unlike
// load, the text is stored without being upper-cased.
void Configuration::setMulticastAddress(const std::string &address)
{
    set(m_multicastAddress,
        isValidMulticastAddress(address) ? address : std::string(defaultMulticastAddress));
}

int Configuration::getIPBroadcastMethod() const
{
    return get(m_ipBroadcastMethod);
}
// 0 is TCP; any other value is saved as UDP.
void Configuration::setIPBroadcastMethod(int method)
{
    set(m_ipBroadcastMethod, method);
}

int Configuration::getMode() const
{
    return get(m_mode);
}
void Configuration::setMode(int mode)
{
    set(m_mode, mode);
}

int Configuration::getTimerResolution() const
{
    return get(m_timerResolution);
}
// The performance values are stored unchecked, like the timings.
void Configuration::setTimerResolution(int resolution)
{
    set(m_timerResolution, resolution);
}
int Configuration::getAppPriorityClass() const
{
    return get(m_appPriorityClass);
}
void Configuration::setAppPriorityClass(int priorityClass)
{
    set(m_appPriorityClass, priorityClass);
}
int Configuration::getAppThreadPriority() const
{
    return get(m_appThreadPriority);
}
void Configuration::setAppThreadPriority(int priority)
{
    set(m_appThreadPriority, priority);
}
int Configuration::getCommsThreadPriority() const
{
    return get(m_commsThreadPriority);
}
void Configuration::setCommsThreadPriority(int priority)
{
    set(m_commsThreadPriority, priority);
}
int Configuration::getScriptThreadPriority() const
{
    return get(m_scriptThreadPriority);
}
void Configuration::setScriptThreadPriority(int priority)
{
    set(m_scriptThreadPriority, priority);
}
