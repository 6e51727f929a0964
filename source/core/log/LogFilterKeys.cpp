/*
 * Holds the filter dialog's check-box table and moves its states between the dialog and the
 * logger. groups() builds the table once, and allKeys() flattens it in group order. That order is
 * the index contract between read(), which yields one bool per key, and store(), which takes the
 * same list back. get and put route each key to the logger's control-field, CI or flag filter by
 * its Map, so one loop serves all three kinds.
 */
#include "core/log/LogFilterKeys.h"

#include "core/log/LogFilterFlag.h"
#include "core/log/Logger.h"

namespace LogFilterKeys {

namespace {

constexpr Map CF = Map::ControlField;
constexpr Map CI = Map::Ci;
constexpr Map FL = Map::Flag;

// Any map other than ControlField or Ci is treated as a flag key.
bool get(const Logger &logger, Map map, int key)
{
    switch (map) {
    case Map::ControlField:
        return logger.getControlFieldFilter(key);
    case Map::Ci:
        return logger.getCiFilter(key);
    default:
        return logger.getFlagFilter(key);
    }
}

void put(Logger &logger, Map map, int key, bool shown)
{
    switch (map) {
    case Map::ControlField:
        logger.storeControlFieldFilter(key, shown);
        break;
    case Map::Ci:
        logger.storeCiFilter(key, shown);
        break;
    default:
        logger.storeFlagFilter(key, shown);
        break;
    }
}

} // namespace

const std::vector<Group> &groups()
{
    // The table is a function-local static built on the first call, so every caller sees the same
    // table and allKeys' indices cannot shift between read and store. The first group's keys are
    // control-field codes, the second group's are CI codes, and the rest are LogFilterFlag values.
    // Device Type's secondColumn of 4 starts its second column at EMS, its fifth key. Signal
    // Broadcast is the only key with an alsoKey, so its one box drives both 0x47 and 0x48.
    static const std::vector<Group> table = {
        {"5-Byte &Protocol / IP",
         -1,
         {{"cbSet", "Set", CF, 0x20, -1},
          {"cbStatReq", "Status Request", CF, 0x22, -1},
          {"cbTest", "Test", CF, 0x24, -1},
          {"cbTestReq", "Test Result Request", CF, 0x25, -1},
          {"cbFlasher", "Flasher Sync", CF, 0x27, -1},
          {"cbLumin", "Luminance Broadcast", CF, 0x2A, -1},
          {"cbMMInc", "Multi Msg Incomplete", CF, 0x2B, -1},
          {"cbMMComp", "Multi Msg Complete", CF, 0x2C, -1},
          {"cbDevModReq", "Dev Mod Request", CF, 0x30, -1},
          {"cbAck", "Acknowledgment", CF, 0x21, -1},
          {"cbStatRep", "Status Reply", CF, 0x23, -1},
          {"cbTestRes", "Test Result", CF, 0x26, -1},
          {"cbDevModRep", "Dev Mod Reply", CF, 0x31, -1}}},
        {"HDLC &Frames",
         -1,
         {{"cbSetDev", "Set Devices", CI, 0x40, -1},
          {"cbReqDevStatus", "Request Device Status", CI, 0x43, -1},
          {"cbFaultReport", "Fault Report", CI, 0x1D, -1},
          {"cbReqFaultReport", "Request Fault Report", CI, 0x1B, -1},
          {"cbSignalBroadcast", "Signal Broadcast", CI, 0x47, 0x48},
          {"cbUpdateTime", "Update Time", CI, 0x10, -1},
          {"cbDevSWReq", "Device Software Request", CI, 0x23, -1},
          {"cbStationStatusReq", "Station Status Request", CI, 0x20, -1},
          {"cbTestDev", "Test Devices", CI, 0x27, -1},
          {"cbSiteData", "Site Data", CI, 0x39, -1},
          {"cbReset", "Reset", CI, 0x36, -1},
          {"cbDevData", "Device Data", CI, 0x4A, -1},
          {"cbStationStatusData", "Station Status Data", CI, 0x21, -1},
          {"cbDevStatusData", "Device Status Data", CI, 0x46, -1},
          {"cbDevSWReply", "Device Software Reply", CI, 0x25, -1},
          {"cbTestResults", "Test Results", CI, 0x29, -1},
          {"cbMsgReject", "Message Reject", CI, 0x3F, -1}}},
        {"&Direction",
         -1,
         {{"cbRX", "RX Packets", FL, LF_RX, -1},
          {"cbTX", "TX Packets", FL, LF_TX, -1},
          {"cbCommand", "Command", FL, LF_COMMAND, -1},
          {"cbResponse", "Response", FL, LF_RESPONSE, -1},
          {"cbBroadcast", "Broadcast", FL, LF_BROADCAST, -1}}},
        {"&Error",
         -1,
         {{"cbFraming", "Framing Error", FL, LF_FRAMING_ERROR, -1},
          {"cbParity", "Parity Error", FL, LF_PARITY_ERROR, -1},
          {"cbChecksum", "Bad Checksum", FL, LF_BAD_CHECKSUM, -1},
          {"cbIllegal", "Illegal Ctrl Field", FL, LF_ILLEGAL_CONTROL_FIELD, -1},
          {"cbData", "Illegal Data", FL, LF_ILLEGAL_DATA, -1},
          {"cbShort", "Short Packet", FL, LF_SHORT_PACKET, -1},
          {"cbllegalCI", "Illegal Ctrl Info", FL, LF_ILLEGAL_CI, -1},
          {"cbInvalidFrame", "Invalid Frame", FL, LF_INVALID_FRAME, -1}}},
        {"Device &Type",
         4,
         {{"cbEMI", "EMI", FL, LF_EMI, -1},
          {"cbVMS", "VMS", FL, LF_VMS, -1},
          {"cbMS3", "MS3", FL, LF_MS3, -1},
          {"cbTPR", "Transponder", FL, LF_TPR, -1},
          {"cbEMS", "EMS", FL, LF_EMS, -1},
          {"cbEMI94xx", "EMI94xx", FL, LF_EMI94XX, -1},
          {"cbMS4", "MS4", FL, LF_MS4, -1},
          {"cbUnknown", "Unknown", FL, LF_UNKNOWN_DEVICE, -1}}},
        {"&Link",
         -1,
         {{"cbRS484", "RS485", FL, LF_RS485, -1},
          {"cbRS232", "RS232", FL, LF_RS232, -1},
          {"cbIP", "IP", FL, LF_IP, -1},
          {"cbHDLC", "RS232 (HDLC)", FL, LF_RS232_HDLC, -1}}},
    };
    return table;
}

std::vector<Key> allKeys()
{
    // The list is rebuilt on every call, and read and store each call this function, so both walk
    // the same order.
    std::vector<Key> keys;
    for (const Group &group : groups())
        keys.insert(keys.end(), group.keys.begin(), group.keys.end());
    return keys;
}

std::vector<bool> read(const Logger &logger)
{
    std::vector<bool> shown;
    for (const Key &key : allKeys())
        shown.push_back(get(logger, key.map, key.key));
    return shown;
}

bool store(Logger &logger, const std::vector<bool> &shown)
{
    const std::vector<Key> keys = allKeys();
    // Nothing is stored when the list is shorter than the table or equals the logger's current
    // states. Once any state differs, every key is written, not just the changed ones.
    if (shown.size() < keys.size() || shown == read(logger))
        return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        put(logger, keys[i].map, keys[i].key, shown[i]);
        // The second code takes the first one's state. read() reports only the first key, so the
        // two cannot be set apart through this table.
        if (keys[i].alsoKey >= 0)
            put(logger, keys[i].map, keys[i].alsoKey, shown[i]);
    }
    // The display is refreshed once, after every key has been written.
    logger.refreshDisplay();
    return true;
}

} // namespace LogFilterKeys
