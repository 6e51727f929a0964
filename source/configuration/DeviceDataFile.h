#pragma once
#include <map>
#include <string>

class COBS;
class CsvParser;
class SiteRegistry;

// The signal device data file (".sig": matrix indicators) and the message device data file
// (".mss": message signs and VMS) of an outstation site. The reader is a state machine over fields
// with the rules of the outstation site data file; it adds the sign types the catalogue lacks and
// creates each device in its transponder of the site being loaded. Entries of sign types it does
// not recognise are listed and put to the operator at the end.
class DeviceDataFile {
public:
    static constexpr const char *signalCaption = "\n\nLoading COBS data file: ";
    static constexpr const char *messageCaption = "\n\nLoading LCC data file: ";
    static constexpr const char *unknownType = "UNKNOWN";

    // True on success; false with a message at a failing field; false without one when the load
    // was aborted or the operator declined to keep a site with unrecognised entries.
    static bool load(COBS &site, SiteRegistry &registry, CsvParser &parser, std::string &message,
                     bool signalDevices);

    // The message sign type of a type code (the code as text), adding its catalogue record when
    // the catalogue lacks it; "UNKNOWN" for a code not in the table.
    static std::string getMessageSignType(const std::string &code);

    // What the reader knows of the entry whose VMS type the operator may be asked for, and the
    // choices the operator applied to all entries of a code in this file.
    struct VmsQuestion {
        std::string geographicAddress;
        int lineNumber = 0;
        std::map<int, std::string> *remembered = nullptr;
    };
    // The VMS type of a type code, adding its catalogue record when the catalogue lacks it; the
    // operator chooses for the codes that may be any of the three kinds; "UNKNOWN" otherwise.
    static std::string getVmsType(const std::string &code, const VmsQuestion &question);
};
