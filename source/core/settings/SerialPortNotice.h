#pragma once
#include <cstdint>
#include <string>

// What the RS485 driver tells the main window about its serial port (WM_SERIAL_PORT_STATE: wParam
// the port number, lParam the kind and the reason packed by packSerialPortNotice).
enum class SerialPortNotice {
    cannotOpen = 0, // an open failed: at the start of the mode, or after the settings were applied
    gone = 1,       // the device went away while it was in use
    notOpen = 2,    // a command came while the port was not open: nothing was sent
    open = 3,       // the port is open after one of the above
};

// The reason is an errno value (0 when there is none to give).
intptr_t packSerialPortNotice(SerialPortNotice kind, int error);
SerialPortNotice serialPortNoticeKind(intptr_t packed);
int serialPortNoticeError(intptr_t packed);

// One line for the status bar and the terminal: the port, its device path and what happened.
std::string serialPortNoticeText(int port, const std::string &path, SerialPortNotice kind, int error);
