#pragma once
#include <cstdint>
#include <string>

// Number-to-text conversions for the displays, logs and dialogs (NMCS2 addresses in octal, codes
// and data in hexadecimal and binary), a hexadecimal reader, a folder test and the version query.

// Three octal digits of the low nine bits (higher bits are ignored: 512 gives "000").
std::string toOctal3(uint16_t value);
// Two upper-case hexadecimal digits.
std::string toHex2(uint8_t value);
// Four upper-case hexadecimal digits, most significant first.
std::string toHex4(uint16_t value);
// Binary digits, most significant first: up to the highest 1 bit, but at least minimumDigits
// (zeros fill up on the left, also beyond bit 31). 0 gives "0" or minimumDigits zeros.
std::string toBinary(uint32_t value, int minimumDigits);
// Every byte as "%02X", separated by single blanks; empty for an empty text.
std::string toHexString(const std::string &bytes);
// printf into a text of any length.
std::string formatText(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
// The value of the hexadecimal digits of a text, every other character skipped; 32-bit wrapping.
int hexToInt(const std::string &text);
// True when the path exists and is a folder.
bool folderExists(const std::string &path);

// Platform ids of the version record, as the other platform numbers them.
constexpr int platformWin32s = 0;
constexpr int platformWin9x = 1;
constexpr int platformWinNt = 2;
constexpr int platformWinCe = 3;

// The operating system's version record, asked for once (`uname`) and kept for the rest of the
// run. Linux reports itself as the NT family so that scripts written for the other platform take
// their modern path; major and minor are the kernel release's first two numbers.
struct WindowsVersion {
    bool ok = false;
    int platformId = -1;
    int major = 0;
    int minor = 0;
    std::string systemName; // the kernel's name, e.g. "Linux"
    std::string release;    // the kernel's release, e.g. "6.1.0-18-amd64"
};
const WindowsVersion &queryWindowsVersion();

bool isWindows9x();
bool isWindowsNt();
int getWindowsMajorVersion();
int getWindowsMinorVersion();
// The kernel's name and release ("Linux 6.1.0-18-amd64"); "Unknown" when the query failed.
std::string getWindowsVersionName();
// The other platform's naming rules for a version record ("95", "98", "ME", "NT", "2000", "XP",
// "Vista", "'7'", "CE", "Unknown").
std::string windowsVersionName(int platformId, int major, int minor);
