#pragma once
#include "core/settings/NotificationSink.h"

#include <cstdint>

// The numbers of the messages that worker threads post or send to the main window. They keep the
// values the main window's message map has always used; the logger, the drivers, the Signaller and
// the GUI all take them from here.

// Log entries are waiting in the log display's queue (wParam: index of the newest entry).
constexpr uint32_t WM_LOG_ENTRIES_WAITING = WM_APP + 1;
// The mode manager's command sequence ended, normally or aborted (the receiver cannot tell which).
constexpr uint32_t WM_SEQUENCE_ENDED = WM_APP + 2;
constexpr uint32_t WM_MANUAL_ADVANCE = WM_APP + 3;
constexpr uint32_t WM_REPLAY_FINISHED = WM_APP + 4;
constexpr uint32_t WM_SEEK_FOUND = WM_APP + 5;
constexpr uint32_t WM_SEEK_FAILED = WM_APP + 6;
constexpr uint32_t WM_SEEK_ABORTED = WM_APP + 7;
// A serial device (wParam address, lParam control code) or a transponder (address, HDLC code) changed.
constexpr uint32_t WM_DEVICE_UPDATE = WM_APP + 8;
constexpr uint32_t WM_PACKET_SENT = WM_APP + 9;
constexpr uint32_t WM_PACKET_RECEIVED = WM_APP + 10;
constexpr uint32_t WM_SCRIPT_ENDED = WM_APP + 12;
constexpr uint32_t WM_SCRIPT_STEPPED = WM_APP + 14;
constexpr uint32_t WM_SCRIPT_SYNTAX_ERROR = WM_APP + 15;
constexpr uint32_t WM_SCRIPT_RUNTIME_ERROR = WM_APP + 16;
constexpr uint32_t WM_SCRIPT_MESSAGE = WM_APP + 17;
constexpr uint32_t WM_SCRIPT_BREAKPOINT = WM_APP + 18;
constexpr uint32_t WM_REQUEST_INPUT = WM_APP + 19;
constexpr uint32_t WM_REQUEST_PROMPT = WM_APP + 20;
constexpr uint32_t WM_REQUEST_PROGRESS = WM_APP + 21;
constexpr uint32_t WM_REQUEST_NOTICE = WM_APP + 22;
constexpr uint32_t WM_REQUEST_QUESTION = WM_APP + 23;
constexpr uint32_t WM_REQUEST_CONFIRM = WM_APP + 24;
constexpr uint32_t WM_REQUEST_INPUT_FIELD = WM_APP + 25;
// Sent with both parameters 0 for a serial device, posted with address and port for an IP device.
constexpr uint32_t WM_REQUEST_SET_DEVICE = WM_APP + 26;
constexpr uint32_t WM_NO_STEP = WM_APP + 27;
constexpr uint32_t WM_REQUEST_CHANGE_ADDRESS = WM_APP + 29;
constexpr uint32_t WM_REQUEST_SHOW_LOG = WM_APP + 30;
constexpr uint32_t WM_REQUEST_PRINT_LOG = WM_APP + 31;
constexpr uint32_t WM_REQUEST_CLEAR_TERMINAL = WM_APP + 32;
constexpr uint32_t WM_REQUEST_CLOSE_TERMINAL = WM_APP + 33;
// Restore the log display's auto-scroll after a refill (wParam 1 on, 0 off).
constexpr uint32_t WM_LOG_AUTO_SCROLL = WM_APP + 35;
// A log, record, HDLC frame or IP packet log file moved on to its next part.
constexpr uint32_t WM_LOG_FILE_CHANGED = WM_APP + 36;
constexpr uint32_t WM_EVENT_ADDED = WM_APP + 37;
constexpr uint32_t WM_EVENT_UPDATED = WM_APP + 38;
constexpr uint32_t WM_SUBEVENT_ADDED = WM_APP + 39;
constexpr uint32_t WM_SUBEVENT_UPDATED = WM_APP + 40;
constexpr uint32_t WM_SCRIPT_LINE_LOADED = WM_APP + 41;
constexpr uint32_t WM_SCRIPT_RESET = WM_APP + 42;
constexpr uint32_t WM_TERMINAL_ACTIVATED = WM_APP + 43;
constexpr uint32_t WM_TERMINAL_DEACTIVATED = WM_APP + 44;
constexpr uint32_t WM_TERMINAL_CLOSED = WM_APP + 45;
constexpr uint32_t WM_VMS_PROGRESS_ELAPSED = WM_APP + 46;
constexpr uint32_t WM_EVENT_REMOVED = WM_APP + 47;
constexpr uint32_t WM_SUBEVENT_REMOVED = WM_APP + 48;
constexpr uint32_t WM_REQUEST_OPEN_SCRIPT = WM_APP + 49;
constexpr uint32_t WM_REQUEST_CLOSE_SCRIPT = WM_APP + 50;
constexpr uint32_t WM_REQUEST_NEW_SCRIPT = WM_APP + 51;
constexpr uint32_t WM_REQUEST_RUN_SCRIPT = WM_APP + 52;
constexpr uint32_t WM_REQUEST_PAUSE_SCRIPT = WM_APP + 53;
constexpr uint32_t WM_REQUEST_STEP_SCRIPT = WM_APP + 54;
// Posted by the script window's Halt, sent by the progress dialog's Abort.
constexpr uint32_t WM_REQUEST_HALT_SCRIPT = WM_APP + 55;
constexpr uint32_t WM_REQUEST_RESET_SCRIPT = WM_APP + 56;
constexpr uint32_t WM_SCRIPT_WINDOW_CLOSED = WM_APP + 57;
constexpr uint32_t WM_COBS_LOAD_PROGRESS = WM_APP + 60;
constexpr uint32_t WM_COBS_LOAD_ABORT = WM_APP + 61;
// IP connection state: wParam the IPv4 address (host order), lParam the port.
constexpr uint32_t WM_IP_CONNECTED = WM_APP + 62;
constexpr uint32_t WM_IP_DISCONNECTED = WM_APP + 63;
constexpr uint32_t WM_IP_CONNECTING = WM_APP + 64;

