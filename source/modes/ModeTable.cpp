#include "modes/ModeTable.h"

namespace {

using D = ModeDriver;
using M = ModeManager;

// code, name, driver, manager, timing, hdlc, ip, warning, broadcaster, built (every mode but the IP
// monitor, which no key enters)
constexpr std::array<ModeInfo, 12> modeRows = {{
    {modeTpr, "TPR", D::Rs485, M::Basic, true, false, false, true, false, true},
    {modeIp, "IP", D::IpStations, M::Ip, true, false, true, true, true, true},
    {modeLcc, "LCC", D::HdlcPolling, M::None, false, true, false, true, false, true},
    {modeDiagnostic, "DIAG", D::Rs485, M::Script, true, false, false, true, false, true},
    {modeTest, "TEST", D::Rs485, M::Script, true, false, false, true, false, true},
    {modeMonitor5Byte, "MON_5BYTE", D::Rs485Monitor, M::Basic, true, false, false, false, false, true},
    {modeMonitorIp, "MON_IP", D::IpStations, M::None, false, false, true, false, false, false},
    {modeMonitorHdlc, "MON_HDLC", D::HdlcSnoop, M::None, false, true, false, false, false, true},
    {modeScript, "SCR", D::Rs485, M::Script, true, false, false, true, false, true},
    {modeIpScript, "IP_SCR", D::IpScriptStation, M::Script, true, false, true, true, true, true},
    {modeOff, "OFF", D::Replayer, M::None, false, false, false, false, false, true},
    {modeTerminal, "TER", D::Rs485, M::Script, true, false, false, false, false, true},
}};

} // namespace

const std::array<ModeInfo, 12> &ModeTable::rows()
{
    return modeRows;
}

const ModeInfo *ModeTable::find(int code)
{
    for (const auto &row : modeRows)
        if (row.code == code)
            return &row;
    return nullptr;
}
