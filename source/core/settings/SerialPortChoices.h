#pragma once
#include "platform/SysfsSerialPorts.h"

#include <string>
#include <vector>

class Configuration;

// One entry of the serial dialog's port list: a port number and the device path it stands for.
struct SerialPortChoice {
    int number = 1;
    std::string path;
    bool present = false; // the device is there now
    // Text of the entry: "COM3  /dev/serial/by-id/usb-...".
    std::string text() const;
};

// The serial dialog's port list. The ports present come first, each under the number that reaches
// it: the number whose [Ports] entry names it (its device path or a by-id name), else its usual
// number (ttyS2 is COM3), else the lowest number that is free (no [Ports] entry, not taken by a port
// present, not the port in use), shown with its by-id name, which choosing it writes to [Ports].
// Every other number from 1 to 255 follows in order, with its path.
std::vector<SerialPortChoice> serialPortChoices(const Configuration &settings,
                                                const std::vector<platform::PresentSerialPort> &present);