// An IP device changed (wParam address, lParam port); the number says which NMCS2 control code
// changed it, in the order of the table below, and the last one stands for every other code.
constexpr uint32_t WM_IP_DEVICE_SET = WM_APP + 65;                      // 0x20
constexpr uint32_t WM_IP_DEVICE_ACKNOWLEDGEMENT = WM_APP + 66;          // 0x21
constexpr uint32_t WM_IP_DEVICE_STATUS_REQUEST = WM_APP + 67;           // 0x22
constexpr uint32_t WM_IP_DEVICE_STATUS_REPLY = WM_APP + 68;             // 0x23
constexpr uint32_t WM_IP_DEVICE_TEST = WM_APP + 69;                     // 0x24
constexpr uint32_t WM_IP_DEVICE_REQUEST_TEST_RESULT = WM_APP + 70;      // 0x25
constexpr uint32_t WM_IP_DEVICE_TEST_RESULT = WM_APP + 71;              // 0x26
constexpr uint32_t WM_IP_DEVICE_FLASHER_SYNC = WM_APP + 72;             // 0x27
constexpr uint32_t WM_IP_DEVICE_LUMINANCE = WM_APP + 73;                // 0x2A
constexpr uint32_t WM_IP_DEVICE_MULTI_MESSAGE_INCOMPLETE = WM_APP + 74; // 0x2B
constexpr uint32_t WM_IP_DEVICE_MULTI_MESSAGE_COMPLETE = WM_APP + 75;   // 0x2C
constexpr uint32_t WM_IP_DEVICE_MODIFICATION_REQUEST = WM_APP + 76;     // 0x30
constexpr uint32_t WM_IP_DEVICE_MODIFICATION_REPLY = WM_APP + 77;       // 0x31
constexpr uint32_t WM_IP_DEVICE_OTHER = WM_APP + 78;                    // any other code
constexpr uint32_t WM_IP_DEVICE_UPDATE_FIRST = WM_IP_DEVICE_SET;
constexpr uint32_t WM_IP_DEVICE_UPDATE_LAST = WM_IP_DEVICE_OTHER;

// A logger could not write its file in the LOG folder (wParam: which file of that logger; lParam
// 0); posted once until writing succeeds again, so the user learns that the log is going nowhere.
// With lParam 1 the file is written: what waited for it has reached it, or it got its first entry.
constexpr uint32_t WM_LOG_WRITE_FAILED = WM_APP + 79;

// What became of the serial port of the settings: it could not be opened, has gone, was not open
// for a command, or is open again (wParam: the port number; lParam: core/settings/SerialPortNotice.h).
constexpr uint32_t WM_SERIAL_PORT_STATE = WM_APP + 80;

// The mode managers' requests for the VMS progress box (comms/VmsProgressRequest.h): show it with
// an interval (wParam, ms), after which it posts WM_VMS_PROGRESS_ELAPSED; close it at once.
constexpr uint32_t WM_REQUEST_VMS_PROGRESS_SHOW = WM_APP + 81;
constexpr uint32_t WM_REQUEST_VMS_PROGRESS_CLOSE = WM_APP + 82;
// The replayer met a corrupt record (wParam: its number): the GUI shows the replayer's
// corrupt-file box (Replayer::getCorruptFileText); playback has already ended.
constexpr uint32_t WM_REQUEST_REPLAY_CORRUPT = WM_APP + 83;

// The IP device-changed message of each NMCS2 control code that has one of its own.
struct IpDeviceUpdate {
    int controlCode;
    uint32_t message;
};
inline constexpr IpDeviceUpdate ipDeviceUpdates[] = {
    {0x20, WM_IP_DEVICE_SET},
    {0x21, WM_IP_DEVICE_ACKNOWLEDGEMENT},
    {0x22, WM_IP_DEVICE_STATUS_REQUEST},
    {0x23, WM_IP_DEVICE_STATUS_REPLY},
    {0x24, WM_IP_DEVICE_TEST},
    {0x25, WM_IP_DEVICE_REQUEST_TEST_RESULT},
    {0x26, WM_IP_DEVICE_TEST_RESULT},
    {0x27, WM_IP_DEVICE_FLASHER_SYNC},
    {0x2A, WM_IP_DEVICE_LUMINANCE},
    {0x2B, WM_IP_DEVICE_MULTI_MESSAGE_INCOMPLETE},
    {0x2C, WM_IP_DEVICE_MULTI_MESSAGE_COMPLETE},
    {0x30, WM_IP_DEVICE_MODIFICATION_REQUEST},
    {0x31, WM_IP_DEVICE_MODIFICATION_REPLY},
};

// The IP device-changed message number for an NMCS2 control code.
constexpr uint32_t ipDeviceUpdateMessage(int controlCode)
{
    for (const IpDeviceUpdate &update : ipDeviceUpdates)
        if (update.controlCode == controlCode)
            return update.message;
    return WM_IP_DEVICE_OTHER;
}

// The control code of an IP device-changed message; -1 for WM_IP_DEVICE_OTHER or any other message.
constexpr int ipDeviceUpdateCode(uint32_t message)
{
    for (const IpDeviceUpdate &update : ipDeviceUpdates)
        if (update.message == message)
            return update.controlCode;
    return -1;
}
