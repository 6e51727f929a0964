#pragma once
#include <string>
#include <vector>

class COBS;

// The electronic address lists of LCC mode that the address dialogs offer: the COBS, its LCCs, the
// transponders of one LCC and the devices of one transponder, each entry a text of four groups
// ("ccc/l/ttt/ddd") that the dialogs read back with parseElectronicAddress. An entry for a COBS, an
// LCC or a transponder fills the groups below it with zeros.
namespace AddressLists {

inline constexpr const char *selectAll = "Select All";
inline constexpr const char *unknownType = "UNKNOWN";
inline constexpr const char *notSpecified = "NOT SPECIFIED";
// The device address for "every device" and for no device.
inline constexpr int allDevices = 255;

std::string cobsEntry(int cobs);
std::string lccEntry(int cobs, int lcc);
std::string transponderEntry(int cobs, int lcc, int transponder);
std::string deviceEntry(int cobs, int lcc, int transponder, int device);

// A list as a dialog shows it: its entries, the entry selected (-1 for none) and whether the
// list is enabled.
struct EntryList {
    std::vector<std::string> entries;
    int selected = -1;
    bool enabled = false;
};

// The LCCs of the site in loading order (LCC 0, the tester's own, is left out), the remembered
// one selected, else the first. Enabled when the site holds any LCC.
EntryList lccEntries(const COBS *site, int cobs, int rememberedLcc);
// The transponders of the LCC in the order they were added (address 0 left out), none selected.
// Enabled when the LCC holds any transponder.
EntryList transponderEntries(const COBS *site, int cobs, int lcc);
// The devices of the transponder with both a configured and a live device (addresses 1 to 254), the
// one at `preselect` selected; preselect 255 adds "Select All" last and selects it; else the first.
// Disabled and empty without a site, for another COBS, and without such an LCC or transponder.
EntryList deviceEntries(const COBS *site, int cobs, int lcc, int transponder, int preselect);

// What the device dialog shows of the entry chosen.
struct DeviceInformation {
    std::string type = unknownType;
    // The catalogue knows no family for the type (shown in red).
    bool typeUnknown = true;
    std::string electronicAddress = unknownType;
    std::string geographicAddress = notSpecified;
    std::string serialNumber = notSpecified;
};
// For a disabled list: the placeholders. Otherwise the configured device the entry names (looked up
// afresh in the site), or the placeholders when there is none; the electronic address is the entry.
DeviceInformation deviceInformation(const COBS *site, bool listEnabled, const std::string &entry);

// The device group of the entry, or 255 for "Select All", no entry and a text that does not parse.
int deviceAddressOf(const std::string &entry);

} // namespace AddressLists
