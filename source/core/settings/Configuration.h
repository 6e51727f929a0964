#pragma once
#include "core/base/Singleton.h"
#include <cstdint>
#include <map>
#include <string>

// The tester settings: serial line, timings of the serial, IP and HDLC links, operator and test
// location, periodic IP broadcasts and performance settings. Most live in "quarnel.ini" in the
// program's folder, read once when the singleton is made and written by save(); a few live only
// for the run. Every accessor takes the settings lock, so any thread may use any of them.
class Configuration : public Singleton<Configuration> {
public:
    // Longest wait, in ms, of the IP-mode manager for the Status Reply a device sends of its own
    // accord after a Set, a multi-message or a VMS face; no ini key sets it.
    static constexpr int ipStatusReplyWait = 25000;
    static constexpr const char *defaultMulticastAddress = "224.0.0.12:10002";
    static constexpr const char *fileName = "quarnel.ini";

    virtual ~Configuration() = default;
    Configuration(const Configuration &) = delete;
    Configuration &operator=(const Configuration &) = delete;

    // Writes every stored setting, replacing the file in one step (a crash leaves the old file).
    // False when the file could not be written; the settings in memory stay as they are, and
    // getSaveErrorText says why.
    bool save();
    // Stores the luminance broadcast's dim/bright state and level and writes just those two keys
    // into the file, leaving every other line of it as it is. False when the file could not be
    // written; the settings in memory are stored either way.
    bool saveLuminanceBroadcastPreset(int dimBright, int level);

    // Why the last save failed; empty after one that succeeded.
    std::string getSaveErrorText() const;
    // The settings file: quarnel.ini in the program's folder.
    std::string getFilePath() const;

    // The device path of serial port n (1..255): [Ports] COM<n> when given, else /dev/ttyS<n-1>;
    // empty for a number outside 1..255.
    std::string getPortPath(int port) const;
    // Gives port n its path (written to [Ports] at the next save); the usual path, or none,
    // removes the entry.
    void setPortPath(int port, const std::string &path);
    bool hasPortPath(int port) const;
    static std::string defaultPortPath(int port);

    // Why the settings file could not be read when the singleton was made (not a regular file,
    // far too large, no rights), naming it; the defaults are in use then. Empty when it was read
    // or does not exist.
    std::string getLoadError() const;

    bool isSerialChanged() const;
    void setSerialChanged(bool changed);

    // [Serial]
    int getCommsMode() const;
    void setCommsMode(int mode);
    int getPort() const;
    void setPort(int port);
    int getBaudRate() const;
    void setBaudRate(int baudRate);
    uint8_t getParity() const;
    void setParity(uint8_t parity);
    uint8_t getStopBits() const;
    void setStopBits(uint8_t stopBits);
    uint8_t getDataBits() const;
    void setDataBits(uint8_t dataBits);

    // [Timing]
    int getSerialRetries() const;
    void setSerialRetries(int retries);
    int getSerialReplyTimeout() const;
    void setSerialReplyTimeout(int ms);
    int getInterCharacterTimeout() const;
    void setInterCharacterTimeout(int ms);
    int getInterPacketDelay() const;
    void setInterPacketDelay(int ms);
    int getTurnaroundDelay() const;
    void setTurnaroundDelay(int ms);
    int getStatusReplyDelay() const;
    void setStatusReplyDelay(int ms);
    int getVMSStatusReplyDelay() const;
    void setVMSStatusReplyDelay(int ms);
    int getSetAllAspectsInterDelay() const;
    void setSetAllAspectsInterDelay(int ms);
    int getRequestTestResultsDelay() const;
    void setRequestTestResultsDelay(int ms);
    int getEMSTestSequenceDelay() const;
    void setEMSTestSequenceDelay(int ms);
    int getEMITestSequenceDelay() const;
    void setEMITestSequenceDelay(int ms);
    int getModemLinkTimeout() const;
    void setModemLinkTimeout(int ms);
    int getFastPollInterDelay() const;
    void setFastPollInterDelay(int ms);
    int getFastPollReplyTimeout() const;
    void setFastPollReplyTimeout(int ms);
    int getIPFastPollInterDelay() const;
    void setIPFastPollInterDelay(int ms);
    int getIPFastPollReplyTimeout() const;
    void setIPFastPollReplyTimeout(int ms);
    int getKeepAliveTimeout() const;
    void setKeepAliveTimeout(int seconds);
    int getIPRetries() const;
    void setIPRetries(int retries);
    int getIPReplyTimeout() const;
    void setIPReplyTimeout(int ms);
    int getHDLCTxTimeout() const;
    void setHDLCTxTimeout(int ms);
    int getHDLCRxTimeout() const;
    void setHDLCRxTimeout(int ms);

