#pragma once
#include <cstdint>
#include <string>
#include <vector>

class COBS;

// What the Clear Fault Report dialog offers and what the operator's choice means: the device types
// and fault types of the HDLC fault report, the devices of one transponder, the aspects of an
// indicator type, and the four values of the clear request.
namespace FaultReportChoice {

inline constexpr const char *messageSign = "MS";
inline constexpr const char *signalDriver = "Signal Driver";
inline constexpr const char *notApplicable = "N/A";
inline constexpr const char *noDevice = "000/0/000/000";
inline constexpr const char *noFaultData = "0x00";
inline constexpr const char *aspectFailed = "Aspect Failed";
inline constexpr const char *unknownSignType = "Unknown";

// Device type codes of the fault report.
inline constexpr int messageSignCode = 64;
inline constexpr int signalDriverCode = 3;
// Fault type code of a failed aspect, whose fault data is the aspect's standard aspect code.
inline constexpr int aspectFailedCode = 3;

std::vector<std::string> deviceTypes();
// The fault types offered for a device type ("N/A" alone for one that is neither).
std::vector<std::string> faultTypes(const std::string &deviceType);
int deviceTypeCode(const std::string &deviceType);
int faultTypeCode(const std::string &faultType);

// One device of the transponder: its electronic address text, its RS485 address and its sign type.
struct Device {
    std::string entry;
    uint8_t address = 0;
    std::string signType;
};
// The matrix indicators (for "Signal Driver") or message signs (for "MS") of the transponder, by
// ascending address; empty for no such LCC or transponder, or another device type.
std::vector<Device> listDevices(const COBS *site, int lcc, int transponder, const std::string &deviceType);
// The sign type of the device of that kind at the entry's address, looked up afresh; "Unknown"
// when the entry names none.
std::string signTypeOf(const COBS *site, int lcc, int transponder, const std::string &deviceType,
                       const std::string &entry);

// The mnemonics of the aspects the indicator type has drive codes for, in catalogue order; empty
// for a type the catalogue does not know as a matrix indicator.
std::vector<std::string> listAspects(const std::string &signType);

struct Selection {
    int deviceType = 0;
    int deviceAddress = 0;
    int faultType = 0;
    int faultData = 0;
    // Everything needed for a request was chosen, a real device among it.
    bool complete = false;
};
// The request for the texts chosen; the sign type is that of the chosen device ("Unknown" when the
// site no longer holds it, which leaves the request incomplete).
Selection select(const std::string &deviceType, const std::string &addressEntry, const std::string &faultType,
                 const std::string &faultData, const std::string &signType);

} // namespace FaultReportChoice
