#pragma once
#include <array>
#include <cstdint>

// The main window's modes. The codes are shared with the logger and the settings and never change.
enum ModeCode : int {
    modeTpr = 0,
    modeIp = 1,
    modeLcc = 2,
    modeDiagnostic = 3,
    modeTest = 4,
    modeMonitor5Byte = 5,
    modeMonitorIp = 6,
    modeMonitorHdlc = 7,
    modeScript = 8,
    modeIpScript = 9,
    modeOff = 11,
    modeTerminal = 12,
};

// Which manager a mode binds to its driver.
enum class ModeManager { None, Basic, Ip, Script };
// Which driver a mode runs.
enum class ModeDriver { Replayer, Rs485, Rs485Monitor, IpStations, IpScriptStation, HdlcPolling, HdlcSnoop };

// One mode as the mode machine sees it.
struct ModeInfo {
    int code;
    const char *name;
    ModeDriver driver;
    ModeManager manager;
    bool raisesTiming;    // timer slack and priorities from the settings on entry
    bool hdlcLink;        // m_hdlcLink after entry (OFF keeps the flags of the mode left)
    bool ipLink;          // m_ipLink after entry
    bool showsWarning;    // the safety warning on entry (modal in LCC mode)
    bool usesBroadcaster; // the IP broadcaster runs in this mode
    bool built;           // its driver exists in this build
};

class ModeTable {
public:
    static constexpr int modeCount = 13;

    // The row of a mode code; null for a code that is no mode (10, out of range).
    static const ModeInfo *find(int code);
    static const std::array<ModeInfo, 12> &rows();

    // The link flags after leaving a mode: OFF keeps the link of the mode left.
    static bool hdlcLinkAfterLeaving(int code) { return code == modeLcc || code == modeMonitorHdlc; }
    static bool ipLinkAfterLeaving(int code)
    {
        return code == modeIp || code == modeMonitorIp || code == modeIpScript;
    }
};
