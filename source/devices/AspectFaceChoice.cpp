/*
 * Implements the aspect and face dialog rules as stateless functions. The catalogue functions walk
 * ConfigurationManager records by index and skip missing ones; the rest derive text or control
 * states from their arguments alone.
 */
#include "devices/AspectFaceChoice.h"

#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"

#include <charconv>

namespace aspectFaceChoice {

std::string driveCodeText(int driveCode)
{
    // Drive code 10 gives "0AH"; the value is cut to a byte first.
    return toHex2(static_cast<uint8_t>(driveCode)) + "H";
}

bool indicatorEntries(const ConfigurationManager &catalogue, const std::string &indicatorMnemonic,
                      std::vector<DriveCodeEntry> &entries)
{
    const auto type = catalogue.findMatrixIndicator(indicatorMnemonic);
    if (!type)
        return false;
    // The list is cleared only once the type is found, so an unknown mnemonic leaves the earlier
    // entries in place.
    entries.clear();
    for (int i = 0; i < catalogue.getAspectDriveCodeCount(); ++i) {
        const auto record = catalogue.getAspectDriveCode(i);
        if (!record || record->getIndicatorId() != type->getId())
            continue;
        const auto aspect = catalogue.getIndicatorAspect(type->getId(), record->getAspectId());
        // A drive code whose aspect is missing from the catalogue has nothing to show.
        if (!aspect)
            continue;
        entries.push_back({aspect->getMnemonic(), driveCodeText(record->getDriveCode())});
    }
    return true;
}

EmiLanterns emiLanterns(bool testMode, const std::string &mnemonic, int driveCode, bool recordAmber,
                        bool recordRed)
{
    EmiLanterns result;
    const bool amberAspectChosen = mnemonic == amberAspect;
    if (testMode) {
        // In test mode the lantern boxes are enabled only for drive code 0 with an aspect other
        // than AMB, and the record's lanterns are ignored.
        result.lanternsSelectable = driveCode == 0 && !amberAspectChosen;
    } else {
        result.amber = recordAmber || amberAspectChosen;
        result.red = recordRed;
    }
    // AMB always lights amber, in test mode too.
    if (amberAspectChosen)
        result.amber = true;
    // OFF with no lanterns in the record forces Bright on.
    result.forceBright = mnemonic == offAspect && !recordAmber && !recordRed;
    return result;
}

LanternStep nextLanterns(bool amber, bool red, bool redEnabled)
{
    // Cycle traced: none gives amber; amber with Red enabled gives red with the focus on Red; red,
    // or amber with Red disabled, gives none.
    if (red)
        return {false, false, false};
    if (!amber)
        return {true, false, false};
    if (redEnabled)
        return {false, true, true};
    return {false, false, false};
}

std::vector<std::string> emi94xxEntries(const ConfigurationManager &catalogue, bool testMode)
{
    std::vector<std::string> entries;
    for (int i = 0; i < catalogue.getAspectLanCombinationCount(); ++i)
        if (const auto combination = catalogue.getAspectLanCombination(i))
            entries.push_back(combination->getMnemonic());
    if (testMode)
        entries.push_back(heaterAndLanterns);
    return entries;
}

bool emi94xxChoice(const ConfigurationManager &catalogue, bool testMode, const std::string &entry,
                   Emi94xxChoice &choice)
{
    // The test-only entry has no combination, so it yields SAC 0 and no lanterns.
    if (testMode && entry == heaterAndLanterns) {
        choice = Emi94xxChoice{};
        return true;
    }
    const auto combination = catalogue.findAspectLanCombination(entry);
    if (!combination)
        return false;
    choice.sac = combination->getCode();
    if (testMode) {
        // In test mode only the AMB entry lights amber and red stays off, whatever the combination
        // holds.
        choice.amber = entry == amberAspect;
        choice.red = false;
    } else {
        choice.amber = combination->getAmberLanterns();
        choice.red = combination->getRedLanterns();
    }
    return true;
}

int wrapFace(int face)
{
    // Any value above 15 becomes 0, and any value below 0 becomes 15.
    if (face >= faceCount)
        return 0;
    if (face < 0)
        return faceCount - 1;
    return face;
}

std::vector<std::string> faceDriveCodes()
{
    std::vector<std::string> codes;
    for (int face = 0; face < faceCount; ++face)
        codes.push_back(driveCodeText(face));
    return codes;
}

std::string facePreview(int face)
{
    // Face 0 and below clear the picture; 7 gives "FACE 07" and 12 gives "FACE 12".
    if (face <= 0)
        return {};
    const std::string digits = std::to_string(face);
    return "FACE " + (digits.size() < 2 ? "0" + digits : digits);
}

std::string pictureHeader(bool ip, int address, const std::string &mnemonic)
{
    if (ip)
        return mnemonic;
    // Address 10 gives "012(0AH) " before the mnemonic.
    return toOctal3(static_cast<uint16_t>(address)) + "(" + toHex2(static_cast<uint8_t>(address)) + "H) " +
           mnemonic;
}

std::string pictureFooter(const std::string &geographicAddress)
{
    return geographicAddress == notSpecified ? std::string() : geographicAddress;
}

bool readNumber(const std::string &text, int &value)
{
    const char *first = text.data();
    const char *last = text.data() + text.size();
    // Only blanks are trimmed, not tabs. from_chars accepts a leading minus but not a plus, and a
    // value beyond int fails.
    while (first != last && *first == ' ')
        ++first;
    while (last != first && last[-1] == ' ')
        --last;
    if (first == last)
        return false;
    int parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    // Characters left after the digits, as in "12a", make the field unreadable.
    if (error != std::errc() || end != last)
        return false;
    // value is written only on success.
    value = parsed;
    return true;
}

} // namespace aspectFaceChoice
