#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The aspects of a matrix indicator type by drive code, as the catalogue names them, and the texts
// the status window shows of them: the same for the EMI and the indicator part of the Normal
// two-part signs. It takes no lock: its owner holds the device lock around every call.
class MatrixIndicatorAspects {
public:
    // Names the type's aspects by drive code and gives the keys of its result tables: the lanterns
    // the type has, STOP when the catalogue knows it, and every aspect of the type but AMB. Nothing
    // for a type the catalogue does not know; names taken before stay.
    std::vector<std::string> load(const std::string &typeMnemonic);

    // The empty text for a drive code the type does not name.
    std::string name(uint8_t driveCode) const;
    // The name and the drive code as " (05H)".
    std::string text(uint8_t driveCode) const;
    // "ON" or "OFF"; "NOT PRESENT" for lanterns the type lacks; empty for a type the catalogue does
    // not know.
    std::string lanternsText(bool amberLanterns, bool on) const;

private:
    std::string m_type;
    std::map<int, std::string> m_names;
};
