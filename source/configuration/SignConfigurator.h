#pragma once
#include "configuration/DeviceFactory.h"

#include <string>
#include <vector>

// Configuring one device of the site model by hand, as the sign configuration dialog does: the
// pair of the chosen sign type is made and registered with transponder 0 of LCC 0 (both made,
// named "UNKNOWN", when missing), by RS485 address or by IP name; "Not Configured" removes it.
namespace signConfig {

constexpr const char *notConfigured = "Not Configured";
constexpr const char *notSpecified = "NOT SPECIFIED";
constexpr const char *integratedEmiType = "EMI94xx";
constexpr const char *unknownName = "UNKNOWN";
constexpr int minAddress = 1;
constexpr int maxAddress = 254;

// "EMI442" .. "EMI447", "EMI94xx": the EMI part types of an MS3 or MS4.
const std::vector<std::string> &emiTypes();
// "DECODE", "NMCS1", "TRANS": index = CIE mode.
const std::vector<std::string> &cieModes();

enum class Action { create, remove, nothing };
// What is made for a sign family: VMS by its catalogue protocol, MS3 and MS4 by whether their EMI
// part is the integrated kind. AMS and unknown types remove; a VMS of another protocol does nothing.
Action actionFor(int family, int vmsProtocol, bool integrated, DeviceFactory::DeviceType &type);

// The address of the main window's address display ("12 Dec"); 1 for any other text or a number
// outside 1..255.
int addressFromDisplay(const std::string &text);
// An address stepped past the ends goes round: above 254 to 1, 0 and below to 254.
int wrapAddress(int address);
// The address after this one (1 after 254): the default of an EMI part.
int nextAddress(int address);

// What the engineer asked for.
struct Request {
    std::string mnemonic;
    int family = 8;
    std::string geographicAddress;
    std::string serialNumber;
    bool emiTypeEnabled = false;
    std::string emiType;
    int cieMode = 0;
    // Serial configuration.
    int address = 1;
    int emiAddress = 2;
    // IP configuration.
    std::string name;
    bool emiNameEnabled = false;
    std::string emiName;
};

enum class Outcome {
    done,    // configured or removed
    nothing, // nothing to do (no IP device and "Not Configured")
    warning, // refused with a warning
    error,   // refused with an error; the configured list takes the focus
};

struct Result {
    Outcome outcome = Outcome::done;
    std::string message;
};

// The checks of an IP request before it is configured: the device's IP address and port, and with
// the udp broadcast method that it is not the multicast address; the same of the EMI part while its
// field is enabled.
Result checkIpRequest(const Request &request, int broadcastMethod, const std::string &multicastAddress);

// Configures the device at the request's address (serial) or under its name (IP). The MS3 and MS4
// checks refuse with a warning and change nothing. A re-configured IP device starts in the connection
// state of the device it replaces.
Result configureAtAddress(const Request &request);
Result configureByName(const Request &request);

} // namespace signConfig
