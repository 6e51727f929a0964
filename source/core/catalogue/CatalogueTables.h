#pragma once
#include <string>
#include <vector>

class ConfigurationManager;

// The sign-type catalogue as the catalogue viewer shows it: one table of texts per kind of record,
// one row per record in catalogue order (the heading row is the window's own).
using CatalogueTable = std::vector<std::vector<std::string>>;

namespace catalogueTables {

// A stores or drive code as "0x%02X (%d)".
std::string codeText(int code);
// "Yes" or "No".
std::string flagText(bool flag);

// Codes 1 to 255, each: the code, the mnemonic and the name ("" and "Undefined" for a code the
// catalogue does not define).
CatalogueTable standardAspectCodes(const ConfigurationManager &catalogue);
// ID, SAC, the SAC's mnemonic, the aspect's mnemonic, picture file.
CatalogueTable aspects(const ConfigurationManager &catalogue);
// ID, symbol code in hexadecimal, text, large and small picture file, display-setting string.
CatalogueTable pictograms(const ConfigurationManager &catalogue);
// ID, mnemonic, stores code, amber and red lanterns, flasher dim/bright, luminance.
CatalogueTable matrixIndicators(const ConfigurationManager &catalogue);
// The drive codes of the matrix indicator at a position of its list: row number from 1, aspect
// mnemonic, drive code, amber and red lanterns. Empty for a position outside the list.
CatalogueTable driveCodes(const ConfigurationManager &catalogue, int indicatorIndex);
CatalogueTable messageSigns(const ConfigurationManager &catalogue);
CatalogueTable variMessageSigns(const ConfigurationManager &catalogue);
CatalogueTable ms3Signs(const ConfigurationManager &catalogue);
CatalogueTable ms4Signs(const ConfigurationManager &catalogue);
CatalogueTable intelligentIndicators(const ConfigurationManager &catalogue);

} // namespace catalogueTables
