#pragma once
#include <cstdint>
#include <memory>
#include <string>

class DynamicSign;
class StaticSign;
class Transponder;

// Makes the configured description and the live device of every device type from one table, one
// row a type, for the tester configuration file and the site data files.
class DeviceFactory {
public:
    enum class DeviceType { EMI, EMS, VMSSET, VMSMM, VMSCIE, MS3Normal, MS3Int, MS4Normal, MS4Int, EMI94xx };

    // One device as a file describes it. A serial device has an empty name; an IP device's name is
    // its IP address and port text.
    struct Entry {
        DeviceType type = DeviceType::EMI;
        int family = 0;
        std::string mnemonic;
        std::string geographicAddress;
        std::string serialNumber;
        uint8_t address = 0;
        std::string name;
        // The EMI part of an MS3 or MS4.
        std::string emiMnemonic;
        uint8_t emiAddress = 0;
        std::string emiName;
        // The default SAC of an indicator of the signal device file; negative for none.
        int defaultSac = -1;
    };

    // Whether the type is an MS3 or MS4, made of an EMS part and an EMI part.
    static bool isTwoPart(DeviceType type);

    // Makes the pair and registers it at its address (and its EMI part's) or under its name (and
    // its EMI part's): the configured description first, then the live device, which may read it
    // while it is made. The transponder keeps the devices.
    // Returns the live device, or null for a type without a row.
    static DynamicSign *create(Transponder &transponder, const Entry &entry);

    // The site data files' way: at the entry's address, each half is made and registered only where
    // the transponder lacks one of the entry's type; the transponder keeps what is made.
    static void createMissing(Transponder &transponder, const Entry &entry);

    // The type of a configured description; false for a class that has no row.
    static bool typeOf(const StaticSign &configured, DeviceType &type);
};
