#pragma once
#include <string>

class CsvParser;
class Transponder;

// The tester configuration file: the devices under test, one line each, in the serial layout
// (".cfg": RS485 addresses) or the IP layout (".ip": IP address and port texts). The reader is a
// state machine over the fields of a CsvParser (';' comments, ',' separators); the writer writes
// only what the reader reads back as the same devices.
class ConfigurationFile {
public:
    static constexpr const char *serialExtension = ".cfg";
    static constexpr const char *ipExtension = ".ip";

    // Reads the file into the transponder (cleared first) and creates a device pair for each entry.
    // True when it created at least one device and met no error; otherwise false with the message.
    // The line number is the parser's at the last field read.
    static bool load(Transponder &transponder, CsvParser &parser, std::string &message, bool ipLayout,
                     int &lineNumber);
    // Writes the transponder's devices in the layout of the file name's extension, through a
    // temporary file renamed over the old one. False with a message, and nothing written, when a
    // device could not be read back as it is or the file cannot be written.
    static bool save(const Transponder &transponder, const std::string &fileName, std::string &message);
    // The IP layout belongs to the ".ip" extension (either case), on load and on save alike.
    static bool isIpLayout(const std::string &fileName);
};
