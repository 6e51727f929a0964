#pragma once
#include "devices/IntelligentIndicatorModel.h"

#include <string>
#include <vector>

class ConfigurationManager;

// The rules of the aspect and face dialogs (EMI, EMI94xx, VMS) as plain functions: which entries
// the lists offer, in catalogue order, what the lantern and dim/bright controls follow from a
// choice, the F2 lantern cycle, the face wrap and the picture's header and footer. The dialogs ask
// them and show the answer.
namespace aspectFaceChoice {

// Every set and test dialog of an indicator refuses OK with this box while no aspect is chosen.
inline constexpr const char *noAspectMessage = "Please select an aspect!";

constexpr const char *amberAspect = "AMB";
constexpr const char *offAspect = "OFF";
// The device model names its test code 0 so; the list offers it by the same name.
constexpr const char *heaterAndLanterns = IntelligentIndicatorModel::heaterAndLanternsName;
constexpr const char *notSpecified = "NOT SPECIFIED";
constexpr int faceCount = 16;

// One entry of the paired matrix-indicator lists: the aspect's mnemonic and its drive code text.
struct DriveCodeEntry {
    std::string mnemonic;
    std::string driveCode;
};

// "00H" to "1FH".
std::string driveCodeText(int driveCode);
// Every drive code of the matrix-indicator type of that mnemonic (exact compare), in catalogue
// order; false when the catalogue holds no such type (the lists then stay as they are).
bool indicatorEntries(const ConfigurationManager &catalogue, const std::string &indicatorMnemonic,
                      std::vector<DriveCodeEntry> &entries);

// What a chosen matrix-indicator aspect makes of the lantern and dim/bright controls.
struct EmiLanterns {
    bool lanternsSelectable = true; // test mode: both boxes enabled
    bool amber = false;
    bool red = false;
    bool forceBright = false; // check Bright
};
// recordAmber and recordRed are the lanterns the drive-code record lights with the aspect.
EmiLanterns emiLanterns(bool testMode, const std::string &mnemonic, int driveCode, bool recordAmber,
                        bool recordRed);

// F2 of the EMI dialog: none, amber, red, none (none, amber, none when Red is disabled).
struct LanternStep {
    bool amber;
    bool red;
    bool focusRed; // the box that takes the focus; Amber otherwise
};
LanternStep nextLanterns(bool amber, bool red, bool redEnabled);

// The intelligent-indicator list: every aspect/lantern combination in catalogue order, whatever
// the device's type, and in test mode "Heater & Lanterns" last.
std::vector<std::string> emi94xxEntries(const ConfigurationManager &catalogue, bool testMode);
// The SAC text and lanterns of an entry; false when the catalogue has no such combination.
struct Emi94xxChoice {
    int sac = 0;
    bool amber = false;
    bool red = false;
};
bool emi94xxChoice(const ConfigurationManager &catalogue, bool testMode, const std::string &entry,
                   Emi94xxChoice &choice);

// A face stepped past either end wraps: above 15 to 0, below 0 to 15.
int wrapFace(int face);
// "00H" to "0FH", the drive-code list of the VMS face dialog.
std::vector<std::string> faceDriveCodes();
// Line 0 of the VMS picture: "FACE 07" for 7, empty (the picture cleared) for face 0.
std::string facePreview(int face);

// The header above a sign picture: "012(0AH) EMI442", or the mnemonic alone over IP.
std::string pictureHeader(bool ip, int address, const std::string &mnemonic);
// The footer: the geographic address, or empty for "NOT SPECIFIED".
std::string pictureFooter(const std::string &geographicAddress);

// A decimal field's number; false for an empty or unreadable text (no choice made yet).
bool readNumber(const std::string &text, int &value);

} // namespace aspectFaceChoice
