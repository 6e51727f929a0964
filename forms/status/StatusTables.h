#pragma once
// The decisions of the device status window as plain functions (no Qt): which view a mode gives,
// what a device-changed notification refreshes, the count-down step of the intelligent kinds, the
// rows of the message and result grids, the texts of the panels and the pictures of the LCC tree.
// The window asks them and shows the answer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DateTimestamp;

namespace statusTables {

constexpr uint8_t broadcastAddress = 255;
constexpr int udpBroadcastMethod = 1;

// NMCS2 control codes the window tells apart.
enum ControlCode : int {
    ccSet = 0x20,
    ccAcknowledgement = 0x21,
    ccStatusRequest = 0x22,
    ccStatusReply = 0x23,
    ccTest = 0x24,
    ccRequestTestResult = 0x25,
    ccTestResult = 0x26,
    ccFlasherSync = 0x27,
    ccLuminance = 0x2A,
    ccMultiMessageIncomplete = 0x2B,
    ccMultiMessageComplete = 0x2C,
    ccDeviceModificationRequest = 0x30,
    ccDeviceModificationReply = 0x31,
};

// The view a stored mode (and the mode before it) gives.
struct ViewFlags {
    bool ip = false;
    bool lcc = false;
    bool operator==(const ViewFlags &) const = default;
};
ViewFlags viewFor(int mode, int previousMode);

// What a device-changed notification refreshes.
enum class Refresh {
    FlasherSync,        // every panel, from the transponder's broadcast state
    Luminance,          // likewise
    IpFlasherSync,      // the panel of the named device, and the grid when it is on display
    IpLuminance,        // likewise
    SetCommand,         // SET COMMAND of the device on display
    StatusReply,        // STATUS REPLY of the device on display
    MultiMessage,       // the multi-message part of the panel
    DeviceModification, // the device modification edits
};
// A serial notification: its address, code, and whether the address belongs to the device on
// display (the address itself or a companion part).
std::vector<Refresh> serialRefresh(uint8_t address, int code, bool onDisplay);
// An IP notification: whether the broadcast method is UDP and the name is the multicast address
// text, the code, and whether the name belongs to the station on display.
std::vector<Refresh> ipRefresh(bool multicastName, int code, bool onDisplay);

// The live refresh of an intelligent kind (MS3 Int, MS4 Int, EMI94xx) while its count-down runs.
enum class CountDown {
    Refresh,        // SET COMMAND refreshed, label hidden
    RefreshAndStop, // the same, and the device's timer stopped
    ShowCurrent,    // the aspect edit follows the picture, label shown
    Leave,          // nothing changes
};
// `delayCheck`: the EMI94xx rule, where a count-down delay of 0 or less always refreshes and a
// stopped timer with a delay leaves the group alone; the MS3 Int and MS4 Int refresh whenever the
// timer is not running.
CountDown countDownStep(bool delayCheck, int countDownDelay, bool running, bool expired);

// One row of the message grid.
struct MessageRow {
    int code;
    const char *title;
    int ipGridRow; // the row of the IP message grid in the IP view, or 0
};
// The rows of the message grid (and the IP grid's rows folded out) for the view.
std::vector<MessageRow> messageRows(bool ip);
// The rows the IP grid holds, codes in row order (rows 1 to 3).
const std::vector<MessageRow> &ipGridRows();
constexpr int serialMessageRowCount = 14;
constexpr int ipMessageRowCount = 10;
constexpr int ipGridRowCount = 4;

// The five data cells of a stored message: both bytes in binary and hexadecimal, and its time.
std::vector<std::string> messageCells(uint8_t data1, uint8_t data2, const DateTimestamp &time);
// Every byte as a blank and two upper-case hexadecimal digits.
std::string ipBytesText(const std::string &payload);

// "017 (0FH)" for a device modification value.
std::string deviceModificationText(uint8_t value);
// The header of a sign picture: "017(0FH) EMI442" in the serial view, the mnemonic over IP.
std::string signHeader(bool ip, uint8_t address, const std::string &mnemonic);
// The header of a two-part sign: "MS3_2x16 (EMI442)" in both views.
std::string twoPartHeader(const std::string &mnemonic, const std::string &emiMnemonic);
// The footer: the geographic address, empty for "NOT SPECIFIED".
std::string signFooter(const std::string &geographicAddress);
// "FACE 07", or empty for face 0.
std::string faceLine(int face);
// " 01H" beside the octal address.
std::string hexAddressText(int address);

// The result pictures of the grids, by the device model's result state.
int resultPicture(int resultState);
// The row names of a test-stage grid for that many test-2 stages (at least one).
std::vector<std::string> testStageRows(int stages);
// " FACE 00" to " FACE 15".
std::vector<std::string> faceRows();
constexpr int emiGridDataRows = 24;
constexpr int faceCount = 16;

// The LCC tree's pictures.
enum TreePicture : int {
    tpUnknown = 0,
    tpGood = 1,
    tpNotConnected = 4,
    tpNotResponding = 5,
    tpResponding = 6,
    tpFaultOffset = 3, // 7, 8, 9: the link pictures when "Dynamic Data" is faulty
    tpFaulty = 10,
    tpStatistics = 13,
    tpLcc = 14,
};
// The picture of an item state (0 good, 1 faulty, else not known).
int statePicture(int state);
// A group's picture from its direct children's pictures.
int groupPicture(const std::vector<int> &childPictures);
int linkPicture(bool connected, bool responding, bool dynamicDataFaulty);
// "Not Connected", "Connected; Responding" or "Connected; Not Responding".
std::string_view linkText(bool connected, bool responding);

} // namespace statusTables
