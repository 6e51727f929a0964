#pragma once
#include <cstdint>
#include <string>

// The NMCS2 control codes of the five-byte protocol. Every byte value that is not one of the
// thirteen codes maps to CF_ILLEGAL, and so does the effective control field of a message that
// fails its frame checks.
enum ControlField : int {
    CF_SET = 0x20,
    CF_ACKNOWLEDGEMENT = 0x21,
    CF_STATUS_REQUEST = 0x22,
    CF_STATUS_REPLY = 0x23,
    CF_TEST = 0x24,
    CF_REQUEST_TEST_RESULT = 0x25,
    CF_TEST_RESULT = 0x26,
    CF_FLASHER_SYNCHRONISATION = 0x27,
    CF_LUMINANCE = 0x2A,
    CF_MULTI_MESSAGE_INCOMPLETE = 0x2B,
    CF_MULTI_MESSAGE_COMPLETE = 0x2C,
    CF_DEVICE_MODIFICATION_REQUEST = 0x30,
    CF_DEVICE_MODIFICATION_REPLY = 0x31,
    CF_ILLEGAL = 0xFF,
};

// The address of every device on the line: the Flasher Synchronisation and Luminance broadcasts.
inline constexpr uint8_t nmcs2BroadcastAddress = 255;

// Every control field a log filter can hold, the illegal code last.
inline constexpr ControlField allControlFields[] = {
    CF_SET,
    CF_ACKNOWLEDGEMENT,
    CF_STATUS_REQUEST,
    CF_STATUS_REPLY,
    CF_TEST,
    CF_REQUEST_TEST_RESULT,
    CF_TEST_RESULT,
    CF_FLASHER_SYNCHRONISATION,
    CF_LUMINANCE,
    CF_MULTI_MESSAGE_INCOMPLETE,
    CF_MULTI_MESSAGE_COMPLETE,
    CF_DEVICE_MODIFICATION_REQUEST,
    CF_DEVICE_MODIFICATION_REPLY,
    CF_ILLEGAL,
};

// The control field of a raw control byte: the code itself when it is one of the thirteen,
// otherwise CF_ILLEGAL.
ControlField toControlField(uint8_t controlByte);

// The display name of a control field ("Set", "Status Request", ...); "Illegal" for CF_ILLEGAL
// and for any value that is not a control field.
const char *controlFieldName(int controlField);
