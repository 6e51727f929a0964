#pragma once
#include "platform/SysfsSerialPorts.h"

#include <functional>
#include <string>
#include <vector>

class Configuration;

// One entry of the serial dialog's port list: a port number and the device path it stands for.
struct SerialPortChoice {
    int number = 1;
    std::string path;
    bool present = false; // the device is there now
    // Text of the entry: "COM3  /dev/serial/by-id/usb-...", with "  (present)" after a device that
    // is there now.
    std::string text() const;
};

// Whether a device path leads to a device that is there now.
using PresentPathTest = std::function<bool(const std::string &path)>;

// The serial dialog's port list. The ports present come first, each under the number that reaches
// it: the number whose [Ports] entry names it (its device path, a by-id or a by-path name), else its
// usual number (ttyS2 is COM3), else the lowest number that is free (no [Ports] entry, not taken by
// a port present, not the port in use), shown with its first by-id or by-path name, which choosing
// it writes to [Ports]. A number whose path leads to a device that is there by isPresentPath (a
// [Ports] entry naming a pseudo-terminal, say) counts as present too. Every other number from 1 to
// 255 follows in order, with its path.
std::vector<SerialPortChoice> serialPortChoices(const Configuration &settings,
                                                const std::vector<platform::PresentSerialPort> &present,
                                                const PresentPathTest &isPresentPath = {});
