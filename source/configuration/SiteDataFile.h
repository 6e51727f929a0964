#pragma once
#include <string>

class COBS;
class CsvParser;
class SiteRegistry;

// The outstation site data file (".dat"): per transponder, the indicator type tables, the further
// header data, the address rows and the blocks of device addresses by kind. The reader is a state
// machine over fields ('!' comments, ',' separators); it builds LCCs and transponders into the
// registry of a site being loaded and adds the indicator types and drive codes the catalogue lacks.
class SiteDataFile {
public:
    static constexpr const char *loadingCaption = "\n\nLoading COBS data file: ";

    // True on success; false with a message at the first failing field, or without one when the
    // operator aborted.
    static bool load(COBS &site, SiteRegistry &registry, CsvParser &parser, std::string &message);

    // Units in one row of a section (an electronic address counts four): 3 for the indicator type
    // tables 16 to 29, 2 for 30, 6 for 31, 4 for the block sections; 0 for any other code.
    static int getRecordSize(int code);
    static bool isEmiTypeSection(int code);
    // Adds a matrix indicator of that mnemonic to the catalogue when it lacks one (and "EMI445"
    // with "EMI494").
    static void addIndicatorType(const std::string &mnemonic);
};
