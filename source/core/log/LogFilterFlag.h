#pragma once

// The switches of the log display filter: which directions, message classes, device families,
// faults and links the log list shows. The values index the logger's flag table and are what the
// filter menus and the filter dialog pass.
enum LogFilterFlag : int {
    LF_RX = 0,
    LF_TX = 1,
    LF_COMMAND = 2,
    LF_RESPONSE = 3,
    LF_BROADCAST = 4,
    LF_EMI = 5,
    LF_EMS = 6,
    LF_AMS = 7,
    LF_MS3 = 8,
    LF_MS4 = 9,
    LF_VMS = 10,
    LF_EMI94XX = 11,
    LF_TPR = 12,
    LF_UNKNOWN_DEVICE = 13,
    LF_FRAMING_ERROR = 14,
    LF_PARITY_ERROR = 15,
    LF_BAD_CHECKSUM = 16,
    LF_ILLEGAL_DATA = 17,
    LF_ILLEGAL_CONTROL_FIELD = 18,
    LF_ILLEGAL_CI = 19,
    LF_SHORT_PACKET = 20,
    LF_INVALID_FRAME = 21,
    LF_RS232 = 22,
    LF_RS485 = 23,
    LF_IP = 24,
    LF_RS232_HDLC = 25,
};

inline constexpr int logFilterFlagCount = 26;
