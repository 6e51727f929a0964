#pragma once
#include <cstdint>
#include <string_view>

// Checks of texts typed by the engineer or read from configuration and data files. None of them
// throws; each says whether the text was valid and fills its out-parameters as described.

// Exactly "a.b.c.d:port" (decimal, no blanks, parts 0..255, port 0..65535). On success the address
// is a<<24 | b<<16 | c<<8 | d and the port the fifth number; on failure both are left as they were.
bool parseIpAddressAndPort(std::string_view text, uint32_t &address, uint16_t &port);

// "ccc/l/ttt/ddd" (octal groups): COBS number, LCC number, transponder and device address.
// On failure all four are 0.
bool parseElectronicAddress(std::string_view text, uint8_t &cobs, uint8_t &lcc, uint8_t &transponder,
                            uint8_t &device);

// A road and a location, such as "M25/4321B" or "A1M/0123J7".
bool isValidGeographicAddress(std::string_view text);

// A trimmed text of decimal digits only (empty reads as 0) within minimum..maximum. A text with any
// other character, or a number too large for an int, gives value 0 and false.
bool parseDecimalInRange(std::string_view text, int &value, int minimum, int maximum);
// As parseDecimalInRange, and the value must also differ from `excluded`.
bool parseDecimalInRangeExcept(std::string_view text, int &value, int excluded, int minimum, int maximum);

// A trimmed text of hexadecimal digits only (either case; empty reads as 0) within minimum..maximum.
bool isHexInRange(std::string_view text, int minimum, int maximum);

// The family of a sign type in the catalogue: matrix indicator 0, message sign 1, VMS 5, MS3 2,
// MS4 3, intelligent indicator 6; otherwise 8 and false.
bool parseSignFamily(std::string_view mnemonic, int &family);

// "DECODE" 0, "NMCS1" 1, "TRANS" 2 (exact); any other text leaves the mode unchanged.
bool parseCieMode(std::string_view text, int &mode);

// The separate indicator of an MS3 (family 2) or MS4 (family 3) sign: "EMI442".."EMI447" or "EMI94xx".
bool isValidEmiMnemonic(std::string_view text, int family);