    // [Session]
    std::string getName() const;
    void setName(const std::string &name);
    std::string getTestLocation() const;
    void setTestLocation(const std::string &location);

    // [Broadcasts]
    int getFlasherSyncBroadcast() const;
    void setFlasherSyncBroadcast(int mode);
    int getFlasherSyncBroadcastInterval() const;
    void setFlasherSyncBroadcastInterval(int seconds);
    int getFlasherSyncBroadcastDimBright() const;
    void setFlasherSyncBroadcastDimBright(int dimBright);
    int getLuminanceBroadcast() const;
    void setLuminanceBroadcast(int mode);
    int getLuminanceBroadcastInterval() const;
    void setLuminanceBroadcastInterval(int seconds);
    int getLuminanceBroadcastLevel() const;
    void setLuminanceBroadcastLevel(int level);
    int getLuminanceBroadcastDimBright() const;
    void setLuminanceBroadcastDimBright(int dimBright);
    std::string getMulticastAddress() const;
    // Stores the text when it is an address with a port, else the default group and port.
    void setMulticastAddress(const std::string &address);
    int getIPBroadcastMethod() const;
    void setIPBroadcastMethod(int method);

    // The tester mode now in force (not stored).
    int getMode() const;
    void setMode(int mode);

    // [Performance]
    int getTimerResolution() const;
    void setTimerResolution(int resolution);
    int getAppPriorityClass() const;
    void setAppPriorityClass(int priorityClass);
    int getAppThreadPriority() const;
    void setAppThreadPriority(int priority);
    int getCommsThreadPriority() const;
    void setCommsThreadPriority(int priority);
    int getScriptThreadPriority() const;
    void setScriptThreadPriority(int priority);

private:
    friend class Singleton<Configuration>;
    Configuration();
    void load();

    template <typename T> T get(const T &field) const;
    template <typename T> void set(T &field, const T &value);
    template <typename T> void setSerial(T &field, const T &value);

    std::string m_filePath;
    std::string m_loadError;

    bool m_serialChanged = true;
    int m_commsMode = 1;
    int m_port = 1;
    int m_baudRate = 2400;
    uint8_t m_parity = 2;
    uint8_t m_stopBits = 0;
    uint8_t m_dataBits = 8;
    int m_serialRetries = 2;
    int m_serialReplyTimeout = 100;
    int m_interCharacterTimeout = 6;
    int m_interPacketDelay = 7;
    int m_turnaroundDelay = 7;
    int m_statusReplyDelay = 300;
    int m_vmsStatusReplyDelay = 5000;
    int m_setAllAspectsInterDelay = 5000;
    int m_requestTestResultsDelay = 200;
    int m_emsTestSequenceDelay = 5000;
    int m_emiTestSequenceDelay = 10;
    int m_modemLinkTimeout = 50;
    int m_fastPollInterDelay = 10;
    int m_fastPollReplyTimeout = 100;
    int m_ipFastPollInterDelay = 100;
    int m_ipFastPollReplyTimeout = 20000;
    int m_keepAliveTimeout = 300;
    int m_ipRetries = 0;
    int m_ipReplyTimeout = 10000;
    std::string m_name = "Not specified";
    std::string m_testLocation = "Not specified";
    int m_flasherSyncBroadcast = 0;
    int m_flasherSyncBroadcastInterval = 60;
    int m_flasherSyncBroadcastDimBright = 0;
    int m_luminanceBroadcast = 1;
    int m_luminanceBroadcastInterval = 60;
    int m_luminanceBroadcastLevel = 1;
    int m_luminanceBroadcastDimBright = 0;
    std::string m_multicastAddress = defaultMulticastAddress;
    int m_ipBroadcastMethod = 1;
    int m_mode = 11; // OFF, as the main window starts
    int m_timerResolution = 1;
    int m_appPriorityClass = 256;
    int m_appThreadPriority = 2;
    int m_commsThreadPriority = 2;
    int m_scriptThreadPriority = 1;
    int m_hdlcTxTimeout = 750;
    int m_hdlcRxTimeout = 450;

    // [Ports]: port number -> device path, as the file gives them.
    std::map<int, std::string> m_portPaths;
    std::string m_saveErrorText;
};
