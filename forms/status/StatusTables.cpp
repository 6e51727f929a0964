#include "forms/status/StatusTables.h"

#include "core/base/Utilities.h"
#include "core/threads/DateTimestamp.h"
#include "modes/ModeTable.h"

namespace statusTables {

namespace {
constexpr int binaryDigits = 8;
constexpr int minimumStages = 1;
constexpr const char *notSpecified = "NOT SPECIFIED";
constexpr int unusedMode = 10; // no mode has it, but OFF's view rule names it
} // namespace

ViewFlags viewFor(int mode, int previousMode)
{
    // OFF keeps the view of the mode that was left, so the engineer still sees that device.
    const int deciding = mode == modeOff || mode == unusedMode ? previousMode : mode;
    return {ModeTable::ipLinkAfterLeaving(deciding), ModeTable::hdlcLinkAfterLeaving(deciding)};
}

namespace {

std::vector<Refresh> broadcastRefresh(int code)
{
    if (code == ccFlasherSync)
        return {Refresh::FlasherSync};
    if (code == ccLuminance)
        return {Refresh::Luminance};
    return {};
}

// The refresh of a message of the device on display; over IP the parts of a multi-message are not
// kept, so only the complete one counts.
std::vector<Refresh> deviceRefresh(int code, bool ip)
{
    switch (code) {
    case ccSet:
        return {Refresh::SetCommand};
    case ccStatusReply:
        return {Refresh::StatusReply};
    case ccMultiMessageIncomplete:
        return ip ? std::vector<Refresh>{} : std::vector<Refresh>{Refresh::MultiMessage};
    case ccMultiMessageComplete:
        return {Refresh::MultiMessage};
    case ccDeviceModificationReply:
        return {Refresh::DeviceModification};
    default:
        return {};
    }
}

} // namespace

std::vector<Refresh> serialRefresh(uint8_t address, int code, bool onDisplay)
{
    if (address == broadcastAddress)
        return broadcastRefresh(code);
    return onDisplay ? deviceRefresh(code, false) : std::vector<Refresh>{};
}

std::vector<Refresh> ipRefresh(bool multicastName, int code, bool onDisplay)
{
    if (multicastName)
        return broadcastRefresh(code);
    if (code == ccFlasherSync)
        return {Refresh::IpFlasherSync};
    if (code == ccLuminance)
        return {Refresh::IpLuminance};
    return onDisplay ? deviceRefresh(code, true) : std::vector<Refresh>{};
}

CountDown countDownStep(bool delayCheck, int countDownDelay, bool running, bool expired)
{
    if (delayCheck && countDownDelay <= 0)
        return CountDown::Refresh;
    if (!running)
        return delayCheck ? CountDown::Leave : CountDown::Refresh;
    return expired ? CountDown::RefreshAndStop : CountDown::ShowCurrent;
}

namespace {
// Every row in serial order; the IP view leaves out the codes its own grid shows.
const std::vector<MessageRow> &allRows()
{
    static const std::vector<MessageRow> rows = {
        {ccSet, " SET COMMAND", 0},
        {ccAcknowledgement, " ACKNOWLEDGEMENT", 1},
        {ccStatusRequest, " STATUS REQUEST", 0},
        {ccStatusReply, " STATUS REPLY", 0},
        {ccTest, " TEST COMMAND", 0},
        {ccRequestTestResult, " REQ TEST RESULT", 0},
        {ccTestResult, " TEST RESULT", 3},
        {ccMultiMessageIncomplete, " MUL MSG INCOMPLETE", -1},
        {ccMultiMessageComplete, " MUL MSG COMPLETE", 2},
        {ccDeviceModificationRequest, " DEV MOD REQUEST", 0},
        {ccDeviceModificationReply, " DEV MOD REPLY", 0},
        {ccFlasherSync, " FLAHSER SYNC", 0},
        {ccLuminance, " LUMINANCE", 0},
    };
    return rows;
}
} // namespace

std::vector<MessageRow> messageRows(bool ip)
{
    std::vector<MessageRow> rows;
    for (const MessageRow &row : allRows())
        if (!ip || row.ipGridRow == 0)
            rows.push_back(row);
    return rows;
}

const std::vector<MessageRow> &ipGridRows()
{
    static const std::vector<MessageRow> rows = {
        {ccAcknowledgement, " ACKNOWLEDGEMENT", 1},
        {ccMultiMessageComplete, " MUL MSG COMPLETE", 2},
        {ccTestResult, " TEST RESULT", 3},
    };
    return rows;
}

std::vector<std::string> messageCells(uint8_t data1, uint8_t data2, const DateTimestamp &time)
{
    return {toBinary(data1, binaryDigits), toHex2(data1), toBinary(data2, binaryDigits), toHex2(data2),
            time.getTimeText()};
}

std::string ipBytesText(const std::string &payload)
{
    std::string text;
    for (char byte : payload) {
        text += ' ';
        text += toHex2(static_cast<uint8_t>(byte));
    }
    return text;
}

std::string deviceModificationText(uint8_t value)
{
    return toOctal3(value) + " (" + toHex2(value) + "H)";
}

std::string signHeader(bool ip, uint8_t address, const std::string &mnemonic)
{
    if (ip)
        return mnemonic;
    return toOctal3(address) + "(" + toHex2(address) + "H) " + mnemonic;
}

std::string twoPartHeader(const std::string &mnemonic, const std::string &emiMnemonic)
{
    return mnemonic + " (" + emiMnemonic + ")";
}

std::string signFooter(const std::string &geographicAddress)
{
    return geographicAddress == notSpecified ? std::string() : geographicAddress;
}

namespace {
// "FACE 07": the face number in two digits at least.
std::string faceText(int face)
{
    const std::string digits = std::to_string(face);
    return "FACE " + (digits.size() < 2 ? "0" + digits : digits);
}
} // namespace

std::string faceLine(int face)
{
    return face <= 0 ? std::string() : faceText(face);
}

std::string hexAddressText(int address)
{
    // Appended rather than " " + string: GCC 12 at -O2 takes that for a copy larger than any object
    // (-Wstringop-overflow), which three characters cannot be.
    std::string text = " ";
    text += toHex2(static_cast<uint8_t>(address));
    text += 'H';
    return text;
}

int resultPicture(int resultState)
{
    switch (resultState) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

std::vector<std::string> testStageRows(int stages)
{
    std::vector<std::string> rows = {" TEST 1"};
    const int count = stages < minimumStages ? minimumStages : stages;
    for (int stage = 1; stage <= count; ++stage)
        rows.push_back(" TEST 2 STAGE " + std::to_string(stage));
    rows.push_back(" END TEST 2");
    return rows;
}

std::vector<std::string> faceRows()
{
    std::vector<std::string> rows;
    for (int face = 0; face < faceCount; ++face) {
        // Appended rather than " " + string: GCC 12 at -O2 takes that for a copy larger than any
        // object (-Wstringop-overflow), which a face's name cannot be.
        std::string row = " ";
        row += faceText(face);
        rows.push_back(row);
    }
    return rows;
}

int statePicture(int state)
{
    return state == 0 ? tpGood : state == 1 ? tpFaulty : tpUnknown;
}

int groupPicture(const std::vector<int> &childPictures)
{
    bool unknown = false;
    for (int picture : childPictures) {
        if (picture == tpFaulty)
            return tpFaulty;
        unknown = unknown || picture == tpUnknown;
    }
    return unknown ? tpUnknown : tpGood;
}

int linkPicture(bool connected, bool responding, bool dynamicDataFaulty)
{
    const int picture = !connected ? tpNotConnected : responding ? tpResponding : tpNotResponding;
    return dynamicDataFaulty ? picture + tpFaultOffset : picture;
}

std::string_view linkText(bool connected, bool responding)
{
    return !connected ? "Not Connected" : responding ? "Connected; Responding" : "Connected; Not Responding";
}

} // namespace statusTables
