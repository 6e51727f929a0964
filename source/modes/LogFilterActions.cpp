/*
 * Holds the log filter menu entries and moves each entry's check state to and from the Logger.
 * Every Row names its action, its menu, its label, which of the Logger's three filter maps it uses
 * (control field, CI or flag) and the key in that map, with an optional second key. apply writes a
 * row's state to both keys, and tick reads it back, so a row with two keys shows its check from
 * the second key. The helpers get and set pick the matching Logger accessor for the map.
 */
#include "modes/LogFilterActions.h"

#include "core/log/LogFilterFlag.h"
#include "core/log/Logger.h"

namespace LogFilterActions {

namespace {

// Short names keep each row below on one line.
constexpr Map CF = Map::ControlField;
constexpr Map CI = Map::Ci;
constexpr Map FL = Map::Flag;

// These texts serve as the menu titles that menus() lists and as each row's menu field.
constexpr const char *hdlc = "HDLC Msg";
constexpr const char *fiveByte = "5-Byte Protocol / IP";
constexpr const char *direction = "Direction";
constexpr const char *error = "Error";
constexpr const char *deviceType = "Device Type";
constexpr const char *link = "Link";

// Any map other than ControlField and Ci falls to the default branch and reads the flag filter.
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

// Mirrors get with the same map choice, so a key written here is read back by get.
void set(Logger &logger, Map map, int key, bool shown)
{
    switch (map) {
    case Map::ControlField:
        logger.setControlFieldFilter(key, shown);
        break;
    case Map::Ci:
        logger.setCiFilter(key, shown);
        break;
    default:
        logger.setFlagFilter(key, shown);
        break;
    }
}

} // namespace

// Built on first call and kept, so the returned reference stays valid.
const std::vector<const char *> &menus()
{
    static const std::vector<const char *> table = {hdlc, fiveByte, direction, error, deviceType, link};
    return table;
}

const std::vector<Row> &rows()
{
    // Keys are control field codes for the 5-Byte rows, CI codes for the HDLC rows and LF_ flag
    // values for the rest. A -1 in the second-key column means there is no second key. Only Signal
    // Broadcast has one, so its two CI codes, 0x47 and 0x48, are switched together.
    static const std::vector<Row> table = {
        {"ActionFilterSetCommand", fiveByte, "Set", CF, 0x20, -1, false},
        {"ActionFilterStatusRequest", fiveByte, "Status Request", CF, 0x22, -1, false},
        {"ActionFilterTest", fiveByte, "Test", CF, 0x24, -1, false},
        {"ActionFilterFlasherSynchronisation", fiveByte, "Flasher Synchronisation", CF, 0x27, -1, false},
        {"ActionFilterLuminanceBroadcast", fiveByte, "Luminance Broadcast", CF, 0x2A, -1, false},
        {"ActionFilterMultiMessageIncomplete", fiveByte, "Multi Message Incomplete", CF, 0x2B, -1, false},
        {"ActionFilterMultiMessageComplete", fiveByte, "Multi Message Complete", CF, 0x2C, -1, false},
        {"ActionFilterDeviceModificationRequest", fiveByte, "Device Modification Request", CF, 0x30, -1,
         false},
        {"ActionFilterRequestTestResult", fiveByte, "Request Test Result", CF, 0x25, -1, false},
        {"ActionFilterAcknowledgement", fiveByte, "Acknowledgement", CF, 0x21, -1, true},
        {"ActionFilterStatusReply", fiveByte, "Status Reply", CF, 0x23, -1, false},
        {"ActionFilterTestResult", fiveByte, "Test Result", CF, 0x26, -1, false},
        {"ActionFilterDeviceModificationReply", fiveByte, "Device Modification Reply", CF, 0x31, -1, false},

        {"ActionFilterSetDevices", hdlc, "Set Devices", CI, 0x40, -1, false},
        {"ActionFilterReqDevStatus", hdlc, "Request Device Status", CI, 0x43, -1, false},
        {"ActionFilterReqFaultReport", hdlc, "Request Fault Report", CI, 0x1B, -1, false},
        {"ActionFilterSignalBroadcast", hdlc, "Signal Broadcast", CI, 0x47, 0x48, false},
        {"ActionFilterUpdateTime", hdlc, "Update Time", CI, 0x10, -1, false},
        {"ActionFilterDevSWReq", hdlc, "Device Software Request", CI, 0x23, -1, false},
        {"ActionFilterStationStatusReq", hdlc, "Station Status Request", CI, 0x20, -1, false},
        {"ActionFilterTestDev", hdlc, "Test Devices", CI, 0x27, -1, false},
        {"ActionFilterSiteData", hdlc, "Site Data", CI, 0x39, -1, false},
        {"ActionFilterReset", hdlc, "Reset", CI, 0x36, -1, false},
        {"ActionFilterDevData", hdlc, "Device Data", CI, 0x4A, -1, false},
        {"ActionFilterDevStatusData", hdlc, "Device Status Data", CI, 0x46, -1, true},
        {"ActionFilterFaultReport", hdlc, "Fault Report", CI, 0x1D, -1, false},
        {"ActionFilterDevSWRep", hdlc, "Device Software Reply", CI, 0x25, -1, false},
        {"ActionFilterStationStatusData", hdlc, "Station Status Data", CI, 0x21, -1, false},
        {"ActionFilterTestResults", hdlc, "Test Results", CI, 0x29, -1, false},
        {"ActionFilterMsgReject", hdlc, "Message Reject", CI, 0x3F, -1, false},

        {"ActionFilterRxPackets", direction, "Rx Packets", FL, LF_RX, -1, false},
        {"ActionFilterTxPackets", direction, "Tx Packets", FL, LF_TX, -1, false},
        {"ActionFilterCommand", direction, "Command", FL, LF_COMMAND, -1, true},
        {"ActionFilterResponce", direction, "Response", FL, LF_RESPONSE, -1, false},
        {"ActionFilterBroadcast", direction, "Broadcast", FL, LF_BROADCAST, -1, false},

        {"ActionFilterFramingError", error, "Framing Error", FL, LF_FRAMING_ERROR, -1, false},
        {"ActionFilterParityError", error, "Parity Error", FL, LF_PARITY_ERROR, -1, false},
        {"ActionFilterBadChecksum", error, "Bad Checksum", FL, LF_BAD_CHECKSUM, -1, false},
        {"ActionFilterIllegalCF", error, "Illegal Control Field", FL, LF_ILLEGAL_CONTROL_FIELD, -1, false},
        {"ActionFilterIllegalData", error, "Illegal Data", FL, LF_ILLEGAL_DATA, -1, false},
        {"ActionFilterShortPacket", error, "Short Packet", FL, LF_SHORT_PACKET, -1, false},
        {"ActionFilterIllegalCI", error, "Illegal CI", FL, LF_ILLEGAL_CI, -1, true},
        {"ActionFilterInvalidFrame", error, "Invalid Frame", FL, LF_INVALID_FRAME, -1, false},

        {"ActionFilterEMI", deviceType, "EMI", FL, LF_EMI, -1, false},
        {"ActionFilterEMS", deviceType, "EMS", FL, LF_EMS, -1, false},
        {"ActionFilterVMS", deviceType, "VMS", FL, LF_VMS, -1, false},
        {"ActionFilterMS3", deviceType, "MS3", FL, LF_MS3, -1, false},
        {"ActionFilterMS4", deviceType, "MS4", FL, LF_MS4, -1, false},
        {"ActionFilterEMI94xx", deviceType, "EMI94xx", FL, LF_EMI94XX, -1, false},
        {"ActionFilterTPR", deviceType, "Transponder", FL, LF_TPR, -1, false},
        {"ActionFilterUnknown", deviceType, "UNKNOWN", FL, LF_UNKNOWN_DEVICE, -1, true},

        {"ActionFilterRS232", link, "RS232", FL, LF_RS232, -1, false},
        {"ActionFilterRS485", link, "RS485", FL, LF_RS485, -1, false},
        {"ActionFilterIP", link, "IP", FL, LF_IP, -1, false},
        {"ActionFilterRS232HDLC", link, "RS232 HDLC", FL, LF_RS232_HDLC, -1, false},
    };
    return table;
}

// Writes key first, then alsoKey when it is 0 or above. Both get the same shown value.
void apply(Logger &logger, const Row &row, bool shown)
{
    set(logger, row.map, row.key, shown);
    if (row.alsoKey >= 0)
        set(logger, row.map, row.alsoKey, shown);
}

// Reads alsoKey when present, otherwise key. For Signal Broadcast that is 0x48, which apply always
// sets together with 0x47.
bool tick(const Logger &logger, const Row &row)
{
    return get(logger, row.map, row.alsoKey >= 0 ? row.alsoKey : row.key);
}

} // namespace LogFilterActions
